/*
 * Gives the lower layers their way up: static function slots of CoreLinks, SocketLinks,
 * GameDataRequests and ParseLinks are filled with lambdas that forward to managers and screens.
 * Instances, screens and remote values are looked up inside the lambdas, at the moment of a call
 * and not while installing. The slots can therefore be filled before those targets exist. Where a
 * looked-up target is missing, the call does nothing or returns an empty result.
 */
#include "app/CoreLinksSetup.h"

#include <string>

#include "account/LoginScreen.h"
#include "core/CoreLinks.h"
#include "core/protocol/Constants.h"
#include "modes/ArenaScreen.h"
#include "modes/FriendlyScreen.h"
#include "modes/GameSelectionScreen.h"
#include "net/parse/ParseLinks.h"
#include "net/parse/ParseManager.h"
#include "net/rest/NetworkManager.h"
#include "net/services/GameDataRequests.h"
#include "net/socket/ClientManager.h"
#include "net/socket/CommParseManager.h"
#include "net/socket/ReconnectionManager.h"
#include "net/socket/SocketLinks.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "services/AppEventsManager.h"
#include "services/GAManager.h"
#include "services/LogManager.h"
#include "services/LogglyLogging.h"
#include "services/RateAppManager.h"
#include "services/RemoteConfigurationManager.h"
#include "services/store/IAPStoreFactory.h"
#include "social/NotificationEventManager.h"
#include "social/NotificationManager.h"
#include "table_room/TutorialManager.h"
#include "ui/dialogs/GenericDialogueBox.h"
#include "ui/dialogs/VideoPlayer.h"

namespace app {

// One call fills the whole set, since it ends with the two smaller installers. A slot holds one
// function, so assigning it again replaces the earlier one.
void InstallCoreLinks() {
  CoreLinks::DesignEvent = [](std::string_view name) { GAManager::DesignEvent(name); };
  CoreLinks::ConvertRoomTypeToRoomName = [](std::string_view roomType) {
    return AppEventsManager::ConvertRoomTypeToRoomName(roomType);
  };
  // Read on each call, so a later change of the flag is seen through the link.
  CoreLinks::VoiceChatEnabled = [] { return FriendlyScreen::VOICE_CHAT_ENABLED; };
  CoreLinks::ParseResponse = [](const std::string& reply, ParserType kind) {
    ParseManager::ParseResponse(reply, kind);
  };
  CoreLinks::SendLogin = [](std::string_view accountType, std::string_view memberId) {
    if (AppEventsManager* events = AppEventsManager::Instance()) events->SendLogin(accountType, memberId);
  };
  CoreLinks::SendAppOpen = [] {
    if (AppEventsManager* events = AppEventsManager::Instance()) events->SendAppOpen();
  };
  CoreLinks::TutorialStart = [] { return TutorialManager::XStart(); };
  CoreLinks::RemoteConfigInitialized = [] { return RemoteConfigurationManager::isInitialized; };
  CoreLinks::CheckConsentPopup = [] {
    if (RemoteConfigurationManager::GDPR_POPUP_CONFIG)
      RemoteConfigurationManager::GDPR_POPUP_CONFIG->CheckIfCanShowDialog();
  };
  // Returns the box's object, or null when no box could be made; onOk is then dropped without
  // being called.
  CoreLinks::ShowExitDialog = [](std::function<void()> onOk) -> platform::SceneObject* {
    GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
    if (!box) return nullptr;
    if (platform::SceneObject* parent = box->object().parent()) parent->SetName("DialogueBox");
    box->DialogueShow(platform::Localization::Get("INFO"), platform::Localization::Get("EXIT_GAME"),
                      {GenericDialogueBox::ButtonType::OK, GenericDialogueBox::ButtonType::CANCEL});
    // The handler takes over onOk, because the parameter is gone once this lambda returns. An
    // empty onOk is allowed. Cancel gets no handler here.
    box->OKClickEvent.Add([onOk = std::move(onOk)](GenericDialogueBox&) {
      if (onOk) onOk();
    });
    return &box->object();
  };
  CoreLinks::PlayIntroVideo = [](platform::SceneObject& host, std::string_view clip,
                                 std::function<void()> onStart, std::function<void()> onComplete) {
    host.AddComponent<VideoPlayer>().PlayVideo(clip, std::move(onStart), std::move(onComplete), true, true, 5,
                                               "");
  };
  CoreLinks::Request = [](Endpoint endpoint, std::string url, std::string body) {
    return NetworkManager::Send(endpoint, std::move(url), std::move(body));
  };
  // Hands back the token that RemoveMemberUpdated needs; a caller that drops it cannot detach its
  // handler through these links.
  CoreLinks::AddMemberUpdated = [](std::function<void(const MemberBO&)> handler) {
    return ParseManager::OnMemberUpdated.Add(std::move(handler));
  };
  CoreLinks::RemoveMemberUpdated = [](platform::EventToken token) {
    ParseManager::OnMemberUpdated.Remove(token);
  };
  CoreLinks::AppEvent = [](std::string_view name) {
    // Only a running service: asking for the manager would start one.
    if (auto* events = platform::Scene::FindObjectOfType<AppEventsManager>()) events->LogEvent(name);
  };
  // No value means that the remote tips are not set, which a caller can tell apart from lists that
  // are present but empty.
  CoreLinks::LoadingTips = []() -> std::optional<CoreLinks::LoadingTipsLists> {
    const auto& tips = RemoteConfigurationManager::LOADING_TIPS;
    if (!tips) return std::nullopt;
    return CoreLinks::LoadingTipsLists{tips->EN, tips->AR};
  };
  // Unlike the assignments around it, this takes effect during installation and not on a later
  // call.
  IAPStoreFactory::Create();
  CoreLinks::SignOutGameSocket = [] {
    // Sign-out's own disconnect must start no reconnection.
    if (auto* reconnection = platform::Scene::FindObjectOfType<ReconnectionManager>())
      reconnection->StopListeningDisconnect();
    // Loaded once into a local, so the test and the calls below use the same pointer even if the
    // shared one changes in between.
    ClientManager* client = ClientManager::instance.load();
    if (!client) return;
    client->EndConnection("Signing out");
    // Cleared after the connection has been ended, so that what the parser still held from it is
    // dropped.
    if (CommParseManager* parser = client->commParseManager.get()) parser->ClearBuffer();
  };
  CoreLinks::LoginScreenStartAnimation = [] {
    if (LoginScreen* screen = LoginScreen::Find()) screen->StartAnimation();
  };
  InstallParseLinks();
  InstallSocketLinks();
}

// The connect flag is a static of the screen's class, so it can be set while no home screen
// exists. The notification sync needs a live manager and is skipped without one.
void InstallSocketLinks() {
  SocketLinks::SetHomeScreenConnect = [](bool connect) {
    GameSelectionScreen::shouldHandleConnection = connect;
  };
  GameDataRequests::SyncNotifications = [] {
    if (NotificationManager* notifications = NotificationManager::Instance())
      notifications->SyncNotifications();
  };
}

// The member, friends and notification notices go to one hub, asked for on each call. Without a
// hub the notice is dropped, not kept for later.
void InstallParseLinks() {
  ParseLinks::MemberInfoUpdated = [](const MemberBO& member) {
    if (auto* hub = NotificationEventManager::Instance()) hub->MemberInfoUpdated(member);
  };
  ParseLinks::MemberInfoByIdReceived = [](const std::optional<MemberBO>& member) {
    if (auto* hub = NotificationEventManager::Instance()) hub->MemberInfoByIdReceived(member);
  };
  ParseLinks::NotificationListUpdated = [](const GeneralNotificationsBO& notifications) {
    if (auto* hub = NotificationEventManager::Instance()) hub->NotificationListUpdated(notifications);
  };
  ParseLinks::FriendsListUpdated = [](const FriendCollectionBO& friends) {
    if (auto* hub = NotificationEventManager::Instance()) hub->FriendsListUpdated(friends);
  };
  ParseLinks::UpdateArenaScreen = [] {
    // UpdateData returns a routine, so it is handed to StartRoutine on the screen to run over the
    // coming frames.
    if (ArenaScreen* arena = ArenaScreen::Find()) arena->StartRoutine(arena->UpdateData());
  };
}

}  // namespace app
