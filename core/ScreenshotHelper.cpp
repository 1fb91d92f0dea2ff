/*
 * Captures the screen as a routine: it hides two screens, waits for the end of the frame,
 * captures, shows the screens again, then encodes to PNG and hands the bytes to the services link.
 * The callback gets the resulting address.
 */
#include "core/ScreenshotHelper.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/links/Link.h"
#include "core/links/ScreensLink.h"
#include "core/links/ServicesLink.h"
#include "platform/engine/Console.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/ScreenCapture.h"
#include "platform/widgets/Screen.h"

namespace {

// Hides an open screen for the picture and shows it again afterwards; one already hidden stays
// as it is.
struct HiddenScreen {
  platform::Ref<platform::SceneObject> screen;

  // Remembers the screen only if this call switched it off, so Show does not open one that was
  // closed before.
  void Hide(platform::SceneObject* open) {
    if (!open || !open->activeSelf()) return;
    screen = open;
    open->SetActive(false);
  }
  void Show() {
    if (screen) screen->SetActive(true);
  }
};

}  // namespace

// A 1920 x 1080 screen at height 512 gives 910.2, so 910; 1025 x 1024 gives 512.5, which goes to
// the even 512.
int ScreenshotHelper::TargetWidth(int screenWidth, int screenHeight, int height) {
  if (screenWidth <= 0 || screenHeight <= 0 || height <= 0) return 0;
  // nearbyint follows the default rounding mode, which is to nearest with halves to even.
  return static_cast<int>(
      std::nearbyint(static_cast<double>(screenWidth) / static_cast<double>(screenHeight) * height));
}

void ScreenshotHelper::Start() {
  ComputeSize();
}

void ScreenshotHelper::ComputeSize() {
  targetWidth = TargetWidth(platform::Screen::width(), platform::Screen::height(), targetHeight);
}

void ScreenshotHelper::TakeScreenshot(std::function<void(std::string)> doneCallback) {
  // Asked before its first frame: the size is that of the screen now.
  if (targetWidth <= 0) ComputeSize();
  StartRoutine(Capture(std::move(doneCallback)));
}

platform::Routine ScreenshotHelper::Capture(std::function<void(std::string)> doneCallback) {
  // Both live in the routine's frame, so they still know what to restore after the wait.
  HiddenScreen menu, settings;
  menu.Hide(Link<ScreensLink>::Ask<platform::SceneObject*>(
      "InGameSettingsScreenGo", "the in-game menu's hiding for a screenshot", nullptr,
      [](ScreensLink& screens) { return screens.InGameSettingsScreenGo(); }));
  settings.Hide(Link<ScreensLink>::Ask<platform::SceneObject*>(
      "SettingScreenGo", "the settings screen's hiding for a screenshot", nullptr,
      [](ScreensLink& screens) { return screens.SettingScreenGo(); }));

  // The screens were only just switched off; the capture has to wait until a frame has been drawn
  // without them.
  co_await platform::EndOfFrame{};

  ss = platform::ScreenCapture::CaptureFrame(targetWidth, targetHeight);
  // Shown again before encoding and upload, so the player does not wait for those with the screens
  // missing.
  menu.Show();
  settings.Show();

  std::string address;
  std::string error;
  if (std::optional<std::string> png = ss.EncodePng(&error)) {
    std::vector<std::uint8_t> bytes(png->begin(), png->end());
    address = Link<ServicesLink>::Ask<std::string>(
        "SendImage", "the screenshot's upload", std::string(),
        [&bytes](ServicesLink& services) { return services.SendImage(std::move(bytes)); });
  } else {
    platform::Console::Warning("[ScreenshotHelper] the screenshot cannot be encoded: " + error);
  }
  // Reached after an encoding failure too, then with an empty address, so the caller still gets
  // its answer.
  if (doneCallback) doneCallback(address);
}

REGISTER_COMPONENT(ScreenshotHelper, targetHeight);
