/*
 * Passes calls to installed links and turns a call to an empty link into one console warning. Both
 * senders go through Call, which tests the link and comes back to Log when it is empty.
 */
#include "core/CoreLinks.h"

#include "platform/engine/Console.h"
#include "platform/engine/StaticReset.h"

namespace {

const bool kResetsForEachTest = platform::StaticReset::Register("CoreLinks", [] { CoreLinks::Reset(); });

void Missing(std::string_view link, std::string_view what) {
  platform::Console::Warning("CoreLinks: no " + std::string(link) + " installed; dropped " +
                             std::string(what));
}

}  // namespace

void CoreLinks::Log(std::string_view link, std::string_view what) {
  Missing(link, what);
}

void CoreLinks::SendDesignEvent(std::string_view name) {
  Call(DesignEvent, "DesignEvent", name, name);
}

void CoreLinks::SendParseResponse(const std::string& reply, ParserType kind) {
  // The kind is logged as its number; the cast is needed because to_string takes no enum class.
  Call(ParseResponse, "ParseResponse", "a reply of kind " + std::to_string(static_cast<int>(kind)), reply,
       kind);
}

// A link added to the header needs its own line here, otherwise a function installed by one test
// stays for the next.
void CoreLinks::Reset() {
  DesignEvent = nullptr;
  ConvertRoomTypeToRoomName = nullptr;
  VoiceChatEnabled = nullptr;
  ParseResponse = nullptr;
  SendLogin = nullptr;
  SendAppOpen = nullptr;
  TutorialStart = nullptr;
  RemoteConfigInitialized = nullptr;
  CheckConsentPopup = nullptr;
  ShowExitDialog = nullptr;
  PlayIntroVideo = nullptr;
  LoginScreenStartAnimation = nullptr;
  Request = nullptr;
  AddMemberUpdated = nullptr;
  RemoveMemberUpdated = nullptr;
  AppEvent = nullptr;
  LoadingTips = nullptr;
  SignOutGameSocket = nullptr;
}
