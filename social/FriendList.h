// The home screen's bar of friend avatars: one avatar per stored friend, those creating a game
// first, then playing, online and offline, at most ten per page, with a button after the last
// avatar that pages in ten more. It reloads the friends list every 30 s while it is shown and
// rebuilds from the stored list whenever the reply parser announces one; without avatars a label
// says whether the list is still loading or empty. It lacks the friends-status service's pushes
// and their join-game balloons: this client has no such service yet.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/records/MemberRecords.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Object.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Routine.h"

namespace platform {
class Button;
class Label;
class Panel;
class ScrollView;
class SceneObject;
class Widget;
}  // namespace platform

class PlayerProfile;

class FriendList : public platform::Component {
 public:
  static constexpr double kPollSeconds = 30;
  static constexpr int kPage = 10;
  static constexpr float kAvatarScale = 0.4f;
  static constexpr float kAvatarStep = 125;
  // The more button stands this far right of the last avatar, a little lower.
  static constexpr float kMoreButtonStep = 120;
  static constexpr float kMoreButtonY = -1;

  // Set in the layout: the button, the status label, the avatar template, the plate whose
  // rectangle is the bar's window, and the scroll view whose content holds the avatars.
  platform::Ref<platform::Button> MoreFriendsBtn;
  platform::Ref<platform::Label> FriendsLbl;
  platform::ResourceRef<platform::Layout> playerProfilePrefab{"MenusPrefab/PlayerProfile"};
  platform::Ref<platform::Widget> window;
  platform::Ref<platform::ScrollView> scroll;
  platform::Ref<platform::SceneObject> content;
  // Pages shown: at most kPage × capIdx friends.
  int capIdx = 1;

  struct ProfileWithFriend {
    FriendDataContract FriendData;
    platform::Ref<PlayerProfile> Profile;
  };

  // Rebuilds the bar from UserPrefs::FriendCollection, sorted by live state.
  void LoadList();
  // Adds or removes avatars at the end to match the stored list and the pages, then sorts,
  // refreshes and places them. Always true.
  bool VerifyAndFixChildren();
  void ClearList();
  // The status label in the current language, unless friends are shown.
  void ChangeLanguage();
  void OnMoreFriendsClciked();

  // The avatars shown, in display order; absent until the first rebuild.
  const std::optional<std::vector<ProfileWithFriend>>& createdFriendProfiles() const { return profiles_; }

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  platform::Routine CallFriendList();
  // Keeps the scroll panel's clip region on the window's rectangle, which its anchors move.
  void FitWindow();

  std::optional<std::vector<ProfileWithFriend>> profiles_;
  platform::EventToken listUpdated_{};
  std::uint64_t language_ = 0;
  bool moreBound_ = false;
};
