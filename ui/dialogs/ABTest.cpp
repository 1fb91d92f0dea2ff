/*
 * Turns one remote text into the SHOP_LIST switch: ApplyRemoteValues reads the value under
 * kShopListKey, warns about unusable text, then stores what ReadBoolean makes of it.
 */
#include "ui/dialogs/ABTest.h"

#include <string>

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/text/Ascii.h"
#include "platform/text/OneLine.h"
#include "platform/vendor/RemoteConfig.h"

bool ABTest::ReadBoolean(std::string_view text) {
  return platform::EqualsIgnoringAsciiCase(platform::TrimAsciiSpace(text), "true");
}

void ABTest::ApplyRemoteValues(platform::RemoteConfig& config) {
  const std::string text = config.GetValue(std::string(kShopListKey)).AsText();
  const std::string_view word = platform::TrimAsciiSpace(text);
  // Blank text counts as unset and turns the switch off without a warning; "yes" warns, while "
  // TRUE " passes and turns it on.
  if (!word.empty() && !platform::EqualsIgnoringAsciiCase(word, "true") &&
      !platform::EqualsIgnoringAsciiCase(word, "false"))
    platform::Console::Warning("[ABTest] \"" + std::string(kShopListKey) + "\" is not a boolean (" +
                               platform::OneLine(text, 40) + "); the shop test is off");
  SHOP_LIST = ReadBoolean(text);
}

REGISTER_COMPONENT(ABTest);
