// Stand-ins for the subsystems above a lower folder: each fake runs the handler a test sets and
// otherwise does nothing (or gives the plain answer). `Fake<FakeServices>()` installs one for the
// running test, or gives the one already installed, so a test sets only the handlers it needs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/links/DialogsLink.h"
#include "core/links/Link.h"
#include "core/links/NetworkLink.h"
#include "core/links/RankingLink.h"
#include "core/links/ScreensLink.h"
#include "core/links/ServicesLink.h"
#include "core/links/SocialLink.h"
#include "core/protocol/Constants.h"
#include "core/records/SocialRecords.h"
#include "modes/links/ModesLink.h"
#include "net/links/ShopLink.h"
#include "platform/engine/Math.h"
#include "table/links/TableRoomLink.h"

namespace testing_support {

namespace fake_detail {
// Carries calls that the code under test makes through a Link to handlers and records a test
// controls. Fake() looks up the implementation behind the fake's Interface and installs a new fake
// when it finds none of that type, so the test and the tested code share one object. An override
// with a handler looks at it when the call comes, so a test may set or change it after installing.
// Without one it falls back to a plain answer such as null, false, an empty string or the routine
// from Nothing(). Other overrides note the call in a field the test reads afterwards.
inline platform::Routine Nothing() {
  // The co_return is what makes this a coroutine, so callers get a real Routine with no work in
  // it. With an empty body the function would end without returning a value.
  co_return;
}
}  // namespace fake_detail

// Pure pass-through: it keeps no record of calls, so a test that wants to count or inspect them
// does so in its handler. Calling an empty std::function throws std::bad_function_call, hence the
// check before each handler runs.
struct FakeServices final : ServicesLink {
  using Interface = ServicesLink;
  // The view is the caller's text and is not owned here. A handler that keeps the name past the
  // call must copy it into a std::string.
  std::function<void(std::string_view)> designEvent;
  std::function<void(platform::ErrorSeverity, std::string_view)> errorEvent;
  // The pointer goes to the caller as the handler gives it. The fake takes no ownership, so the
  // test keeps the component alive for as long as the tested code may use it.
  std::function<platform::Component*()> appEventsHost;
  std::function<std::string(std::string_view)> convertRoomTypeToRoomName;
  std::function<void(std::string_view, std::string_view)> sendLogin;
  std::function<void()> sendAppOpen;
  std::function<bool()> remoteConfigInitialized;
  std::function<void()> checkConsentPopup;
  std::function<std::string(std::string_view)> bulkLog;
  // Takes the text by value, unlike bulkLog, because a coroutine may still need it after the
  // caller's own string is gone.
  std::function<platform::Routine(std::string)> bulkLogCoroutine;
  std::function<std::string()> azureLogLink;
  std::function<std::string(std::string_view)> sendText;
  std::function<std::string(std::vector<std::uint8_t>)> sendImage;

  void DesignEvent(std::string_view name) override {
    if (designEvent) designEvent(name);
  }
  void ErrorEvent(platform::ErrorSeverity severity, std::string_view message) override {
    if (errorEvent) errorEvent(severity, message);
  }
  platform::Component* AppEventsHost() override { return appEventsHost ? appEventsHost() : nullptr; }
  // With no handler the room type itself comes back as the name, so "abc" gives "abc". Tested code
  // therefore gets a name it can tell apart from other rooms, not an empty one.
  std::string ConvertRoomTypeToRoomName(std::string_view roomType) override {
    return convertRoomTypeToRoomName ? convertRoomTypeToRoomName(roomType) : std::string(roomType);
  }
  void SendLogin(std::string_view accountType, std::string_view memberId) override {
    if (sendLogin) sendLogin(accountType, memberId);
  }
  void SendAppOpen() override {
    if (sendAppOpen) sendAppOpen();
  }
  // The first operand asks whether a handler is set and the second calls it. An unset handler thus
  // reads as "not initialized", and code that waits for the remote config needs a handler that
  // returns true.
  bool RemoteConfigInitialized() override { return remoteConfigInitialized && remoteConfigInitialized(); }
  void CheckConsentPopup() override {
    if (checkConsentPopup) checkConsentPopup();
  }
  std::string BulkLog(std::string_view text) override { return bulkLog ? bulkLog(text) : std::string(); }
  // Both branches give a Routine, so the caller can run the result the same way whether or not a
  // test set a handler.
  platform::Routine BulkLogCoroutine(std::string text) override {
    return bulkLogCoroutine ? bulkLogCoroutine(std::move(text)) : fake_detail::Nothing();
  }
  std::string AzureLogLink() override { return azureLogLink ? azureLogLink() : std::string(); }
  std::string SendText(std::string_view text) override { return sendText ? sendText(text) : std::string(); }
  // The bytes are moved into the handler, which then owns them and may store them without another
  // copy. With no handler the image is dropped and the reply is empty.
  std::string SendImage(std::vector<std::uint8_t> png) override {
    return sendImage ? sendImage(std::move(png)) : std::string();
  }
};

// Handlers stand for the traffic and the promo deals, while the game host is recorded. Requests
// and replies are not connected here: a test that wants a reply handled makes its request handler
// do it.
struct FakeNetwork final : NetworkLink {
  using Interface = NetworkLink;
  std::function<platform::Routine(Endpoint, std::string, std::string)> request;
  std::function<void(const std::string&, ParserType)> parseResponse;
  // The handler receives the subscriber's callback and must store it if the test wants to raise
  // member updates later. The token it returns is what the subscriber can hand back to
  // removeMemberUpdated.
  std::function<platform::EventToken(std::function<void(const MemberBO&)>)> addMemberUpdated;
  std::function<void(platform::EventToken)> removeMemberUpdated;
  std::function<void()> signOutGameSocket;
  std::function<std::string()> pingData;
  std::function<void()> signOutServices;
  std::function<void()> clearPromoDeals;
  std::function<bool(std::string_view)> hasPromoDeal;
  std::function<void()> showPromoDeals;
  // One entry per SetGameHost call, oldest first and with repeats kept, so a test can check the
  // order of host changes as well as the last host.
  std::vector<std::string> setGameHostCalls;

  platform::Routine Request(Endpoint endpoint, std::string url, std::string body) override {
    // Without a handler the routine ends with no reply parsed and no error raised. The caller sees
    // a request that finished and changed nothing.
    if (!request) return fake_detail::Nothing();
    return request(endpoint, std::move(url), std::move(body));
  }
  void ParseResponse(const std::string& reply, ParserType kind) override {
    if (parseResponse) parseResponse(reply, kind);
  }
  platform::EventToken AddMemberUpdated(std::function<void(const MemberBO&)> handler) override {
    // When no handler is set the callback is dropped and the caller gets a default token, so no
    // member update can reach that subscriber through this fake.
    return addMemberUpdated ? addMemberUpdated(std::move(handler)) : platform::EventToken{};
  }
  // The token is passed on unchecked, and it may be the default one from an AddMemberUpdated call
  // that had no handler. A handler that looks tokens up must cope with one it does not know.
  void RemoveMemberUpdated(platform::EventToken token) override {
    if (removeMemberUpdated) removeMemberUpdated(token);
  }
  void SignOutGameSocket() override {
    if (signOutGameSocket) signOutGameSocket();
  }
  std::string PingData() override { return pingData ? pingData() : std::string(); }
  void SignOutServices() override {
    if (signOutServices) signOutServices();
  }
  void ClearPromoDeals() override {
    if (clearPromoDeals) clearPromoDeals();
  }
  // A deal exists for a package when the handler says so; with none set, no package has one.
  // ClearPromoDeals does not change this answer, as the two handlers share no state.
  bool HasPromoDeal(std::string_view storePackageId) override {
    return hasPromoDeal && hasPromoDeal(storePackageId);
  }
  void ShowPromoDeals() override {
    if (showPromoDeals) showPromoDeals();
  }
  void SetGameHost(std::string host) override { setGameHostCalls.push_back(std::move(host)); }
};

// Callbacks such as onOk, onRetry and onComplete are handed to the test's handler and are not run
// by the fake. With no handler they are destroyed unrun, so a flow that goes on from a dialog
// stops there until a test supplies a handler that calls them.
struct FakeDialogs final : DialogsLink {
  using Interface = DialogsLink;
  std::function<platform::SceneObject*(std::function<void()>)> showExitDialog;
  // The two callbacks are onStart and onComplete, in that order. They have the same type, so
  // swapping them in a handler compiles and shows up only as wrong behaviour.
  std::function<void(platform::SceneObject&, std::string_view, std::function<void()>, std::function<void()>)>
      playIntroVideo;
  std::function<void(platform::SceneObject&, std::string_view, std::string_view, std::function<void()>,
                     std::function<void()>)>
      playTutorialVideo;
  std::function<void(std::string_view, std::string_view)> showInfoDialog;
  // The strings are references to the override's own parameters, which end with the call. Capture
  // copies of them, not references.
  std::function<void(const std::string&, const std::string&)> showMessageDialog;
  // The null given without a handler is the same value a handler can return to play a popup that
  // did not open. Tested code that uses the popup needs a handler returning a live object.
  std::function<platform::SceneObject*(std::string_view, std::string, PopupButton, PopupButton)>
      openBasePopup;
  std::function<void(platform::SceneObject&, int, int)> changeHowToPlayButtonType;
  std::function<void(platform::RemoteConfig&)> applyABTestRemoteValues;
  std::function<platform::SceneObject*(const std::string&, const std::string&, std::function<void()>,
                                       std::function<void()>)>
      showMaintenanceDialog;
  std::function<platform::SceneObject*(std::string, PopupButton, PopupButton, std::string)> openOptinPopup;
  std::function<void(platform::SceneObject&)> closeDialog;

  platform::SceneObject* ShowExitDialog(std::function<void()> onOk) override {
    return showExitDialog ? showExitDialog(std::move(onOk)) : nullptr;
  }
  // With no handler neither onStart nor onComplete runs. To play a video that ends at once, a
  // test's handler calls both in order before it returns.
  void PlayIntroVideo(platform::SceneObject& host, std::string_view clip, std::function<void()> onStart,
                      std::function<void()> onComplete) override {
    if (playIntroVideo) playIntroVideo(host, clip, std::move(onStart), std::move(onComplete));
  }
  void PlayTutorialVideo(platform::SceneObject& host, std::string_view clip, std::string_view prefix,
                         std::function<void()> onStart, std::function<void()> onComplete) override {
    if (playTutorialVideo) playTutorialVideo(host, clip, prefix, std::move(onStart), std::move(onComplete));
  }
  void ShowInfoDialog(std::string_view titleKey, std::string_view messageKey) override {
    if (showInfoDialog) showInfoDialog(titleKey, messageKey);
  }
  void ShowMessageDialog(std::string title, std::string message) override {
    if (showMessageDialog) showMessageDialog(title, message);
  }
  platform::SceneObject* OpenBasePopup(std::string_view layout, std::string url, PopupButton btn1,
                                       PopupButton btn2) override {
    return openBasePopup ? openBasePopup(layout, std::move(url), std::move(btn1), std::move(btn2)) : nullptr;
  }
  void ChangeHowToPlayButtonType(platform::SceneObject& popup, int btn1Type, int btn2Type) override {
    if (changeHowToPlayButtonType) changeHowToPlayButtonType(popup, btn1Type, btn2Type);
  }
  // The config is passed by mutable reference, so a handler can write test values into it. Without
  // a handler it stays as the caller passed it.
  void ApplyABTestRemoteValues(platform::RemoteConfig& config) override {
    if (applyABTestRemoteValues) applyABTestRemoteValues(config);
  }
  platform::SceneObject* ShowMaintenanceDialog(std::string title, std::string message,
                                               std::function<void()> onRetry,
                                               std::function<void()> onContact) override {
    // Title and message are passed as they are because the handler takes them by const reference.
    // The callbacks are moved because the handler takes them by value and may keep them for the
    // test to press later.
    return showMaintenanceDialog
               ? showMaintenanceDialog(title, message, std::move(onRetry), std::move(onContact))
               : nullptr;
  }
  platform::SceneObject* OpenOptinPopup(std::string url, PopupButton btn1, PopupButton btn2,
                                        std::string display) override {
    return openOptinPopup
               ? openOptinPopup(std::move(url), std::move(btn1), std::move(btn2), std::move(display))
               : nullptr;
  }
  void CloseDialog(platform::SceneObject& dialog) override {
    if (closeDialog) closeDialog(dialog);
  }
};

// Holds no state of its own: a setter here does not change what a getter answers. A test that
// needs the two to agree captures one variable in both handlers.
struct FakeScreens final : ScreensLink {
  using Interface = ScreensLink;
  std::function<bool()> voiceChatEnabled;
  // SetVoiceChatEnabled(true) leaves VoiceChatEnabled() false unless this handler stores the flag
  // and voiceChatEnabled reads it back.
  std::function<void(bool)> setVoiceChatEnabled;
  std::function<bool()> destroyFriendlyScreen;
  std::function<platform::Routine()> tutorialStart;
  std::function<void()> loginScreenStartAnimation;
  std::function<void(bool)> setHomeScreenConnect;
  std::function<void()> updateArenaScreen;
  std::function<void()> reinitPremiumScreen;
  std::function<void(bool)> enableArenaDescription;
  std::function<platform::SceneObject*()> inGameSettingsScreenGo;
  std::function<platform::SceneObject*()> settingScreenGo;
  std::function<platform::Button*()> promoDealButton;
  // This and the other bool handlers for the home screen answer false when unset, so tested code
  // takes its "did not happen" branch by default. Return true from the handler to follow the other
  // one.
  std::function<bool(std::string_view)> homeScreenOpenShop;
  std::function<bool()> homeScreenOpenLeague;
  std::function<bool()> homeScreenOpenLeaderboard;
  std::function<bool()> homeScreenRotationMode;
  std::function<bool()> homeScreenLevelSelector;
  std::function<bool()> homeScreenPlayWithFriends;
  // The screen is a mutable reference to the caller's object, so a handler may change it in place.
  std::function<void(platform::SceneObject&)> homeScreenUpdateMemberData;
  std::function<bool()> notificationCenterOpen;
  std::function<void()> closeNotificationCenter;
  std::function<void(const Items&)> hideNotification;
  std::function<bool(std::string_view)> friendlyRoomSetGameType;

  bool VoiceChatEnabled() override { return voiceChatEnabled && voiceChatEnabled(); }
  void SetVoiceChatEnabled(bool enabled) override {
    if (setVoiceChatEnabled) setVoiceChatEnabled(enabled);
  }
  bool DestroyFriendlyScreen() override { return destroyFriendlyScreen && destroyFriendlyScreen(); }
  // Without a handler the tutorial is a routine with no steps, so code that runs it goes on as if
  // the tutorial had ended.
  platform::Routine TutorialStart() override {
    return tutorialStart ? tutorialStart() : fake_detail::Nothing();
  }
  void LoginScreenStartAnimation() override {
    if (loginScreenStartAnimation) loginScreenStartAnimation();
  }
  void SetHomeScreenConnect(bool connect) override {
    if (setHomeScreenConnect) setHomeScreenConnect(connect);
  }
  void UpdateArenaScreen() override {
    if (updateArenaScreen) updateArenaScreen();
  }
  void ReinitPremiumScreen() override {
    if (reinitPremiumScreen) reinitPremiumScreen();
  }
  void EnableArenaDescription(bool enable) override {
    if (enableArenaDescription) enableArenaDescription(enable);
  }
  platform::SceneObject* InGameSettingsScreenGo() override {
    return inGameSettingsScreenGo ? inGameSettingsScreenGo() : nullptr;
  }
  platform::SceneObject* SettingScreenGo() override { return settingScreenGo ? settingScreenGo() : nullptr; }
  platform::Button* PromoDealButton() override { return promoDealButton ? promoDealButton() : nullptr; }
  bool HomeScreenOpenShop(std::string_view shopName) override {
    return homeScreenOpenShop && homeScreenOpenShop(shopName);
  }
  bool HomeScreenOpenLeague() override { return homeScreenOpenLeague && homeScreenOpenLeague(); }
  bool HomeScreenOpenLeaderboard() override {
    return homeScreenOpenLeaderboard && homeScreenOpenLeaderboard();
  }
  bool HomeScreenRotationMode() override { return homeScreenRotationMode && homeScreenRotationMode(); }
  bool HomeScreenLevelSelector() override { return homeScreenLevelSelector && homeScreenLevelSelector(); }
  bool HomeScreenPlayWithFriends() override {
    return homeScreenPlayWithFriends && homeScreenPlayWithFriends();
  }
  void HomeScreenUpdateMemberData(platform::SceneObject& screen) override {
    if (homeScreenUpdateMemberData) homeScreenUpdateMemberData(screen);
  }
  bool NotificationCenterOpen() override { return notificationCenterOpen && notificationCenterOpen(); }
  void CloseNotificationCenter() override {
    if (closeNotificationCenter) closeNotificationCenter();
  }
  void HideNotification(const Items& item) override {
    if (hideNotification) hideNotification(item);
  }
  // The view is valid for the length of the call. A handler that records the game length copies it
  // first.
  bool FriendlyRoomSetGameType(std::string_view gameLength) override {
    return friendlyRoomSetGameType && friendlyRoomSetGameType(gameLength);
  }
};

// Mixes three styles: data updates go to handlers, voice and chat calls are recorded, and speech
// subscriptions are really kept so that a test can raise them. OpenUserProfile both records and
// calls a handler.
struct FakeSocial final : SocialLink {
  using Interface = SocialLink;
  std::function<void(const MemberBO&)> memberInfoUpdated;
  std::function<void(const std::optional<MemberBO>&)> memberInfoByIdReceived;
  std::function<void(const FriendCollectionBO&)> friendsListUpdated;
  std::function<void(const GeneralNotificationsBO&)> notificationListUpdated;
  std::function<void()> syncNotifications;
  std::function<void(const nlohmann::json&)> chatSocketMessageReceived;
  std::function<void(const nlohmann::json&)> friendsSocketMessageReceived;
  // Unset, GetFriendsStatus returns a null pointer, not an empty request. Code that waits on the
  // request needs a handler that returns one.
  std::function<std::shared_ptr<WebRequest<std::vector<FullFriendStatus>>>()> getFriendsStatus;
  using SpeechHandler = std::function<void(const std::string&, const std::string&, bool)>;
  // Recorded calls: the own mute flags, (screen name, mute), (volume, screen name), the opened
  // profiles' member ids, the refilled ones and the chat sign-outs.
  std::vector<bool> voiceMuteMyselfCalls;
  std::vector<std::pair<std::string, bool>> voiceLocalMuteOtherCalls;
  std::vector<std::pair<float, std::string>> voiceAdjustPlayerVolumeCalls;
  // The speech handlers added and not removed, by token.
  std::vector<std::pair<int, SpeechHandler>> speechHandlers;
  // Starts at 1 and goes up by one per subscription, so 0 is not handed out. Numbers are not
  // reused after a removal.
  int nextSpeechToken = 1;
  std::vector<int> openUserProfileCalls;
  std::vector<int> refillUserProfileCalls;
  int chatLogoutCalls = 0;
  // Gets the profile's onClose callback by value. The fake does not run it, so a test keeps it
  // here to play the closing of the profile.
  std::function<platform::SceneObject*(platform::SceneObject&, const MemberBO&, std::function<void()>)>
      openUserProfile;

  void MemberInfoUpdated(const MemberBO& member) override {
    if (memberInfoUpdated) memberInfoUpdated(member);
  }
  void MemberInfoByIdReceived(const std::optional<MemberBO>& member) override {
    if (memberInfoByIdReceived) memberInfoByIdReceived(member);
  }
  void FriendsListUpdated(const FriendCollectionBO& friends) override {
    if (friendsListUpdated) friendsListUpdated(friends);
  }
  void NotificationListUpdated(const GeneralNotificationsBO& notifications) override {
    if (notificationListUpdated) notificationListUpdated(notifications);
  }
  void SyncNotifications() override {
    if (syncNotifications) syncNotifications();
  }
  void ChatSocketMessageReceived(const nlohmann::json& message) override {
    if (chatSocketMessageReceived) chatSocketMessageReceived(message);
  }
  void FriendsSocketMessageReceived(const nlohmann::json& message) override {
    if (friendsSocketMessageReceived) friendsSocketMessageReceived(message);
  }
  std::shared_ptr<WebRequest<std::vector<FullFriendStatus>>> GetFriendsStatus() override {
    return getFriendsStatus ? getFriendsStatus() : nullptr;
  }
  void VoiceMuteMyself(bool mute) override { voiceMuteMyselfCalls.push_back(mute); }
  void VoiceLocalMuteOther(const std::string& screenName, bool mute) override {
    voiceLocalMuteOtherCalls.emplace_back(screenName, mute);
  }
  void VoiceAdjustPlayerVolume(float volume, const std::string& screenName) override {
    voiceAdjustPlayerVolumeCalls.emplace_back(volume, screenName);
  }
  int AddSpeechDetected(SpeechHandler handler) override {
    // Stores the handler under the current number before the next line raises it. The first
    // subscriber gets 1 and the second 2, and each can be removed by the number it was given.
    speechHandlers.emplace_back(nextSpeechToken, std::move(handler));
    return nextSpeechToken++;
  }
  void RemoveSpeechDetected(int token) override {
    // An unknown token, or one removed before, matches nothing and leaves the list alone. Because
    // tokens are not reused, a late second removal cannot take away a newer subscriber.
    std::erase_if(speechHandlers, [token](const auto& entry) { return entry.first == token; });
  }
  // Runs every speech handler added, as the voice service would.
  void RaiseSpeechDetected(const std::string& userName, const std::string& channel, bool speaking) {
    // Runs over a copy because a handler may add or remove subscriptions while it runs, which
    // would invalidate iterators into the live vector. A handler removed during the round still
    // gets this event, and one added during it waits for the next.
    const auto handlers = speechHandlers;
    for (const auto& entry : handlers) entry.second(userName, channel, speaking);
  }
  platform::SceneObject* OpenUserProfile(platform::SceneObject& root, const MemberBO& member,
                                         std::function<void()> onClose) override {
    // Recorded before the handler is asked, so the id is noted even when no handler is set and the
    // result is null.
    openUserProfileCalls.push_back(member.Id);
    return openUserProfile ? openUserProfile(root, member, std::move(onClose)) : nullptr;
  }
  // There is no handler to set here; the member's id is the one trace of the call. The panel
  // itself is not touched.
  void RefillUserProfile(platform::SceneObject& /*panel*/, const MemberBO& member) override {
    refillUserProfileCalls.push_back(member.Id);
  }
  void ChatLogout() override { ++chatLogoutCalls; }
};

// The weekly flag is real state that SetRankingWeekly writes and RankingWeekly reads. The other
// calls are recorded, and the badge name also has a handler.
struct FakeRanking final : RankingLink {
  using Interface = RankingLink;
  std::vector<int> getBadgeImageNameCalls;
  std::function<std::string(int)> getBadgeImageName;

  std::string GetBadgeImageName(int tier) override {
    // The tier is noted before the handler runs, so a test can check which tiers were asked for
    // without supplying names. In that case the caller gets an empty name.
    getBadgeImageNameCalls.push_back(tier);
    return getBadgeImageName ? getBadgeImageName(tier) : std::string();
  }
  // The mode as the real link keeps it: weekly until set.
  bool weekly = true;
  std::vector<std::string> rankEndTimes;
  int updateAllCalls = 0;
  void SetRankingWeekly(bool value) override { weekly = value; }
  bool RankingWeekly() override { return weekly; }
  void SetRankEndTime(std::string endTime) override { rankEndTimes.push_back(std::move(endTime)); }
  void UpdateAll() override { ++updateAllCalls; }
};

// Has a single handler, and a reward popup asked for without one leaves no trace. A test that
// checks for popups must set it.
struct FakeShop final : ShopLink {
  using Interface = ShopLink;
  std::function<void(RewardBO::RewardType, int, int, bool, const GameDataBO*, bool)> createRewardPopup;

  void CreateRewardPopup(RewardBO::RewardType type, int amount, int productId, bool levelUpWindow,
                         const GameDataBO* unlockedRoom, bool mayDouble) override {
    // The room pointer is passed on without a check, so a handler must allow for null before
    // reading the room.
    if (createRewardPopup) createRewardPopup(type, amount, productId, levelUpWindow, unlockedRoom, mayDouble);
  }
};

// Turns calls into text lines in one list, so a test can compare the order of different calls at
// once. The scene objects passed in are left out of the text, and a test cannot tell from it which
// object was meant.
struct FakeTableRoom final : TableRoomLink {
  using Interface = TableRoomLink;
  // The calls in order, by member name ("TutorialHide", "SetActiveChatPanel true true", ...).
  std::vector<std::string> calls;
  std::function<PlayerProfile*(platform::SceneObject&, int)> profileAt;
  std::vector<std::pair<platform::Vector3, platform::Vector3>> changePositionCalls;

  void PlayersStateAction(platform::SceneObject& /*players*/, bool forceUpdate) override {
    // The std::string around the first literal is needed, since two C strings cannot be added. A
    // forced update reads "PlayersStateAction true".
    calls.push_back(std::string("PlayersStateAction ") + (forceUpdate ? "true" : "false"));
  }
  PlayerProfile* ProfileAt(platform::SceneObject& players, int localSeat) override {
    // Seat 2 is noted as "ProfileAt 2". The line is added before the handler runs, so it comes
    // ahead of anything the handler itself records.
    calls.push_back("ProfileAt " + std::to_string(localSeat));
    return profileAt ? profileAt(players, localSeat) : nullptr;
  }
  void CheckVolumeStatus(platform::SceneObject& /*players*/) override {
    calls.emplace_back("CheckVolumeStatus");
  }
  void SetActiveChatPanel(platform::SceneObject& /*chat*/, bool activeValue,
                          bool needChangeRootChatPanel) override {
    // The first flag is activeValue and the second needChangeRootChatPanel: a call with true and
    // false gives "SetActiveChatPanel true false". The brackets matter because + binds tighter
    // than ?:.
    calls.push_back(std::string("SetActiveChatPanel ") + (activeValue ? "true" : "false") +
                    (needChangeRootChatPanel ? " true" : " false"));
  }
  void ResetChatCooldown(platform::SceneObject& /*chat*/) override {
    calls.emplace_back("ResetChatCooldown");
  }
  void EnableChatCooldown(platform::SceneObject& /*chat*/) override {
    calls.emplace_back("EnableChatCooldown");
  }
  void DisableChatAndEmoji(platform::SceneObject& /*chat*/) override {
    calls.emplace_back("DisableChatAndEmoji");
  }
  void DisableTaunt(platform::SceneObject& /*chat*/) override { calls.emplace_back("DisableTaunt"); }
  void TutorialHide() override { calls.emplace_back("TutorialHide"); }
  void TutorialMoveNextStep() override { calls.emplace_back("TutorialMoveNextStep"); }
  void TutorialChangePosition(const platform::Vector3& initial, const platform::Vector3& final) override {
    calls.emplace_back("TutorialChangePosition");
    // The text line carries no coordinates, so they go here. Both lists grow together: the second
    // "TutorialChangePosition" line belongs to changePositionCalls[1].
    changePositionCalls.emplace_back(initial, final);
  }
};

// Records calls as text and answers from plain fields that a test sets. Opening a popup does not
// change its visible flag, so a test that needs the popup to count as open sets the flag itself.
struct FakeModes final : ModesLink {
  using Interface = ModesLink;
  // The calls in order, by member name with their arguments ("OpenCurrencyRefill 1 500", ...).
  std::vector<std::string> calls;
  // Holds whole requests for checks that the short text in calls cannot serve. Entry n belongs to
  // the nth "OpenStore" line.
  std::vector<StoreRequest> storeRequests;
  // What OpenStore and OpenCurrencyRefill return; null unless a test sets them.
  std::function<platform::SceneObject*(platform::SceneObject&, const StoreRequest&)> openStore;
  // Shared by OpenCurrencyRefill and OpenCurrencyRefillWithEvents, which differ in the name they
  // record. A handler that must know which one was called looks at calls.back().
  std::function<platform::SceneObject*(Currency, int)> openCurrencyRefill;
  // The events of the last OpenCurrencyRefillWithEvents, for the test to raise.
  RefillEvents refillEvents;
  bool subscriptionPopupVisible = false;
  bool freeVIPPopupVisible = false;
  bool shouldOfferFreeVIP = false;
  bool dailyRewardsPopupVisible = false;
  // What TutorialHide runs; a hide that ends at once unless a test sets it.
  std::function<platform::Routine()> tutorialHide;

  platform::Routine TutorialHide() override {
    calls.emplace_back("TutorialHide");
    // A handler returns its own Routine, which lets a test hold the hide open for some frames and
    // check what the caller does meanwhile.
    return tutorialHide ? tutorialHide() : fake_detail::Nothing();
  }
  void TutorialMoveNextStep() override { calls.emplace_back("TutorialMoveNextStep"); }
  platform::SceneObject* OpenStore(platform::SceneObject& parent, StoreRequest request) override {
    // The page is written as its number, or "-" when the request names none. Page 3 with isShop
    // false and hideLayer true gives "OpenStore 3 page nolayer"; no page with isShop true gives
    // "OpenStore - shop".
    calls.push_back("OpenStore " + (request.page ? std::to_string(static_cast<int>(*request.page)) : "-") +
                    (request.isShop ? " shop" : " page") + (request.hideLayer ? " nolayer" : ""));
    storeRequests.push_back(request);
    // The handler gets a reference to the stored copy. A later OpenStore may make the vector grow
    // and move its entries, so a handler that keeps the request copies it.
    return openStore ? openStore(parent, storeRequests.back()) : nullptr;
  }
  platform::SceneObject* OpenCurrencyRefill(Currency currency, int amount) override {
    calls.push_back("OpenCurrencyRefill " + std::to_string(static_cast<int>(currency)) + " " +
                    std::to_string(amount));
    return openCurrencyRefill ? openCurrencyRefill(currency, amount) : nullptr;
  }
  platform::SceneObject* OpenCurrencyRefillWithEvents(Currency currency, int amount,
                                                      RefillEvents events) override {
    calls.push_back("OpenCurrencyRefillWithEvents " + std::to_string(static_cast<int>(currency)) + " " +
                    std::to_string(amount));
    // Replaces the events of an earlier refill, and does so before the handler runs, so the
    // handler can already raise the new ones through refillEvents.
    refillEvents = std::move(events);
    return openCurrencyRefill ? openCurrencyRefill(currency, amount) : nullptr;
  }
  void OpenSubscriptionPopup() override { calls.emplace_back("OpenSubscriptionPopup"); }
  bool SubscriptionPopupVisible() override { return subscriptionPopupVisible; }
  void OpenFreeVIPPopup() override { calls.emplace_back("OpenFreeVIPPopup"); }
  bool FreeVIPPopupVisible() override { return freeVIPPopupVisible; }
  bool ShouldOfferFreeVIP() override { return shouldOfferFreeVIP; }
  void ShowDailyRewardsPopup() override { calls.emplace_back("ShowDailyRewardsPopup"); }
  bool DailyRewardsPopupVisible() override { return dailyRewardsPopupVisible; }
  // The answer to ChestShouldShow, separate from chestOpens. With this true and chestOpens false,
  // a test plays a chest that was due but would not open.
  bool chestShouldShow = false;
  // Whether OpenChestReward opens; the last offer's finish action is kept for the test to run.
  bool chestOpens = true;
  std::function<void()> chestFinished;
  bool ChestShouldShow(AdsPlacement placement) override {
    calls.push_back("ChestShouldShow " + std::to_string(static_cast<int>(placement)));
    return chestShouldShow;
  }
  bool OpenChestReward(AdsPlacement placement, std::function<void()> onFinished) override {
    calls.push_back("OpenChestReward " + std::to_string(static_cast<int>(placement)));
    // Kept when the chest opens. A refused offer drops its own action and leaves the one from an
    // earlier offer in place, so chestFinished alone does not prove that the last offer opened.
    if (chestOpens) chestFinished = std::move(onFinished);
    return chestOpens;
  }
  // What the reward popups were asked to show; they open nothing unless a test gives an object.
  platform::SceneObject* rewardPopupObject = nullptr;
  platform::SceneObject* OpenLevelUpReward(int crystals, const GameDataBO* unlockedRoom) override {
    // The suffix shows whether a room was given, not which one: 50 crystals give
    // "OpenLevelUpReward 50" without a room and "OpenLevelUpReward 50 room" with one.
    calls.push_back("OpenLevelUpReward " + std::to_string(crystals) + (unlockedRoom ? " room" : ""));
    return rewardPopupObject;
  }
  platform::SceneObject* OpenMultipleRewardPopup(std::string_view titleTerm, long long coins,
                                                 long long crystals, int itemId, int itemAmount,
                                                 int vipDays) override {
    // The numbers follow the parameter order: title "T" with 1000 coins, 5 crystals, item 7 twice
    // and 3 VIP days gives "OpenMultipleRewardPopup T 1000 5 7 2 3". Zeros are written too, so the
    // count of fields stays the same.
    calls.push_back("OpenMultipleRewardPopup " + std::string(titleTerm) + " " + std::to_string(coins) + " " +
                    std::to_string(crystals) + " " + std::to_string(itemId) + " " +
                    std::to_string(itemAmount) + " " + std::to_string(vipDays));
    return rewardPopupObject;
  }
  void SheeshaPanelInit(platform::SceneObject& /*panel*/, const GameDataBO& /*room*/,
                        platform::SceneObject& /*card*/, int roomIndex) override {
    calls.push_back("SheeshaPanelInit " + std::to_string(roomIndex));
  }
  void SheeshaPanelUnEquip(platform::SceneObject& /*panel*/) override {
    calls.emplace_back("SheeshaPanelUnEquip");
  }
  void SheeshaPanelCreateLoading(platform::SceneObject& /*panel*/) override {
    calls.emplace_back("SheeshaPanelCreateLoading");
  }
  void SheeshaPanelClose(platform::SceneObject& /*panel*/) override {
    calls.emplace_back("SheeshaPanelClose");
  }
};

// The fake installed for the running test, installed now when there is none.
template <typename FakeType>
FakeType& Fake() {
  using Interface = typename FakeType::Interface;
  // The cast gives null both for an empty link and for an implementation of another type. In
  // either case a new FakeType is installed below, while a fake already there keeps its handlers
  // and records.
  if (auto* installed = dynamic_cast<FakeType*>(Link<Interface>::Get())) return *installed;
  auto fake = std::make_unique<FakeType>();
  // Taken before the move, because the unique_ptr is null afterwards. The object itself stays
  // where it is, so the reference holds for as long as the link keeps the fake.
  FakeType& kept = *fake;
  Link<Interface>::Install(std::move(fake));
  return kept;
}

// Takes the running test's implementation away again, as if the layer above were missing.
template <typename FakeType>
void RemoveFake() {
  // The link owned the fake, so references that Fake() gave earlier must not be used after this.
  // Call Fake() again to get a new one, with its handlers unset and its records empty.
  Link<typename FakeType::Interface>::Install(nullptr);
}

}  // namespace testing_support
