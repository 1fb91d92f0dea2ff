// What the application core asks of the folders built on top of it: analytics, the reply parser,
// dialogs, the video player, screens and the REST client. The application installs each link at
// start-up (app/CoreLinksSetup.cpp); a call whose link is missing is logged and does nothing, so
// core code and its tests run without the layers above.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/protocol/ReplyKinds.h"
#include "platform/engine/Event.h"
#include "platform/engine/Routine.h"

namespace platform {
class SceneObject;
}
struct MemberBO;
struct Endpoint;

class CoreLinks {
 public:
  // An analytics design event (GAManager::DesignEvent).
  static inline std::function<void(std::string_view name)> DesignEvent;
  // The analytics room name of a room kind (AppEventsManager::ConvertRoomTypeToRoomName).
  static inline std::function<std::string(std::string_view roomType)> ConvertRoomTypeToRoomName;
  // Whether voice chat is on in the friendly room (FriendlyScreen::VOICE_CHAT_ENABLED).
  static inline std::function<bool()> VoiceChatEnabled;
  // Hands one reply to the reply parser (ParseManager::ParseResponse) with its parser kind. A
  // reply the parser cannot use may throw; callers that replay stored replies catch it.
  static inline std::function<void(const std::string& reply, ParserType kind)> ParseResponse;

  // The analytics login event with the account-type name and the member id
  // (AppEventsManager::SendLogin), and the app-open event (AppEventsManager::SendAppOpen).
  static inline std::function<void(std::string_view accountType, std::string_view memberId)> SendLogin;
  static inline std::function<void()> SendAppOpen;
  // The first-game tutorial's start routine (TutorialManager::XStart), run on the game manager.
  static inline std::function<platform::Routine()> TutorialStart;
  // Remote configuration has been fetched and applied (RemoteConfigurationManager::isInitialized).
  static inline std::function<bool()> RemoteConfigInitialized;
  // Offers the privacy-consent popup when the remote setting asks for it
  // (GDPRConfig::CheckIfCanShowDialog on RemoteConfigurationManager::GDPR_POPUP_CONFIG).
  static inline std::function<void()> CheckConsentPopup;
  // Shows the exit dialog ("INFO" / "EXIT_GAME", OK and CANCEL, closing on any button) and gives
  // its scene object; `onOk` runs on OK.
  static inline std::function<platform::SceneObject*(std::function<void()> onOk)> ShowExitDialog;
  // Plays a video clip on `host` (ui VideoPlayer): controls hidden, skip by a tap, camera depth 5,
  // no analytics prefix; `onStart` when it shows, `onComplete` when it ends.
  static inline std::function<void(platform::SceneObject& host, std::string_view clip,
                                   std::function<void()> onStart, std::function<void()> onComplete)>
      PlayIntroVideo;
  // Starts the login screen's intro animation on the login screen in the scene.
  static inline std::function<void()> LoginScreenStartAnimation;
  // One request of the REST client by its endpoint (NetworkManager::Send) to the whole address,
  // with its body; the routine ends when the request has ended and its reply was parsed. Callers
  // go through Rest::Request (core/protocol/Rest.h).
  static inline std::function<platform::Routine(Endpoint endpoint, std::string url, std::string body)>
      Request;
  // Subscribes to the full member records the reply parser reads (ParseManager::OnMemberUpdated);
  // the token removes the subscription again.
  static inline std::function<platform::EventToken(std::function<void(const MemberBO&)> handler)>
      AddMemberUpdated;
  static inline std::function<void(platform::EventToken token)> RemoveMemberUpdated;
  // An app event of that name without parameters, when the app-events service is initialised
  // (AppEventsManager).
  static inline std::function<void(std::string_view name)> AppEvent;
  // The loading-screen tips of remote configuration, one list per language
  // (RemoteConfigurationManager::LOADING_TIPS); none until remote configuration gives them.
  struct LoadingTipsLists {
    std::vector<std::string> EN;
    std::vector<std::string> AR;
  };
  static inline std::function<std::optional<LoadingTipsLists>()> LoadingTips;

  // Sign-out's end of the game connection: the connection report and the socket closed with the
  // reason "Signing out", and no half frame kept for the next connection.
  static inline std::function<void()> SignOutGameSocket;

  // Each call: the call's own link when installed, else a console line naming the missing link.
  static void SendDesignEvent(std::string_view name);
  static void SendParseResponse(const std::string& reply, ParserType kind);

  // The console line of a call whose link is missing.
  static void Log(std::string_view link, std::string_view what);
  // Calls the link when it is installed; otherwise logs `what` as dropped. True when called.
  template <typename Signature, typename... Args>
  static bool Call(const std::function<Signature>& link, std::string_view name, std::string_view what,
                   Args&&... args) {
    if (!link) {
      Log(name, what);
      return false;
    }
    link(std::forward<Args>(args)...);
    return true;
  }

  // Forgets every link (tests).
  static void Reset();
};
