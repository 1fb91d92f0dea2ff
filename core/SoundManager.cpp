#include "core/SoundManager.h"

#include "core/UserPrefs.h"
#include "platform/engine/Registry.h"
#include "platform/media/AudioSource.h"

platform::AudioSource* SoundManager::Effects() {
  return GetComponent<platform::AudioSource>();
}

platform::AudioSource* SoundManager::Music() {
  return MusicAudioSource ? MusicAudioSource->GetComponent<platform::AudioSource>() : nullptr;
}

void SoundManager::StartVolume() {
  if (platform::AudioSource* music = Music()) {
    if (UserPrefs::Music != 0) {
      music->mute = false;
      music->Play();
    } else {
      music->mute = true;
    }
  }
  if (platform::AudioSource* effects = Effects()) effects->mute = UserPrefs::Sound == 0;
}

void SoundManager::PlaySound(SoundType /*sType*/) {}

void SoundManager::ChangeVolume(float newVolume) {
  volume = newVolume;
}

void SoundManager::HandleOnSoundStateChange() {}
REGISTER_COMPONENT(SoundManager, MusicAudioSource, volume);
