// Voice chat at a table. There is no voice service in this client: the manager keeps the table of
// voice participants a service would report (filled through AddParticipant), applies the mute and
// volume adjustments to it, and relays the speech event a service would raise. SignIn and
// Shutdown stand where the service's sign-in and shut-down would be, for the game's sound volume;
// LoginAndInit logs in a frame later, as an answer of the service would come, and carries no
// sound. Each step is a console line.
#pragma once

#include <map>
#include <string>

#include "core/SingletonBase.h"
#include "platform/engine/Event.h"
#include "platform/engine/Routine.h"

class VoiceChatManager : public SingletonBase<VoiceChatManager> {
 public:
  // The launch scene has none: the first avatar with voice controls makes it.
  static constexpr bool kCreatedOnFirstUse = true;

  // The microphone's adjustment while muted, and a participant's at volume 0.
  static constexpr int kMutedAdjustment = -50;
  static constexpr int kMaxAdjustment = 20;

  // One voice participant as seen on this device.
  struct Participant {
    bool localMute = false;
    int localVolumeAdjustment = 0;
  };

  // (user name, channel id, speaking) when a participant starts or stops speaking.
  platform::Event<const std::string&, const std::string&, bool> OnSpeechDetectedEvent;

  void MuteMyself(bool mute);
  // Nothing when no participant has that display name.
  void LocalMuteOther(const std::string& screenName, bool mute);
  // `volume` from 0 to 1; nothing when no participant has that display name.
  void AdjustPlayerVolume(float volume, const std::string& screenName);
  // The adjustment AdjustPlayerVolume gives `volume`.
  static int VolumeAdjustment(float volume);

  // The game's effects are turned down while voice chat runs, and back up after it.
  void SignIn();
  void Shutdown();
  // The table's voice login: one frame later signs in and raises OnUserLoggedInEvent. One login at
  // a time: a call while one runs, or once signed in, does nothing. Shutdown drops a running one.
  void LoginAndInit();
  platform::Event<> OnUserLoggedInEvent;
  bool SignedIn() const { return signedIn_; }
  bool LoggingIn() const { return !login_.done(); }

  int MicrophoneAdjustment() const { return microphoneAdjustment_; }
  // A participant joining the voice channel, by display name; replaces one of that name.
  void AddParticipant(const std::string& displayName);
  void RemoveParticipant(const std::string& displayName);
  // Null when no participant has that display name.
  const Participant* FindParticipant(const std::string& displayName) const;
  // Raises OnSpeechDetectedEvent, as the service does when a participant's speech changes.
  void SpeechDetected(const std::string& userName, const std::string& channel, bool speaking);

 private:
  platform::Routine Login();

  platform::RoutineHandle login_;
  int microphoneAdjustment_ = 0;
  bool signedIn_ = false;
  std::map<std::string, Participant> participants_;
};
