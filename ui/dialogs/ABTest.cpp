#include "ui/dialogs/ABTest.h"

#include <cctype>
#include <string>

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/text/OneLine.h"
#include "platform/vendor/RemoteConfig.h"

namespace {

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  return true;
}

}  // namespace

bool ABTest::ReadBoolean(std::string_view text) {
  return EqualsIgnoringCase(TrimBlanks(text), "true");
}

void ABTest::ApplyRemoteValues(platform::RemoteConfig& config) {
  const std::string text = config.GetValue(std::string(kShopListKey)).AsText();
  const std::string_view word = TrimBlanks(text);
  if (!word.empty() && !EqualsIgnoringCase(word, "true") && !EqualsIgnoringCase(word, "false"))
    platform::Console::Warning("[ABTest] \"" + std::string(kShopListKey) + "\" is not a boolean (" +
                               platform::OneLine(text, 40) + "); the shop test is off");
  SHOP_LIST = ReadBoolean(text);
}

REGISTER_COMPONENT(ABTest);
