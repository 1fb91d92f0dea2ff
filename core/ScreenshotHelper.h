// A small picture of the current screen for support: made at a fixed height of 512 pixels whatever
// the screen, so the upload stays small, with the in-game menu and the settings screen out of the
// way, and uploaded to the blob store. Sits on the game manager's scene object.
#pragma once

#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/image/Image.h"

class ScreenshotHelper : public platform::Component {
 public:
  // The last picture taken, targetWidth x targetHeight.
  platform::Image ss;
  int targetHeight = 512;
  // screen width / screen height x targetHeight, halves to the even neighbour; set on the first
  // frame, for the screen size of that moment.
  int targetWidth = 0;

  // The width for a screen size; 0 for a size without area.
  static int TargetWidth(int screenWidth, int screenHeight, int height);

  // Takes the picture at the end of this frame, uploads it and calls `doneCallback` once with its
  // address (empty when the upload could not start; a failed upload is not reported).
  void TakeScreenshot(std::function<void(std::string)> doneCallback);

 protected:
  void Start() override;

 private:
  platform::Routine Capture(std::function<void(std::string)> doneCallback);
  void ComputeSize();
};
