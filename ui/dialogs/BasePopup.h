// A full-screen popup of one downloaded picture and two buttons, all placed by data: the picture's
// address and each button's text, scale, position and permission come from the remote
// configuration, so the operators change the popup's look without a new build. Nothing shows until
// the picture is there; then the background fades in and the picture grows into view. Closing
// shrinks the picture and deactivates the popup's object (it stays under the UI root).
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "core/links/PopupButton.h"

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace platform {
class Button;
class Image;
class SceneObject;
class Texture;
}  // namespace platform

class BasePopup : public platform::Component {
 public:
  struct ButtonData {
    // Shown unchanged.
    std::string text;
    // Uniform scale of the button.
    float size = 1;
    // Local position (z is 0).
    platform::Vector2 pos{};
    // Whether the button may be shown.
    bool btnEnabled = true;

    ButtonData() = default;
    ButtonData(std::string label, float scale, float x, float y, bool enabled = true)
        : text(std::move(label)), size(scale), pos{x, y}, btnEnabled(enabled) {}
  };

  // The description of a configured button.
  static ButtonData FromConfig(const PopupButton& button);
  // Adds the layout under the first UI root tagged "DialogueUI" and starts its popup on the
  // picture at `url`, `display` passed to Init. Null, with a log line, when there is no such
  // root, the layout does not build or it holds no popup.
  static BasePopup* Open(std::string_view layout, std::string url, const PopupButton& btn1,
                         const PopupButton& btn2, const std::string& display = {});

  static constexpr double kFadeSeconds = 0.5;
  static constexpr double kGrowDelaySeconds = 0.5;
  static constexpr double kGrowSeconds = 0.25;
  static constexpr double kCloseSeconds = 0.25;

  // Set in the layout.
  platform::Ref<platform::Button> Btn1;
  ButtonData Btn1_Data;
  platform::Ref<platform::Button> Btn2;
  ButtonData Btn2_Data;
  platform::Ref<platform::Texture> PopupImage;
  platform::Ref<platform::SceneObject> FadeBG;

  // Keeps the two buttons' descriptions, places and labels the buttons, binds their presses to
  // the actions and asks for the picture. `display` is for popups that show by occasion.
  virtual void Init(std::string url, ButtonData btn1, ButtonData btn2, const std::string& display = {});
  // Shows each button that may be shown when `b`; hides both otherwise.
  virtual void ToggleBtnsVisibility(bool b);
  virtual void Button1Action() {}
  virtual void Button2Action() {}
  // Hides the buttons, shrinks the picture and then deactivates the popup's object.
  void ClosePopup();

  // The picture has arrived and the popup was shown.
  bool pictureShown() const { return pictureShown_; }
  bool isClosing() const { return closing_; }

 protected:
  void Start() override;
  // The first-frame hiding, so nothing shows before the picture; a popup whose layout starts
  // hidden replaces it with a step of its own.
  virtual void FirstFrame();
  // Label, place, scale and press action of one button.
  void SetupButton(platform::Button* button, const ButtonData& data, bool first);

 private:
  void RequestPicture(std::string url);
  void OnPictureLoaded(const platform::Image& picture);
  void PlayOpening();

  bool pictureShown_ = false;
  bool closing_ = false;
};
