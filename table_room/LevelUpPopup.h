// A small popup announcing a new level and the crystals that came with it: the body bounces in
// and the OK button appears once the entrance has played. A layout that embeds it calls Init and
// binds its OK button to OkPressed.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class Label;
}  // namespace platform

class LevelUpPopup : public platform::Component {
 public:
  static constexpr int kDefaultCrystals = 2;
  static constexpr float kEntranceTime = 1.0F;
  static constexpr double kOkDelay = 1.2;

  // Set in the layout.
  platform::Ref<platform::SceneObject> panelGO;
  platform::Ref<platform::SceneObject> okBtn;
  platform::Ref<platform::Label> crystalAmntLbl;

  // Shows the crystals (the default amount for none), reports them and plays the entrance.
  void Init(int crystalAmnt);
  void OkPressed();

  int shownCrystals() const { return shown_; }

 protected:
  void Awake() override;
  void Start() override;

 private:
  int shown_ = 0;
};
