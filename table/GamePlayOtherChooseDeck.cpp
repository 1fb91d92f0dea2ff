#include "table/GamePlayOtherChooseDeck.h"

#include <algorithm>

#include "platform/engine/Registry.h"
#include "platform/engine/TextMesh.h"
#include "platform/text/Localization.h"

REGISTER_COMPONENT(GamePlayOtherChooseDeck, textMesh, caption);

namespace {

constexpr int kLongestAtTemplateSize = 15;
// Below this the name would be unreadable (and 0 or less would mean the default size again).
constexpr int kSmallestFontSize = 8;

// Characters, not bytes: an Arabic name is two bytes a letter.
int CharacterCount(const std::string& text) {
  return static_cast<int>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U; }));
}

}  // namespace

void GamePlayOtherChooseDeck::Start() {
  if (platform::TextMesh* line = caption.get())
    line->text = platform::Localization::Get("TXT_CHOOSING_TRUMP");
}

void GamePlayOtherChooseDeck::SetText(const std::string& text) {
  platform::TextMesh* mesh = textMesh.get();
  if (!mesh) return;
  mesh->text = text;
  const int length = CharacterCount(text);
  if (length > kLongestAtTemplateSize) mesh->fontSize = std::max(kSmallestFontSize, 140 - 4 * length);
}
