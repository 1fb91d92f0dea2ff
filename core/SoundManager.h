// Plays the client's sounds from one object of the launch scene: the music on its own source,
// the effects as one-shots on the source of its own object, and owns the sound and music
// switches. This holds the switches' start-up only: it does not play the sound events yet.
#pragma once

#include "core/SingletonBase.h"
#include "platform/engine/Object.h"

namespace platform {
class AudioSource;
class SceneObject;
}  // namespace platform

class SoundManager : public SingletonBase<SoundManager> {
 public:
  // Holds the music audio source (set in the scene).
  platform::Ref<platform::SceneObject> MusicAudioSource;
  float volume = 1;

  // Music playing or muted, effects muted or not, by UserPrefs::Music and UserPrefs::Sound.
  void StartVolume();

 private:
  platform::AudioSource* Effects();
  platform::AudioSource* Music();
};
