/*
 * Implements the link interfaces through which lower layers call managers, dialogs and screens
 * they do not include themselves. InstallLinks hands one object of each class to its Link slot;
 * from then on a call on an interface lands in the override here, which finds its target and
 * forwards. The classes hold no data of their own: state lives in the targets' statics and
 * instances, looked up anew on each call. A missing target is an ordinary case, answered with no
 * action, null, false, zero or an empty value. Callers therefore have to test what they get back.
 */
#include "app/Links.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "account/LoginScreen.h"
#include "account/SettingScreen.h"
#include "core/links/DialogsLink.h"
#include "core/links/Link.h"
#include "core/links/NetworkLink.h"
#include "core/links/RankingLink.h"
#include "core/links/ScreensLink.h"
#include "core/links/ServicesLink.h"
#include "core/links/SocialLink.h"
#include "core/protocol/Constants.h"
#include "core/records/SocialRecords.h"
#include "modes/ArenaScreen.h"
#include "modes/FriendlyScreen.h"
#include "modes/GameSelectionScreen.h"
#include "modes/PremiumScreen.h"
#include "modes/links/ModesLink.h"
#include "net/links/ShopLink.h"
#include "net/parse/ParseManager.h"
#include "net/rest/NetworkManager.h"
#include "net/rest/WebRequest.h"
#include "net/services/ServicesManager.h"
#include "net/socket/ClientManager.h"
#include "net/socket/CommParseManager.h"
#include "net/socket/ConnectionHealthStatistics.h"
#include "net/socket/ReconnectionManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "ranking/LeaderboardController.h"
#include "ranking/TieredRanking.h"
#include "services/AppEventsManager.h"
#include "services/GAManager.h"
#include "services/LogglyLogging.h"
#include "services/RemoteConfigurationManager.h"
#include "services/store/IAPStoreFactory.h"
#include "shop/ChestRewardDialogue.h"
#include "shop/CurrencyRefill.h"
#include "shop/DailyRewards.h"
#include "shop/RewardPopup.h"
#include "shop/SheeshaPanel.h"
#include "shop/ShopScreen.h"
#include "shop/VipOffers.h"
#include "social/ChatChannelManager.h"
#include "social/ChatManager.h"
#include "social/FriendsManager.h"
#include "social/NotificationCenter.h"
#include "social/NotificationEventManager.h"
#include "social/NotificationManager.h"
#include "social/UserProfileDialogue.h"
#include "social/VoiceChatManager.h"
#include "table/links/TableRoomLink.h"
#include "table_room/ChatController.h"
#include "table_room/InGameSettingsScreen.h"
#include "table_room/PlayerProfileUI.h"
#include "table_room/TutorialManager.h"
#include "ui/dialogs/ABTest.h"
#include "ui/dialogs/BasePopup.h"
#include "ui/dialogs/GenericDialogueBox.h"
#include "ui/dialogs/HowToPlayPopup.h"
#include "ui/dialogs/VideoPlayer.h"

namespace app {

namespace {

// Static functions are called directly, while the login and app-open events need a live
// AppEventsManager and are dropped without one.
class Services final : public ServicesLink {
 public:
  void DesignEvent(std::string_view name) override { GAManager::DesignEvent(name); }
  void ErrorEvent(platform::ErrorSeverity severity, std::string_view message) override {
    GAManager::ErrorEvent(severity, message);
  }
  // Exposes the manager only as a plain Component, so the caller needs no knowledge of its type.
  // The result is null when there is no instance.
  platform::Component* AppEventsHost() override { return AppEventsManager::Instance(); }
  std::string ConvertRoomTypeToRoomName(std::string_view roomType) override {
    return AppEventsManager::ConvertRoomTypeToRoomName(roomType);
  }
  void SendLogin(std::string_view accountType, std::string_view memberId) override {
    if (AppEventsManager* events = AppEventsManager::Instance()) events->SendLogin(accountType, memberId);
  }
  void SendAppOpen() override {
    if (AppEventsManager* events = AppEventsManager::Instance()) events->SendAppOpen();
  }
  // Reads the flag at the time of the call, so a caller that gets false can ask again later.
  bool RemoteConfigInitialized() override { return RemoteConfigurationManager::isInitialized; }
  void CheckConsentPopup() override {
    // The popup config is a pointer that may still be unset, so it is tested before use. Whether
    // the dialog then appears is decided by the config itself.
    if (RemoteConfigurationManager::GDPR_POPUP_CONFIG)
      RemoteConfigurationManager::GDPR_POPUP_CONFIG->CheckIfCanShowDialog();
  }
  std::string BulkLog(std::string_view text) override { return LogglyLogging::BulkLog(text); }
  platform::Routine BulkLogCoroutine(std::string text) override {
    return LogglyLogging::BulkLogCoroutine(std::move(text));
  }
  std::string AzureLogLink() override { return LogglyLogging::AzureLogLink; }
  // Turns the logger's out parameter into a return value. The local starts empty, so an empty
  // result tells the caller that no address was written.
  std::string SendText(std::string_view text) override {
    std::string address;
    LogglyLogging::SendText(text, address);
    return address;
  }
  // Works like SendText, but takes the image by value and moves it on, so a caller that moves its
  // buffer in avoids a copy of the bytes.
  std::string SendImage(std::vector<std::uint8_t> png) override {
    std::string address;
    LogglyLogging::SendImage(std::move(png), address);
    return address;
  }
};

// Forwards to the request, parsing and socket code. Some targets are statics that can be used at
// once; the socket, statistics and services objects are looked up first and may be absent.
class Network final : public NetworkLink {
 public:
  // Returns the routine without starting it; the caller has to run it. The address and body are
  // moved in because the caller's strings may be gone by the time the routine resumes.
  platform::Routine Request(Endpoint endpoint, std::string url, std::string body) override {
    return NetworkManager::Send(endpoint, std::move(url), std::move(body));
  }
  void ParseResponse(const std::string& reply, ParserType kind) override {
    ParseManager::ParseResponse(reply, kind);
  }
  // The token returned is what RemoveMemberUpdated takes to detach the handler. Whoever subscribes
  // must keep it and detach before anything the handler captured goes away.
  platform::EventToken AddMemberUpdated(std::function<void(const MemberBO&)> handler) override {
    return ParseManager::OnMemberUpdated.Add(std::move(handler));
  }
  void RemoveMemberUpdated(platform::EventToken token) override {
    ParseManager::OnMemberUpdated.Remove(token);
  }
  // The order matters: the reconnection listener is silenced first, then the connection is ended,
  // and last the parser's buffer is emptied. Ending the connection first would let the listener
  // hear the disconnect. When there is no client the function stops after the first step.
  void SignOutGameSocket() override {
    // Sign-out's own disconnect must start no reconnection.
    if (auto* reconnection = platform::Scene::FindObjectOfType<ReconnectionManager>())
      reconnection->StopListeningDisconnect();
    // The shared pointer value is loaded once, so the null test and the calls after it work on the
    // same client.
    ClientManager* client = ClientManager::instance.load();
    if (!client) return;
    client->EndConnection("Signing out");
    if (CommParseManager* parser = client->commParseManager.get()) parser->ClearBuffer();
  }
  // An empty string stands for the lack of a statistics object, so the text can be added to a
  // report without a null test.
  std::string PingData() override {
    const ConnectionHealthStatistics* statistics = ConnectionHealthStatistics::Instance();
    return statistics ? statistics->GetPingDataAsString() : std::string();
  }
  void SignOutServices() override {
    ServicesManager* services = ServicesManager::Instance();
    if (!services) return;
    // The socket's shut-down empties the token in memory; storing it then empties "ServiceToken".
    services->ShutdownSocket(true);
    services->ClearToken();
  }
  void ClearPromoDeals() override { ParseManager::ClearPromoDeals(); }
  // False covers two cases: no promo data has been set, or the data holds no deal for this package
  // id. The first test also guards the Find call against a null pointer.
  bool HasPromoDeal(std::string_view storePackageId) override {
    return ParseManager::PROMO_DATA && ParseManager::PROMO_DATA->Find(storePackageId) != nullptr;
  }
  // The registry is reset before the check, so the check starts from the reset state and not from
  // what an earlier showing left behind.
  void ShowPromoDeals() override {
    ParseManager::ResetPromoRegistry();
    ParseManager::CheckNextPromo();
  }
  // HostAddress gives access to the stored address itself, so the assignment changes what later
  // readers of HostAddress get. It opens no connection here.
  void SetGameHost(std::string host) override { ClientManager::HostAddress() = std::move(host); }
};

// Builds dialogs and popups and hands them out as plain scene objects, which keeps the dialog
// types out of the callers. An opener's null result means that nothing was opened and that the
// callbacks passed in will not be called. The object returned can later be given back to a method
// here, such as CloseDialog, which finds the component on it again.
class Dialogs final : public DialogsLink {
 public:
  void ApplyABTestRemoteValues(platform::RemoteConfig& config) override { ABTest::ApplyRemoteValues(config); }
  platform::SceneObject* ShowExitDialog(std::function<void()> onOk) override {
    GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
    if (!box) return nullptr;
    // The dialog's own root takes the name; its parent is the shared "DialogueUI" root, which
    // every later look-up by name still needs.
    box->object().SetName("DialogueBox");
    box->DialogueShow(platform::Localization::Get("INFO"), platform::Localization::Get("EXIT_GAME"),
                      {GenericDialogueBox::ButtonType::OK, GenericDialogueBox::ButtonType::CANCEL});
    // The callback is moved into the handler so that it outlives this call. It may be empty, hence
    // the test at the click. Cancel gets no handler here, so a caller learns only of OK.
    box->OKClickEvent.Add([onOk = std::move(onOk)](GenericDialogueBox&) {
      if (onOk) onOk();
    });
    return &box->object();
  }
  void PlayIntroVideo(platform::SceneObject& host, std::string_view clip, std::function<void()> onStart,
                      std::function<void()> onComplete) override {
    // Each call adds a new player component to the host. The trailing arguments are where this
    // call and PlayTutorialVideo differ: true, true, 5 and an empty prefix here, against false,
    // false, 2 and the caller's prefix there.
    host.AddComponent<VideoPlayer>().PlayVideo(clip, std::move(onStart), std::move(onComplete), true, true, 5,
                                               "");
  }
  void PlayTutorialVideo(platform::SceneObject& host, std::string_view clip, std::string_view prefix,
                         std::function<void()> onStart, std::function<void()> onComplete) override {
    host.AddComponent<VideoPlayer>().PlayVideo(clip, std::move(onStart), std::move(onComplete), false, false,
                                               2, prefix);
  }
  // Takes localization keys and leaves the look-up to ShowLocalized. Text that is already in its
  // final form belongs in ShowMessageDialog, which passes its strings on as they are.
  void ShowInfoDialog(std::string_view titleKey, std::string_view messageKey) override {
    GenericDialogueBox::ShowLocalized(titleKey, messageKey, {GenericDialogueBox::ButtonType::OK});
  }
  void ShowMessageDialog(std::string title, std::string message) override {
    GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
    if (!box) return;
    box->DialogueShow(title, message, {GenericDialogueBox::ButtonType::OK});
  }
  // The caller names the layout and describes both buttons. The popup comes back as its scene
  // object, or null if it could not be opened.
  platform::SceneObject* OpenBasePopup(std::string_view layout, std::string url, PopupButton btn1,
                                       PopupButton btn2) override {
    BasePopup* popup = BasePopup::Open(layout, std::move(url), btn1, btn2);
    return popup ? &popup->object() : nullptr;
  }
  // A popup that lacks the HowToPlayPopup component is left as it is, so the caller need not know
  // which layout it opened.
  void ChangeHowToPlayButtonType(platform::SceneObject& popup, int btn1Type, int btn2Type) override {
    if (auto* howToPlay = popup.GetComponent<HowToPlayPopup>())
      howToPlay->ChangeButtonType(btn1Type, btn2Type);
  }
  // Offers Retry and Contact in place of OK and Cancel, each with its own optional callback. The
  // handlers are attached after DialogueShow but before the function returns, so the caller
  // receives a box that is already wired.
  platform::SceneObject* ShowMaintenanceDialog(std::string title, std::string message,
                                               std::function<void()> onRetry,
                                               std::function<void()> onContact) override {
    GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
    if (!box) return nullptr;
    box->DialogueShow(title, message,
                      {GenericDialogueBox::ButtonType::RETRY, GenericDialogueBox::ButtonType::CONTACT});
    box->RetryClickEvent.Add([onRetry = std::move(onRetry)](GenericDialogueBox&) {
      if (onRetry) onRetry();
    });
    box->ContactUsClickEvent.Add([onContact = std::move(onContact)](GenericDialogueBox&) {
      if (onContact) onContact();
    });
    box->HideClose();
    return &box->object();
  }
  // The same opening path as OpenBasePopup, but with a fixed layout and an extra display string
  // for the popup.
  platform::SceneObject* OpenOptinPopup(std::string url, PopupButton btn1, PopupButton btn2,
                                        std::string display) override {
    BasePopup* popup = BasePopup::Open("MenusPrefab/OptinPopup", std::move(url), btn1, btn2, display);
    return popup ? &popup->object() : nullptr;
  }
  // Acts only on an object that carries a GenericDialogueBox. Anything else, such as a popup
  // without that component, stays open. The box does its own tear-down, so the caller should treat
  // its pointer as used up afterwards.
  void CloseDialog(platform::SceneObject& dialog) override {
    if (auto* box = dialog.GetComponent<GenericDialogueBox>()) box->DestroyDialogue();
  }
};

// The home screen the openers act on: the one in the layout tagged "GameSelectionScreen" (on its
// panel).
GameSelectionScreen* TaggedHomeScreen() {
  // The tag sits on an object above or at the screen component, so the search goes down from
  // there. Passing true includes inactive objects, so a hidden home screen is found as well.
  platform::SceneObject* tagged = platform::Scene::FindWithTag("GameSelectionScreen");
  return tagged ? tagged->GetComponentInChildren<GameSelectionScreen>(true) : nullptr;
}

// Reaches screens in different ways: by class-level Find, by a static instance, by tag, or below
// an object the caller passes. The HomeScreen openers use the tag and return whether a home screen
// was found, so a caller can fall back when there is none.
class Screens final : public ScreensLink {
 public:
  bool VoiceChatEnabled() override { return FriendlyScreen::VOICE_CHAT_ENABLED; }
  void SetVoiceChatEnabled(bool enabled) override { FriendlyScreen::VOICE_CHAT_ENABLED = enabled; }
  bool DestroyFriendlyScreen() override {
    platform::SceneObject* room = platform::Scene::Find(FriendlyScreen::kLayoutObject);
    if (room) platform::Destroy(room);
    // Only the pointer's value is compared after Destroy; the object itself is not touched again.
    // True therefore means that a room was found and its destruction requested.
    return room != nullptr;
  }
  platform::Routine TutorialStart() override { return TutorialManager::XStart(); }
  void LoginScreenStartAnimation() override {
    if (LoginScreen* screen = LoginScreen::Find()) screen->StartAnimation();
  }
  // A class-level flag, so it can be set before a home screen exists and is there for it to read
  // later.
  void SetHomeScreenConnect(bool connect) override { GameSelectionScreen::shouldHandleConnection = connect; }
  void UpdateArenaScreen() override {
    // The update is a routine and goes on after this call returns. The screen's data must not be
    // expected to be fresh on the next line of the caller.
    if (ArenaScreen* arena = ArenaScreen::Find()) arena->StartRoutine(arena->UpdateData());
  }
  void ReinitPremiumScreen() override {
    if (PremiumScreen* screen = PremiumScreen::Find()) screen->Reinit();
  }
  void EnableArenaDescription(bool enable) override {
    if (ArenaScreen* arena = ArenaScreen::Find()) arena->EnableDescription(enable);
  }
  platform::SceneObject* InGameSettingsScreenGo() override { return InGameSettingsScreen::InstanceGo.get(); }
  platform::SceneObject* SettingScreenGo() override { return SettingScreen::InstanceGo.get(); }
  // Null has two causes: there is no home screen instance, or its button reference is empty. This
  // goes by the static instance and not by the tag the openers use.
  platform::Button* PromoDealButton() override {
    return GameSelectionScreen::INSTANCE ? GameSelectionScreen::INSTANCE->PromoDealBtn.get() : nullptr;
  }
  // The result tells whether a home screen was there to receive the request, not whether the shop
  // opened. The openers below follow the same rule.
  bool HomeScreenOpenShop(std::string_view shopName) override {
    GameSelectionScreen* home = TaggedHomeScreen();
    if (home) home->OpenShopScreen(shopName);
    return home != nullptr;
  }
  bool HomeScreenOpenLeague() override {
    GameSelectionScreen* home = TaggedHomeScreen();
    if (home) home->OpenLeagueScreen();
    return home != nullptr;
  }
  bool HomeScreenOpenLeaderboard() override {
    GameSelectionScreen* home = TaggedHomeScreen();
    if (home) home->OpenLeaderboardScreen();
    return home != nullptr;
  }
  bool HomeScreenRotationMode() override {
    GameSelectionScreen* home = TaggedHomeScreen();
    if (home) home->RotationModeBtnClicked();
    return home != nullptr;
  }
  bool HomeScreenLevelSelector() override {
    GameSelectionScreen* home = TaggedHomeScreen();
    if (home) home->LevelSelectorClicked();
    return home != nullptr;
  }
  bool HomeScreenPlayWithFriends() override {
    GameSelectionScreen* home = TaggedHomeScreen();
    if (home) home->PlayWithFriendsClicked();
    return home != nullptr;
  }
  // Searches below the screen passed in, not by tag, so the caller decides which copy is
  // refreshed. Inactive children count, so a hidden home screen is updated too.
  void HomeScreenUpdateMemberData(platform::SceneObject& screen) override {
    if (auto* home = screen.GetComponentInChildren<GameSelectionScreen>(true)) home->DoUpdateMemberData();
  }
  bool NotificationCenterOpen() override { return NotificationCenter::Instance != nullptr; }
  // Destroys the whole object that carries the component, not the component alone. With no center
  // open the call does nothing.
  void CloseNotificationCenter() override {
    if (NotificationCenter::Instance) platform::Destroy(&NotificationCenter::Instance->object());
  }
  void HideNotification(const Items& item) override { NotificationCenter::hideNotificaiton(item); }
  // False means that no friendly room instance exists and the choice was not applied, so the
  // caller has to keep it or act on it otherwise.
  bool FriendlyRoomSetGameType(std::string_view gameLength) override {
    if (!FriendlyScreen::INSTANCE) return false;
    FriendlyScreen::INSTANCE->OnSetGameType(std::string(gameLength));
    return true;
  }
};

// Passes social news on to its managers. Notices about members, friends and notifications go to
// one hub, chat and friends messages to their own managers. A notice that finds no manager is
// dropped, not stored.
class Social final : public SocialLink {
 public:
  void MemberInfoUpdated(const MemberBO& member) override {
    if (auto* hub = NotificationEventManager::Instance()) hub->MemberInfoUpdated(member);
  }
  // An empty optional is forwarded as well, so listeners behind the hub must handle an answer that
  // holds no member.
  void MemberInfoByIdReceived(const std::optional<MemberBO>& member) override {
    if (auto* hub = NotificationEventManager::Instance()) hub->MemberInfoByIdReceived(member);
  }
  void FriendsListUpdated(const FriendCollectionBO& friends) override {
    if (auto* hub = NotificationEventManager::Instance()) hub->FriendsListUpdated(friends);
  }
  void NotificationListUpdated(const GeneralNotificationsBO& notifications) override {
    if (auto* hub = NotificationEventManager::Instance()) hub->NotificationListUpdated(notifications);
  }
  void SyncNotifications() override {
    if (NotificationManager* notifications = NotificationManager::Instance())
      notifications->SyncNotifications();
  }
  void ChatSocketMessageReceived(const nlohmann::json& message) override {
    if (ChatManager* chat = ChatManager::Instance()) chat->SocketMessageReceived(message);
  }
  void FriendsSocketMessageReceived(const nlohmann::json& message) override {
    if (FriendsManager* friends = FriendsManager::Instance()) friends->SocketMessageReceived(message);
  }
  // Returns null without a friends manager, so the caller must test the pointer before it waits on
  // the request.
  std::shared_ptr<WebRequest<std::vector<FullFriendStatus>>> GetFriendsStatus() override {
    FriendsManager* friends = FriendsManager::Instance();
    return friends ? friends->GetFriendsStatus() : nullptr;
  }
  void VoiceMuteMyself(bool mute) override {
    if (VoiceChatManager* voice = VoiceChatManager::Instance()) voice->MuteMyself(mute);
  }
  void VoiceLocalMuteOther(const std::string& screenName, bool mute) override {
    if (VoiceChatManager* voice = VoiceChatManager::Instance()) voice->LocalMuteOther(screenName, mute);
  }
  void VoiceAdjustPlayerVolume(float volume, const std::string& screenName) override {
    if (VoiceChatManager* voice = VoiceChatManager::Instance()) voice->AdjustPlayerVolume(volume, screenName);
  }
  // The event token is narrowed to an int, with 0 standing for "not subscribed" when there is no
  // voice manager. The caller can store either result and pass it to RemoveSpeechDetected
  // unchanged.
  int AddSpeechDetected(std::function<void(const std::string&, const std::string&, bool)> handler) override {
    VoiceChatManager* voice = VoiceChatManager::Instance();
    return voice ? static_cast<int>(voice->OnSpeechDetectedEvent.Add(std::move(handler))) : 0;
  }
  void RemoveSpeechDetected(int token) override {
    // Stops at the 0 that AddSpeechDetected returns without a voice manager, and at negative
    // values, before they are cast to a token. A positive value such as 3 goes on to the event.
    if (token <= 0) return;
    if (VoiceChatManager* voice = VoiceChatManager::Instance())
      voice->OnSpeechDetectedEvent.Remove(static_cast<platform::EventToken>(token));
  }
  // The close callback is handed over to the dialogue. The object returned is the panel that
  // RefillUserProfile accepts later to show other member data without opening a second dialogue.
  platform::SceneObject* OpenUserProfile(platform::SceneObject& root, const MemberBO& member,
                                         std::function<void()> onClose) override {
    UserProfileDialogue* dialogue = UserProfileDialogue::Open(root, member, std::move(onClose));
    return dialogue ? &dialogue->object() : nullptr;
  }
  void RefillUserProfile(platform::SceneObject& panel, const MemberBO& member) override {
    if (auto* dialogue = panel.GetComponent<UserProfileDialogue>()) dialogue->SetProfileData(member);
  }
  void ChatLogout() override { ChatChannelManager::Logout(); }
};

// Mixes class-level state with one live object: mode and end time are statics that can be set
// before a leaderboard exists, while UpdateAll needs the controller. Setting a static here does
// not refresh anything by itself.
class Ranking final : public RankingLink {
 public:
  std::string GetBadgeImageName(int tier) override { return TieredRanking::GetBadgeImageName(tier); }
  void SetRankingWeekly(bool weekly) override {
    // The interface knows only a bool: true becomes WEEKLY and false becomes DAILY. RankingWeekly
    // turns the mode back, so the two must stay in step if a further mode is added.
    TieredRanking::RANKING_MODE =
        weekly ? TieredRanking::RankingMode::WEEKLY : TieredRanking::RankingMode::DAILY;
  }
  bool RankingWeekly() override { return TieredRanking::RANKING_MODE == TieredRanking::RankingMode::WEEKLY; }
  void SetRankEndTime(std::string endTime) override {
    LeaderboardController::RANK_END_TIME = std::move(endTime);
  }
  void UpdateAll() override {
    if (LeaderboardController* controller = LeaderboardController::Instance()) controller->UpdateAll();
  }
};

class Shop final : public ShopLink {
 public:
  void CreateRewardPopup(RewardBO::RewardType type, int amount, int productId, bool levelUpWindow,
                         const GameDataBO* unlockedRoom, bool mayDouble) override {
    // The popup's pointer is not passed on; a caller that needs the object gets one from
    // OpenLevelUpReward or OpenMultipleRewardPopup in Modes.
    RewardPopup::CreatePopup(type, amount, productId, levelUpWindow, unlockedRoom, mayDouble);
  }
};

// The table passes its own scene objects, and each player or chat method finds the component it
// needs on them. An object without that component makes the call a no-op. The tutorial methods
// take no such object and go through the manager's instance.
class TableRoom final : public TableRoomLink {
 public:
  void PlayersStateAction(platform::SceneObject& players, bool forceUpdate) override {
    if (auto* avatars = players.GetComponent<PlayerProfileUI>()) avatars->PlayersStateAction(forceUpdate);
  }
  // Null may mean that the object has no avatar component, or come from GetProfileAt itself, so
  // the caller must test it for each seat.
  PlayerProfile* ProfileAt(platform::SceneObject& players, int localSeat) override {
    auto* avatars = players.GetComponent<PlayerProfileUI>();
    return avatars ? avatars->GetProfileAt(localSeat) : nullptr;
  }
  void CheckVolumeStatus(platform::SceneObject& players) override {
    if (auto* avatars = players.GetComponent<PlayerProfileUI>()) avatars->CheckVolumeStatus();
  }
  void SetActiveChatPanel(platform::SceneObject& chat, bool activeValue,
                          bool needChangeRootChatPanel) override {
    if (ChatController* controller = Chat(chat))
      controller->SetActiveChatPanel(activeValue, needChangeRootChatPanel);
  }
  void ResetChatCooldown(platform::SceneObject& chat) override {
    if (ChatController* controller = Chat(chat)) controller->ResetCooldown();
  }
  void EnableChatCooldown(platform::SceneObject& chat) override {
    if (ChatController* controller = Chat(chat)) controller->EnableCooldown();
  }
  void DisableChatAndEmoji(platform::SceneObject& chat) override {
    if (ChatController* controller = Chat(chat)) controller->DisableChatAndEmoji();
  }
  void DisableTaunt(platform::SceneObject& chat) override {
    if (ChatController* controller = Chat(chat)) controller->DisableTaunt();
  }
  void TutorialHide() override {
    // Hide returns a routine, which is started on the tutorial manager itself, so the caller does
    // not wait for it. Modes::TutorialHide hands the same routine back instead.
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->StartRoutine(tutorial->Hide());
  }
  void TutorialMoveNextStep() override {
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->MoveNextStep();
  }
  void TutorialChangePosition(const platform::Vector3& initial, const platform::Vector3& final) override {
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->ChangePosition(initial, final);
  }

 private:
  // The controller on the chat object or below it (a hidden panel included).
  static ChatController* Chat(platform::SceneObject& chat) {
    // The object itself is tried first, then its children, so a controller placed directly on the
    // object wins over one below it.
    if (auto* controller = chat.GetComponent<ChatController>()) return controller;
    return chat.GetComponentInChildren<ChatController>(true);
  }
};

// A routine that finishes without doing anything. It lets a method that must return a routine give
// the caller something valid to wait on when there is no work.
platform::Routine EndsAtOnce() {
  co_return;
}

// Serves the mode screens: tutorial steps, the store, refill and reward popups, and the booster
// panel. Callbacks are hooked onto a popup's events right after it has been created, and only when
// they are not empty.
class Modes final : public ModesLink {
 public:
  // Returns the routine for the caller to run and wait on. Without a tutorial manager it is one
  // that ends at once, so the caller needs no special case.
  platform::Routine TutorialHide() override {
    TutorialManager* tutorial = TutorialManager::Instance();
    return tutorial ? tutorial->Hide() : EndsAtOnce();
  }
  void TutorialMoveNextStep() override {
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->MoveNextStep();
  }
  platform::SceneObject* OpenStore(platform::SceneObject& parent, StoreRequest request) override {
    std::optional<ShopScreen::ButtonActive> page;
    // The two page enums are separate types joined only by their numbers: value 2 of the request
    // becomes value 2 of ButtonActive. Their enumerators must keep equal values, or another page
    // opens. Without a page in the request the optional stays empty and ShopScreen::Open makes the
    // choice.
    if (request.page) page = static_cast<ShopScreen::ButtonActive>(static_cast<int>(*request.page));
    ShopScreen* store = ShopScreen::Open(parent, page, request.isShop, request.hideLayer);
    if (!store) return nullptr;
    // Attached only once the store exists; if opening failed, the function has already returned
    // null and the callback is never called.
    if (request.onClosing) store->OnClosingShop.Add(std::move(request.onClosing));
    return &store->object();
  }
  platform::SceneObject* OpenCurrencyRefill(Currency currency, int amount) override {
    CurrencyRefill* refill = CurrencyRefill::CreateDialogue();
    if (!refill) return nullptr;
    // Converted by number as in OpenStore, so both Currency enums have to list their values in the
    // same order.
    refill->SetDialogue(static_cast<CurrencyRefill::Currency>(static_cast<int>(currency)), amount);
    return &refill->object();
  }
  platform::SceneObject* OpenCurrencyRefillWithEvents(Currency currency, int amount,
                                                      RefillEvents events) override {
    platform::SceneObject* opened = OpenCurrencyRefill(currency, amount);
    // OpenCurrencyRefill returns only a scene object, so the component is fetched from it again to
    // reach its events.
    CurrencyRefill* refill = opened ? opened->GetComponent<CurrencyRefill>() : nullptr;
    if (!refill) return opened;
    if (events.onQuit) refill->OnQuitClicked.Add(std::move(events.onQuit));
    if (events.onPurchase) refill->OnPurchaseSuccessful.Add(std::move(events.onPurchase));
    // The two callbacks share one handler because they depend on each other in time: the store's
    // close can be heard only once a store is open. The handler is added if either is set, and
    // each is tested again inside.
    if (events.onMoreOptions || events.onStoreClosed)
      refill->OnMoreOptionClicked.Add([more = std::move(events.onMoreOptions),
                                       closed = std::move(events.onStoreClosed)] {
        // Runs before the store is looked up, so a store that this callback opens can be found
        // below.
        if (more) more();
        if (!closed) return;
        // The store is found by its tag at the time of the click, since none need exist while the
        // refill is being set up.
        platform::SceneObject* found = platform::Scene::FindWithTag("ShopScreen");
        ShopScreen* store = found ? found->GetComponent<ShopScreen>() : nullptr;
        if (!store) {
          platform::Console::Warning("[ModesLink] the refill's store is not open; its close is not heard");
          return;
        }
        // Adds a copy and keeps the captured callback, so a later click can attach it to a newly
        // opened store.
        store->OnClosingShop.Add(closed);
      });
    return opened;
  }
  void OpenSubscriptionPopup() override { SubscriptionPopup::CreatePopup(); }
  bool SubscriptionPopupVisible() override { return SubscriptionPopup::IsPopupVisible(); }
  void OpenFreeVIPPopup() override { FreeVIPPopup::CreatePopup(); }
  bool FreeVIPPopupVisible() override { return FreeVIPPopup::IsPopupVisible(); }
  bool ShouldOfferFreeVIP() override { return FreeVIPTracker::ShouldOfferVIP(); }
  // Shows a popup that already exists by making it active; it creates none. Both the instance and
  // its popup reference have to be set.
  void ShowDailyRewardsPopup() override {
    if (DailyRewards::Instance && DailyRewards::Instance->popup)
      DailyRewards::Instance->popup->SetActive(true);
  }
  bool DailyRewardsPopupVisible() override { return DailyRewards::IsPopupVisible(); }
  bool ChestShouldShow(AdsPlacement placement) override { return ChestRewardDialogue::ShouldShow(placement); }
  // True means that the chest was opened, not that it has finished; the end is reported through
  // onFinished. On false the callback is dropped, so the caller must carry on by itself.
  bool OpenChestReward(AdsPlacement placement, std::function<void()> onFinished) override {
    ChestRewardDialogue* chest = ChestRewardDialogue::CreateDialogue(placement);
    if (!chest) return false;
    if (onFinished) chest->OnFinished.Add(std::move(onFinished));
    return true;
  }
  // Fixes the arguments a level-up needs: crystals as the type, 0 as the product id, the level-up
  // window on and doubling off. The pointer to the room is passed through and may be null.
  platform::SceneObject* OpenLevelUpReward(int crystals, const GameDataBO* unlockedRoom) override {
    RewardPopup* popup =
        RewardPopup::CreatePopup(RewardBO::RewardType::Crystals, crystals, 0, true, unlockedRoom, false);
    return popup ? &popup->object() : nullptr;
  }
  platform::SceneObject* OpenMultipleRewardPopup(std::string_view titleTerm, long long coins,
                                                 long long crystals, int itemId, int itemAmount,
                                                 int vipDays) override {
    RewardPopup* popup =
        RewardPopup::CreateMultiplePopup(titleTerm, coins, crystals, itemId, itemAmount, vipDays);
    return popup ? &popup->object() : nullptr;
  }
  void SheeshaPanelInit(platform::SceneObject& panel, const GameDataBO& room, platform::SceneObject& card,
                        int roomIndex) override {
    SheeshaPanel* booster = Panel(panel);
    // The carousel's object holds only the place of the panel: the panel is built in it on the
    // first opening.
    if (!booster) booster = SheeshaPanel::Build(panel);
    if (!booster) return;
    // The room data and the card are set before Init, so that Init finds them in place. On a panel
    // that is being reused this also replaces the previous room's values.
    booster->gameData = room;
    booster->CurrentRoom = platform::Ref<platform::SceneObject>(&card);
    booster->Init(roomIndex);
  }
  // Uses only a panel that is already there. Building one is left to SheeshaPanelInit, so a call
  // before the first opening does nothing.
  void SheeshaPanelUnEquip(platform::SceneObject& panel) override {
    if (SheeshaPanel* booster = Panel(panel)) booster->OnUnEquipSheeshaClicked();
  }
  void SheeshaPanelCreateLoading(platform::SceneObject& panel) override {
    SheeshaPanel* booster = Panel(panel);
    // The panel's own flag decides whether a loading view may be created; the caller can ask
    // without knowing that state.
    if (booster && booster->canShowLoading) booster->CreateLoading();
  }
  void SheeshaPanelClose(platform::SceneObject& panel) override {
    if (SheeshaPanel* booster = Panel(panel)) booster->OnCloseClicked();
  }

 private:
  // Looks on the object first and then below it, inactive children included, so a closed panel is
  // found and reused. Null tells SheeshaPanelInit to build one.
  static SheeshaPanel* Panel(platform::SceneObject& panel) {
    if (auto* booster = panel.GetComponent<SheeshaPanel>()) return booster;
    return panel.GetComponentInChildren<SheeshaPanel>(true);
  }
};

}  // namespace

// Each implementation is handed over as a unique_ptr, so its Link slot owns it from then on. Run
// this before code that calls through the links. The constructors look up no managers or screens,
// so none of those has to exist yet.
void InstallLinks() {
  Link<ServicesLink>::Install(std::make_unique<Services>());
  Link<NetworkLink>::Install(std::make_unique<Network>());
  Link<DialogsLink>::Install(std::make_unique<Dialogs>());
  Link<ScreensLink>::Install(std::make_unique<Screens>());
  Link<SocialLink>::Install(std::make_unique<Social>());
  Link<RankingLink>::Install(std::make_unique<Ranking>());
  Link<ShopLink>::Install(std::make_unique<Shop>());
  Link<TableRoomLink>::Install(std::make_unique<TableRoom>());
  Link<ModesLink>::Install(std::make_unique<Modes>());
  IAPStoreFactory::Create();
}

}  // namespace app
