// The full-screen popup that names a reward the player was granted and its amount, with one
// button that closes it. It is the root component of the layout "MenusPrefab/RewardPopup", lives
// under the UI root tagged "DialogueUI" and slides in and out as every dialog does.
//
// The least the reward replies need: it does not yet offer to double the reward, show the
// level-up window or show an unlocked room; those arguments are kept for the shop's full popup.
#pragma once

#include "core/records/RewardRecords.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "ui/widgets/UIAnims.h"

namespace platform {
class Button;
class Label;
}  // namespace platform
struct GameDataBO;

class RewardPopup : public platform::Component, public DestroyAfterAnimTarget {
 public:
  // Set in the layout.
  platform::Ref<platform::SceneObject> bg;
  platform::Ref<platform::SceneObject> dialogueParent;
  platform::Ref<platform::Label> TitleLbl;
  platform::Ref<platform::Label> RewardNameLbl;
  platform::Ref<platform::Label> AmountLbl;
  platform::Ref<platform::Button> CollectButton;
  platform::Ref<platform::Label> CollectLbl;

  // What the popup shows, as it was created.
  RewardBO::RewardType rewardType = RewardBO::RewardType::Crystals;
  int amount = 0;
  int productId = 0;

  // A new popup under the first UI root tagged "DialogueUI", sliding in. Null, with a log line,
  // when there is no such root or the layout does not build.
  static RewardPopup* CreatePopup(RewardBO::RewardType type, int amount, int productId, bool levelUpWindow,
                                  const GameDataBO* unlockedRoom, bool mayDouble);

  // The localisation key naming a reward type.
  static const char* RewardNameKey(RewardBO::RewardType type);

  // Slides out, then destroys the popup; a second request while it slides out changes nothing.
  void ClosePopup();
  void DestroyAfterAnim() override;

  bool isClosing() const { return closing_; }

 protected:
  void Awake() override;

 private:
  void Show(RewardBO::RewardType type, int shownAmount, int product);

  bool closing_ = false;
};
