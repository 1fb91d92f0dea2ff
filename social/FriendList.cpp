/*
 * Keeps a row of friend avatars in step with the stored friends list. A routine requests the list
 * again and again, and the hub's event leads to LoadList, which sorts the stored list and has
 * VerifyAndFixChildren create, drop and place avatars. Paging runs VerifyAndFixChildren alone, on
 * the list already stored. `profiles_` holds the avatars shown, and the status label takes their
 * place when there are none.
 */
#include "social/FriendList.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "net/rest/NetworkManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/Widget.h"
#include "social/NotificationEventManager.h"
#include "ui/widgets/PlayerProfile.h"

namespace {

// Activates the label as well, since LoadList hides it whenever friends are shown.
void SetStatus(platform::Label* label, const char* key) {
  if (!label) return;
  label->object().SetActive(true);
  label->SetText(GameManager::ArabicFix(platform::Localization::Get(key)));
}

bool HasStoredList() {
  return UserPrefs::FriendCollection.FriendDataContract.has_value();
}

bool ByLiveState(const FriendDataContract& a, const FriendDataContract& b) {
  return FriendDataContract::OnlineOrder(a.onlineStatus) < FriendDataContract::OnlineOrder(b.onlineStatus);
}

}  // namespace

void FriendList::Start() {
  // Noted here so that the first Update does not take the current language for a change.
  language_ = platform::Localization::version();
  SetStatus(FriendsLbl.get(), "TXT_LOADING_FRIENDS");
  if (platform::Button* more = MoreFriendsBtn.get()) more->object().SetActive(false);
  StartRoutine(CallFriendList());
  if (NotificationEventManager* hub = NotificationEventManager::Instance())
    listUpdated_ =
        hub->OnFriendsListUpdated.Add([this](const void*, const FriendCollectionBO&) { LoadList(); });
}

void FriendList::OnDestroy() {
  // Token 0 means Start found no hub to subscribe to. Otherwise the handler must go, because it
  // captures this component by plain pointer.
  if (listUpdated_ == 0) return;
  if (NotificationEventManager* hub = NotificationEventManager::Instance())
    hub->OnFriendsListUpdated.Remove(listUpdated_);
}

void FriendList::Update() {
  if (platform::Localization::version() != language_) {
    language_ = platform::Localization::version();
    ChangeLanguage();
  }
  FitWindow();
}

// Turns the plate's world corners into the panel's own space and sets them as a clip region of
// centre and size. The panel's clip offset is taken off the centre: corners (-300, -50) and (500,
// 50) with offset (20, 0) give centre (80, 0) and size 800 by 100.
void FriendList::FitWindow() {
  platform::Widget* plate = window.get();
  platform::Panel* panel = scroll ? scroll->object().GetComponent<platform::Panel>() : nullptr;
  if (!plate || !panel) return;
  const platform::Rect rect = plate->worldRect();
  const platform::Vector3 low = panel->transform().InverseTransformPoint({rect.xMin, rect.yMin, 0});
  const platform::Vector3 high = panel->transform().InverseTransformPoint({rect.xMax, rect.yMax, 0});
  const platform::Vector2 offset = panel->clipOffset();
  const platform::Vector4 region{(low.x + high.x) / 2 - offset.x, (low.y + high.y) / 2 - offset.y,
                                 high.x - low.x, high.y - low.y};
  // Update calls this every frame, so the panel is touched only when the region differs.
  if (!(panel->clipRegion() == region)) panel->SetClipRegion(region);
}

platform::Routine FriendList::CallFriendList() {
  // Ends at the first check that finds the bar inactive. The pause follows the request, so a round
  // takes the request's time plus kPollSeconds.
  while (object().activeInHierarchy()) {
    co_await StartRoutine(NetworkManager::Request(Constants::GET_FRIENDS_ANDROID, UserPrefs::MemberId(), ""));
    co_await platform::Seconds{kPollSeconds};
  }
}

void FriendList::ClearList() {
  if (profiles_)
    for (const ProfileWithFriend& entry : *profiles_)
      if (PlayerProfile* avatar = entry.Profile.get()) platform::Destroy(&avatar->object());
  // Leaves an empty list, not an absent one, so the code after it can use `profiles_` directly.
  profiles_.emplace();
}

void FriendList::LoadList() {
  if (!profiles_) ClearList();
  FriendCollectionBO& stored = UserPrefs::FriendCollection;
  if (stored.Total > 0 && stored.FriendDataContract && !stored.FriendDataContract->empty()) {
    // Sorts the stored list itself, so that the first page takes the friends who come first by
    // live state. Being stable, the sort keeps friends of equal state in their stored order.
    std::stable_sort(stored.FriendDataContract->begin(), stored.FriendDataContract->end(), ByLiveState);
    if (FriendsLbl) FriendsLbl->object().SetActive(false);
    VerifyAndFixChildren();
    FitWindow();
    if (platform::ScrollView* view = scroll.get()) view->ResetPosition();
    return;
  }
  ClearList();
  if (platform::Button* more = MoreFriendsBtn.get()) more->object().SetActive(false);
  SetStatus(FriendsLbl.get(), "TXT_NO_FRIENDS");
}

bool FriendList::VerifyAndFixChildren() {
  if (!profiles_) profiles_.emplace();
  static const std::vector<FriendDataContract> kNone;
  const auto& stored = UserPrefs::FriendCollection.FriendDataContract;
  const std::vector<FriendDataContract>& friends = stored ? *stored : kNone;
  const std::size_t length = friends.size();
  // The floor of 1 keeps a `capIdx` of 0 or less from the layout at one page. With 23 friends,
  // `capIdx` 2 gives a cap of 20 and 20 avatars; `capIdx` 3 gives a cap of 30 and all 23.
  const std::size_t cap = static_cast<std::size_t>(kPage) * static_cast<std::size_t>(std::max(capIdx, 1));
  const std::size_t wanted = std::min(length, cap);
  while (profiles_->size() > wanted) {
    if (PlayerProfile* avatar = profiles_->back().Profile.get()) platform::Destroy(&avatar->object());
    profiles_->pop_back();
  }
  platform::SceneObject* holder = content ? content.get() : &object();
  const auto layout = playerProfilePrefab.Get();
  for (std::size_t i = profiles_->size(); i < wanted; ++i) {
    platform::SceneObject* made = layout ? platform::Resources::Instantiate(layout, holder) : nullptr;
    PlayerProfile* avatar = made ? made->GetComponent<PlayerProfile>() : nullptr;
    // The same layout serves every avatar, so the first failure ends the loop instead of repeating
    // the warning. Avatars made so far stay, and an object without a PlayerProfile is destroyed so
    // that it does not linger in the holder.
    if (!avatar) {
      platform::Console::Warning("[FriendList] no avatar from \"" + playerProfilePrefab.path() + "\"; " +
                                 std::to_string(wanted - i) + " friends not shown");
      if (made) platform::Destroy(made);
      break;
    }
    made->transform().SetLocalScale({kAvatarScale, kAvatarScale, kAvatarScale});
    // Lets a drag that starts on an avatar move the scroll view.
    made->AddComponent<platform::DragScrollView>().scrollView = scroll;
    profiles_->push_back({friends[i], platform::Ref<PlayerProfile>(avatar)});
  }
  std::stable_sort(profiles_->begin(), profiles_->end(),
                   [](const ProfileWithFriend& a, const ProfileWithFriend& b) {
                     return ByLiveState(a.FriendData, b.FriendData);
                   });
  platform::SceneObject* owner = object().parent() ? object().parent()->parent() : nullptr;
  // Equals the place of index 0, since positions start one step left of the origin: -125, 0, 125
  // and so on. With ten avatars the last stands at 1000 and the more button at 1120.
  float lastX = -kAvatarStep;
  for (std::size_t i = 0; i < profiles_->size(); ++i) {
    ProfileWithFriend& entry = (*profiles_)[i];
    PlayerProfile* avatar = entry.Profile.get();
    if (!avatar) continue;
    PlayerProfile::Setup(avatar, entry.FriendData.Member, owner, false);
    avatar->ShowOnlineOffLineName(false);
    avatar->SetOnlineState(static_cast<int>(entry.FriendData.onlineStatus));
    lastX = (static_cast<float>(i) - 1) * kAvatarStep;
    avatar->object().transform().SetLocalPosition({lastX, 0, 0});
  }
  if (platform::Button* more = MoreFriendsBtn.get(); more && !profiles_->empty()) {
    // Shown only while stored friends remain beyond the pages: 23 friends with a cap of 20 show
    // it, with a cap of 30 they hide it.
    more->object().SetActive(cap < length);
    more->object().transform().SetLocalPosition({lastX + kMoreButtonStep, kMoreButtonY, 0});
    // This method runs on every rebuild; without the flag the handlers would pile up and one click
    // would turn several pages.
    if (!moreBound_) {
      moreBound_ = true;
      more->onClick.Add([this] { OnMoreFriendsClciked(); });
    }
  }
  return true;
}

void FriendList::OnMoreFriendsClciked() {
  ++capIdx;
  GameManager::PlayClickSound();
  VerifyAndFixChildren();
}

void FriendList::ChangeLanguage() {
  const FriendCollectionBO& stored = UserPrefs::FriendCollection;
  // With friends stored the label is hidden, and SetStatus would bring it back over the avatars.
  if (HasStoredList() && stored.Total > 0) return;
  SetStatus(FriendsLbl.get(), HasStoredList() ? "TXT_NO_FRIENDS" : "TXT_LOADING_FRIENDS");
}

REGISTER_COMPONENT(FriendList, MoreFriendsBtn, FriendsLbl, playerProfilePrefab, window, scroll, content,
                   capIdx);
