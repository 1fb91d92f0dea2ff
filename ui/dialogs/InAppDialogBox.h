// The dialog whose whole look and behaviour the servers define: a window of a given size with an
// optional title, close button, background picture, text and one to three buttons, each bound to
// one of a fixed set of actions. Callers do CreateDialogue, name its object, Setup, then Open.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/records/JsonFields.h"
#include "core/records/SocialRecords.h"
#include "platform/engine/Object.h"
#include "platform/engine/Resources.h"
#include "ui/dialogs/DialogBase.h"

namespace platform {
class Button;
class Camera;
class Image;
class Label;
class Sprite;
class Texture;
class Widget;
}  // namespace platform

class InAppDialogBox : public DialogBase {
 public:
  static constexpr std::string_view kLayout = "UI/Dialogs/InAppDialogBox";
  // The help desk's name as the second button's default label gives it.
  static constexpr std::string_view kHelpDeskName = "Help Center";

  enum class ExtraAction : std::int32_t {
    None = 0,
    OpenVipShop = 1,
    OpenCrystalShop = 2,
    OpenLeague = 3,
    OpenLeaderBoard = 4,
    OpenDirectPurchase = 5,
    OpenURL = 6,
    OpenHelpDesk = 7,
    OpenEvents = 8,
    OpenPromoDeal = 9,
  };

  // The definition as it travels in a notification's body. Null texts stay null on the way
  // back out, so a definition read back is equal.
  struct InAppDialogBoxDefinition {
    float windowAspectRatio = 0;
    float widthPercent = 0;
    float heightPercent = 0;
    std::int32_t pixelWidth = 0;
    std::int32_t pixelHeight = 0;
    std::optional<std::string> title;
    bool showTitle = false;
    bool showCloseBtn = false;
    std::optional<std::string> urlBackground;
    std::optional<std::string> text;
    bool showText = false;
    bool showActionButton = false;
    bool showActionButtonBg = false;
    std::optional<std::string> actionButtonLabel;
    ExtraAction actionButtonAction = ExtraAction::None;
    std::optional<std::string> actionExtraArgs;
    std::optional<std::string> expireDate;
    std::int32_t numButtons = 1;
    std::optional<std::string> btn2Text = "Open " + std::string(kHelpDeskName);
    std::optional<std::string> btn3Text = std::string("Open Link");
    std::optional<std::string> btn2Param;
    std::optional<std::string> btn3Param;
    ExtraAction btn2Action = ExtraAction::None;
    ExtraAction btn3Action = ExtraAction::None;
    float btnSizeW = 1;
    float btnSizeH = 1;
    bool hidePopup = false;

    JSON_FIELDS(InAppDialogBoxDefinition, windowAspectRatio, widthPercent, heightPercent, pixelWidth,
                pixelHeight, title, showTitle, showCloseBtn, urlBackground, text, showText, showActionButton,
                showActionButtonBg, actionButtonLabel, actionButtonAction, actionExtraArgs, expireDate,
                numButtons, btn2Text, btn3Text, btn2Param, btn3Param, btn2Action, btn3Action, btnSizeW,
                btnSizeH, hidePopup)

    // Unknown keys are ignored and missing ones keep their defaults; nothing, with the reason in
    // `error`, for text that is not a definition.
    static std::optional<InAppDialogBoxDefinition> FromJson(std::string_view json,
                                                            std::string* error = nullptr);
    std::string ToJson() const;

    friend bool operator==(const InAppDialogBoxDefinition&, const InAppDialogBoxDefinition&) = default;
  };

  // Set in the layout.
  platform::Ref<platform::Widget> _window;
  platform::Ref<platform::Texture> _windowBackgroundTexture;
  platform::Ref<platform::Label> _windowTitle;
  platform::Ref<platform::Button> _windowCloseButton;
  platform::ResourceRef<platform::Image> _defaultWindowBackgroundTexture;
  platform::Ref<platform::Label> _text;
  platform::Ref<platform::Button> _actionButton;
  platform::Ref<platform::SceneObject> _actionBtnGO;
  platform::Ref<platform::Label> _actionBtnLabel;
  platform::Ref<platform::Sprite> _actionBtnBg;
  platform::Ref<platform::SceneObject> _btnLayout1, _btnLayout2, _btnLayout3;

  InAppDialogBoxDefinition _boxDefinition;
  std::optional<Items> itemsData;
  platform::Ref<platform::Camera> cam;

  // A new, still empty dialog under the first UI root tagged "DialogueUI"; a depth above 0
  // becomes its panel's depth. Null, with a log line, without the root or the layout.
  static InAppDialogBox* CreateDialogue(int depth);

  // Binds the definition (and the notification that carried it) and lays the dialog out; it
  // stays hidden until its background is there, and for good when the picture cannot be had.
  void Setup(const InAppDialogBoxDefinition& boxDefinition, std::optional<Items> data);
  // Runs one action, then closes the dialog. A value outside the action table does nothing.
  void ExecuteAction(ExtraAction action, const std::string& args);
  // The help-desk section of btn2Param, and btn3Param as a web address; for layout bindings.
  void OpenHelpDesk();
  void OpenUrl();

  int GetWidth() const;
  int GetHeight() const;
  // The window as fractions of the UI camera's pixel size; 0 without a camera.
  float GetWidthPercent() const;
  float GetHeightPercent() const;

  // Whether the first frame has bound the buttons.
  bool handlersReady() const { return handlersReady_; }

 protected:
  void Start() override;

 private:
  void BindHandlers();
  void ShowBackground(const std::string& url);

  // Each Setup gets a new number, so a picture that arrives for an earlier one is dropped.
  std::uint64_t setupCount_ = 0;
  bool handlersReady_ = false;
};
