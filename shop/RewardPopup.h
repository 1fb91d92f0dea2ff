// The full-screen popup that names a reward the player was granted and its amount, with one
// button that closes it. It is the root component of the layout "MenusPrefab/RewardPopup", lives
// under the UI root tagged "DialogueUI" and slides in and out as every dialog does.
//
// Two further forms share the component: the level-up window ("MenusPrefab/LevelUpRewardPopup"),
// which also names the room the new level unlocked, and the popup of several grants at once
// ("MenusPrefab/MultipleRewardPopup"), one row per grant. It does not offer to double a reward.
#pragma once

#include <string>
#include <string_view>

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
  // Only in the level-up window: the unlocked room's row, hidden when none was unlocked.
  platform::Ref<platform::SceneObject> UnlockedRoom;
  platform::Ref<platform::Label> UnlockedRoomLbl;
  // Only in the popup of several grants: one row per grant, each hidden when nothing of it came.
  platform::Ref<platform::SceneObject> CoinsRow;
  platform::Ref<platform::Label> CoinsLbl;
  platform::Ref<platform::SceneObject> CrystalsRow;
  platform::Ref<platform::Label> CrystalsLbl;
  platform::Ref<platform::SceneObject> ItemRow;
  platform::Ref<platform::Label> ItemLbl;
  platform::Ref<platform::SceneObject> VipRow;
  platform::Ref<platform::Label> VipLbl;

  // What the popup shows, as it was created.
  RewardBO::RewardType rewardType = RewardBO::RewardType::Crystals;
  int amount = 0;
  int productId = 0;
  bool levelUpWindow = false;
  std::string unlockedRoomTitle;

  // A new popup under the first UI root tagged "DialogueUI", sliding in. Null, with a log line,
  // when there is no such root or the layout does not build.
  static RewardPopup* CreatePopup(RewardBO::RewardType type, int amount, int productId, bool levelUpWindow,
                                  const GameDataBO* unlockedRoom, bool mayDouble);

  // The popup of several grants under the translated title term; a grant of zero shows no row.
  // Null, with a log line, as above.
  static RewardPopup* CreateMultiplePopup(std::string_view titleTerm, long long coins, long long crystals,
                                          int itemId, int itemAmount, int vipDays);

  // The localisation key naming a reward type.
  static const char* RewardNameKey(RewardBO::RewardType type);

  // Slides out, then destroys the popup; a second request while it slides out changes nothing.
  void ClosePopup();
  void DestroyAfterAnim() override;

  bool isClosing() const { return closing_; }

 protected:
  void Awake() override;

 private:
  static RewardPopup* Open(const char* layout);
  void Show(RewardBO::RewardType type, int shownAmount, int product);
  void ShowUnlockedRoom(const GameDataBO* room);
  void ShowGrants(long long coins, long long crystals, int itemId, int itemAmount, int vipDays);

  bool closing_ = false;
};
