/*
 * Keeps the voice state of the table: the sign-in, the microphone adjustment and the participants
 * by display name. LoginAndInit starts the Login routine, which signs in a frame later and then
 * raises its event. SignIn and Shutdown also move the game's volume, and signedIn_ makes repeated
 * calls harmless to it.
 */
#include "social/VoiceChatManager.h"

#include <cmath>
#include <string>
#include <string_view>

#include "core/SoundManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"

namespace {

constexpr std::string_view kTag = "[VoiceChatManager] ";

void Say(std::string_view text) {
  platform::Console::Log(std::string(kTag) + std::string(text));
}

void ChangeGameVolume(float volume) {
  if (SoundManager* sounds = SoundManager::Instance()) sounds->ChangeVolume(volume);
}

}  // namespace

// Only records the adjustment, which MicrophoneAdjustment then reports.
void VoiceChatManager::MuteMyself(bool mute) {
  microphoneAdjustment_ = mute ? kMutedAdjustment : 0;
}

void VoiceChatManager::LocalMuteOther(const std::string& screenName, bool mute) {
  auto found = participants_.find(screenName);
  if (found == participants_.end()) return;
  // Kept apart from the volume adjustment, so unmuting brings back the volume chosen before.
  found->second.localMute = mute;
}

int VoiceChatManager::VolumeAdjustment(float volume) {
  // A volume outside 0 to 1 (or not a number) is a caller's slip: it is kept within the range.
  if (!(volume > 0)) return kMutedAdjustment;
  if (volume > 1) volume = 1;
  // Maps the range to -20 to 20: 0.5 gives 20 - 20 = 0 and 1 gives 20. The smallest volumes give
  // -20, so only 0 itself drops to kMutedAdjustment.
  const int adjustment = static_cast<int>(std::trunc(volume * 40.0F)) - 20;
  return adjustment > kMaxAdjustment ? kMaxAdjustment : adjustment;
}

void VoiceChatManager::AdjustPlayerVolume(float volume, const std::string& screenName) {
  auto found = participants_.find(screenName);
  if (found == participants_.end()) return;
  found->second.localVolumeAdjustment = VolumeAdjustment(volume);
}

void VoiceChatManager::SignIn() {
  if (signedIn_) return;
  signedIn_ = true;
  ChangeGameVolume(0.1F);
}

void VoiceChatManager::LoginAndInit() {
  if (signedIn_) {
    Say("already logged in; no second login");
    return;
  }
  if (LoggingIn()) {
    Say("a login is running; this call waits for it");
    return;
  }
  Say("logging in (no voice service here: no channel, no sound)");
  login_ = StartRoutine(Login());
}

platform::Routine VoiceChatManager::Login() {
  co_await platform::Frames{1};
  // Comes before the event, so listeners already find SignedIn true.
  SignIn();
  Say("logged in");
  OnUserLoggedInEvent.Raise();
}

void VoiceChatManager::Shutdown() {
  // A waiting login has not set signedIn_ yet, so it is stopped before that test. Otherwise it
  // would sign in a frame after the shut-down.
  if (LoggingIn()) {
    StopRoutine(login_);
    login_ = {};
    Say("login dropped by the shut-down");
  }
  if (!signedIn_) return;
  signedIn_ = false;
  ChangeGameVolume(1);
  Say("shut down");
}

void VoiceChatManager::AddParticipant(const std::string& displayName) {
  // Someone who joins again under the same name starts unmuted and at adjustment 0.
  participants_[displayName] = Participant{};
}

void VoiceChatManager::RemoveParticipant(const std::string& displayName) {
  participants_.erase(displayName);
}

const VoiceChatManager::Participant* VoiceChatManager::FindParticipant(const std::string& displayName) const {
  auto found = participants_.find(displayName);
  return found == participants_.end() ? nullptr : &found->second;
}

void VoiceChatManager::SpeechDetected(const std::string& userName, const std::string& channel,
                                      bool speaking) {
  OnSpeechDetectedEvent.Raise(userName, channel, speaking);
}

REGISTER_COMPONENT(VoiceChatManager);
