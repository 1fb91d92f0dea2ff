// The developer panel that designs a server-defined dialog: every control edits one part of the
// definition, the dialog beside it shows the result at once, and the definition travels as JSON
// through the system clipboard. Only the developer scene "DialogBoxEditor" holds it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "ui/dialogs/InAppDialogBox.h"

namespace platform {
class Button;
class Camera;
class InputField;
class Slider;
class Toggle;
}  // namespace platform

class DialogBoxEditor : public platform::Component {
 public:
  using Definition = InAppDialogBox::InAppDialogBoxDefinition;

  // Made on the first frame under the "DialogueUI" root when the layout names none.
  platform::Ref<InAppDialogBox> _dialogBox;
  platform::Ref<platform::InputField> _numButtons, _btn2Text, _btn3Text, _btn2Param, _btn3Param, _widthInput,
      _heightInput;
  platform::Ref<platform::Slider> _widthSlider, _heightSlider;
  platform::Ref<platform::Toggle> _usePixelToggle, _keepImageARToggle, _keepScreenProportionToggle,
      _showCloseToggle;
  platform::Ref<platform::InputField> _titleInput;
  platform::Ref<platform::Toggle> _showTitleToggle;
  platform::Ref<platform::InputField> _bgURLInput, _textInput;
  platform::Ref<platform::Toggle> _showTextToggle, _showActionBtnToggle, _showActionBtnBgToggle;
  platform::Ref<platform::InputField> _actionBtnLabelInput;
  platform::Ref<platform::Toggle> _actionOpenLeaderboard, _actionOpenLeague, _actionOpenVipShop,
      _actionOpenCrystalShop, _actionDirectPurchase, _actionOpenURL, _actionOpenHelpDesk;
  platform::Ref<platform::InputField> _actionParamInput, _expireDate;
  platform::Ref<platform::Toggle> _showEditorToggle, _hideTextBgToggle;
  platform::Ref<platform::SceneObject> _textBackgroundGO, _editor;
  platform::Ref<platform::Button> _exportBtn, _importBtn;
  // The UI camera: its pixel size is the screen the fractions are of. Found when not set.
  platform::Ref<platform::Camera> cam;

  Definition boxDefinition;
  float _currentAspectRatio = 0.5f;
  bool _keepAspectRatio = false;
  bool _usePX = false;
  // While the panel writes its own size controls, their change events must not size again.
  bool _resizing = false;

  // The definition the panel starts with.
  static Definition InitialDefinition();
  // The first switched-on action toggle in the panel's priority order; None when none is on.
  InAppDialogBox::ExtraAction SelectedAction() const;

  // What the controls do (the layout's controls call these through their events).
  void CopyIntoControls();
  void Preview();
  void SetSizeByPixel();
  void SetSizeByPercentage();
  void OnUsePixelsChanged(bool on);
  void OnKeepAspectChanged(bool on);
  void OnNumButtonsChanged(const std::string& text);
  void OnButtonTextsChanged();
  void OnButtonParamsChanged();
  void OnShowTitleOrCloseChanged();
  void OnTitleSubmitted();
  void OnBackgroundSubmitted();
  void OnTextEdited();
  void OnShowTextChanged(bool on);
  void OnHideTextBackgroundChanged(bool on);
  void OnShowEditorChanged(bool on);
  void OnActionControlsChanged();
  void OnExpireDateChanged();
  void Export();
  void Import();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void BindControls();
  void RefreshSizeControls();
  void ShowHeightControls(bool shown);
  void ShowButtonInputs(int count);
  float PixelWidth() const;
  float PixelHeight() const;

  std::vector<std::function<void()>> unbind_;
  // While the panel copies a definition into its controls, their events change nothing.
  bool copying_ = false;
};
