/*
 * Shapes the Arabic label once, then counts button clicks into the counter label until the
 * component is destroyed and its handler removed.
 */
#include "app/DemoScreen.h"

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/text/ArabicShaper.h"

namespace app {

void DemoScreen::Awake() {
  if (arabic) arabic->SetText(platform::ArabicShaper::Shape(arabic->Text()));
  if (!button || !counter) {
    platform::Console::Warning("DemoScreen on " + object().Path() + " needs its button and counter");
    return;
  }
  clickToken_ = button->onClick.Add([this] {
    ++taps_;
    std::string text = format;
    // Only the first "{0}" is replaced: the third tap turns "Tapped {0}" into "Tapped 3". A format
    // without it is shown unchanged.
    if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, std::to_string(taps_));
    if (counter) counter->SetText(text);
  });
}

void DemoScreen::OnDestroy() {
  if (button) button->onClick.Remove(clickToken_);
}

REGISTER_COMPONENT(DemoScreen, button, counter, arabic, format);

}  // namespace app
