/*
 * Answers the game manager's sound events. Attach subscribes HandleOnSoundStateChange, which reads
 * the manager's current state on each event and calls the matching method. That method either
 * plays a clip once through the effects source, or flips a mute switch in UserPrefs, applies it to
 * its source and saves it. The two audio sources are looked up on each use and not kept, so every
 * path copes with a null source.
 */
#include "core/SoundManager.h"

#include <string>
#include <utility>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"
#include "platform/media/AudioSource.h"

platform::AudioSource* SoundManager::Effects() {
  return GetComponent<platform::AudioSource>();
}

// Null when there is no music object or it has no audio source. A source without a clip gets
// MusicClip here, before the caller can call Play; a clip the source already has is left alone.
platform::AudioSource* SoundManager::Music() {
  platform::AudioSource* music =
      MusicAudioSource ? MusicAudioSource->GetComponent<platform::AudioSource>() : nullptr;
  if (music && !music->clip && !MusicClip.empty()) music->clip = MusicClip.Get();
  return music;
}

void SoundManager::Awake() {
  SingletonBase::Awake();
  // A duplicate must not subscribe, or one event would be handled twice.
  if (IsDuplicate()) return;
  Attach();
}

void SoundManager::Start() {
  if (IsDuplicate()) return;
  // Second try, for a game manager that did not exist during Awake. If Awake attached already, the
  // token makes this a no-op.
  Attach();
  ReportMissingClips();
}

void SoundManager::OnDestroy() {
  // The handler captures a plain this pointer, so it has to leave the event before this object is
  // gone. A zero token means nothing was added.
  if (gameManager && soundToken_ != 0) gameManager->OnSoundStateChange.Remove(soundToken_);
  soundToken_ = 0;
  SingletonBase::OnDestroy();
}

void SoundManager::Attach() {
  if (soundToken_ != 0) return;
  GameManager* manager = GameManager::Instance();
  if (!manager) return;
  gameManager = manager;
  soundToken_ = manager->OnSoundStateChange.Add("SoundManager", [this] { HandleOnSoundStateChange(); });
}

// Gathers the empty fields into one warning: with Bet7 and Pass unset it ends in "Bet7, Pass".
void SoundManager::ReportMissingClips() {
  const std::pair<const Clip*, const char*> fields[] = {
      {&buttonClickSound, "buttonClickSound"},
      {&Bet7, "Bet7"},
      {&Bet7AR, "Bet7AR"},
      {&Bet8, "Bet8"},
      {&Bet8AR, "Bet8AR"},
      {&Bet9, "Bet9"},
      {&Bet9AR, "Bet9AR"},
      {&Bet10, "Bet10"},
      {&Bet10AR, "Bet10AR"},
      {&Bet11, "Bet11"},
      {&Bet11AR, "Bet11AR"},
      {&Bet12, "Bet12"},
      {&Bet12AR, "Bet12AR"},
      {&Pass, "Pass"},
      {&PassAR, "PassAR"},
      {&WinRound, "WinRound"},
      {&LoseRound, "LoseRound"},
      {&LoseGame, "LoseGame"},
      {&WinGame, "WinGame"},
      {&WinHand, "WinHand"},
      {&Seat0, "Seat0"},
      {&Seat1, "Seat1"},
      {&Seat2, "Seat2"},
      {&Seat3, "Seat3"},
      {&SelectSuit, "SelectSuit"},
      {&UserClick, "UserClick"},
  };
  std::string missing;
  for (const auto& [clip, name] : fields) {
    if (clip->empty()) missing += std::string(missing.empty() ? "" : ", ") + name;
  }
  if (!missing.empty()) platform::Console::Warning("[SoundManager] no clip set for " + missing);
  // A list of another length is only reported; PlaySound checks the length itself on each call.
  if (NewSounds.size() != static_cast<std::size_t>(kSoundTypeCount)) {
    platform::Console::Warning("[SoundManager] NewSounds holds " + std::to_string(NewSounds.size()) +
                               " clips, not " + std::to_string(kSoundTypeCount));
  }
}

// Any nonzero Music value counts as on. Muted music is not started at all, which is why
// UnMuteMusic has to call Play as well as clear the mute flag.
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

// The field name serves the warning only. The current volume goes along as the scale of this one
// shot.
void SoundManager::PlayEffect(const Clip& clip, std::string_view field) {
  platform::AudioSource* effects = Effects();
  if (!effects) return;
  auto loaded = clip.Get();
  if (!loaded) {
    platform::Console::Warning("[SoundManager] no clip for " + std::string(field));
    return;
  }
  effects->PlayOneShot(loaded, volume);
}

void SoundManager::PlayVoice(const Clip& english, const Clip& arabic, std::string_view field) {
  if (UserPrefs::LangType == UserPrefs::LangTypeEnum::EN) {
    PlayEffect(english, field);
  } else {
    // The suffix makes a warning name the field really used: "Bet7" becomes "Bet7AR".
    PlayEffect(arabic, std::string(field) + "AR");
  }
}

void SoundManager::PlaySound(SoundType sType) {
  const int index = static_cast<int>(sType);
  // Checked before the index reaches the bitset, whose test and set throw when the position is out
  // of range, and before a negative value is cast to an unsigned one.
  if (index < 0 || index >= kSoundTypeCount) {
    platform::Console::Warning("[SoundManager] no sound type " + std::to_string(index));
    return;
  }
  const auto at = static_cast<std::size_t>(index);
  // NewSounds may be shorter than the enum: with 58 clips, index 59 yields null and takes the
  // logging path below.
  auto loaded = at < NewSounds.size() ? NewSounds[at].Get() : nullptr;
  if (!loaded) {
    // Once per value: a taunt repeated every second must not flood the console.
    if (!missingLogged_.test(at)) {
      missingLogged_.set(at);
      platform::Console::Warning("[SoundManager] no clip for sound type " + std::to_string(index));
    }
    return;
  }
  if (platform::AudioSource* effects = Effects()) effects->PlayOneShot(loaded, volume);
}

void SoundManager::ChangeVolume(float newVolume) {
  if (platform::AudioSource* effects = Effects()) effects->SetVolume(newVolume);
  // Kept even when there is no effects source, so later one-shots use the new scale.
  volume = newVolume;
}

// Does not go through PlayEffect, which would scale the click by volume instead of kClickScale.
void SoundManager::ButtonClickSound() {
  platform::AudioSource* effects = Effects();
  if (!effects) return;
  if (auto loaded = buttonClickSound.Get()) {
    effects->PlayOneShot(loaded, kClickScale);
  } else {
    platform::Console::Warning("[SoundManager] no clip for buttonClickSound");
  }
}

void SoundManager::MuteSound() {
  // The preference changes before Save, which writes it to the store. This holds for all four
  // switches, and the choice is stored even when there is no source to apply it to.
  UserPrefs::Sound = 0;
  if (platform::AudioSource* effects = Effects()) effects->mute = true;
  UserPrefs::Save();
}

void SoundManager::UnMuteSound() {
  UserPrefs::Sound = 1;
  if (platform::AudioSource* effects = Effects()) effects->mute = false;
  UserPrefs::Save();
}

void SoundManager::MuteMusic() {
  UserPrefs::Music = 0;
  if (platform::AudioSource* music = Music()) music->mute = true;
  UserPrefs::Save();
}

void SoundManager::UnMuteMusic() {
  UserPrefs::Music = 1;
  if (platform::AudioSource* music = Music()) {
    music->mute = false;
    music->Play();
  }
  UserPrefs::Save();
}

void SoundManager::HandleOnSoundStateChange() {
  if (!gameManager) return;
  using State = GameManager::SoundState;
  // The event passes no argument, so the state must still be the one meant when the handler runs.
  // NONE does nothing.
  switch (gameManager->GetCurrentSoundState()) {
    case State::BUTTONCLICKSOUND:
      return ButtonClickSound();
    case State::MUTESOUND:
      return MuteSound();
    case State::UNMUTESOUND:
      return UnMuteSound();
    case State::MUTEMUSIC:
      return MuteMusic();
    case State::UNMUTEMUSIC:
      return UnMuteMusic();
    case State::SEAT_0:
      return seat0Sound();
    case State::SEAT_1:
      return seat1Sound();
    case State::SEAT_2:
      return seat2Sound();
    case State::SEAT_3:
      return seat3Sound();
    case State::BET_7:
      return Bet7ClickSound();
    case State::BET_8:
      return Bet8ClickSound();
    case State::BET_9:
      return Bet9ClickSound();
    case State::BET_10:
      return Bet10ClickSound();
    case State::BET_11:
      return Bet11ClickSound();
    case State::BET_12:
      return Bet12ClickSound();
    case State::PASS:
      return PassClickSound();
    case State::SELECT_SUIT:
      return SelectSuitClick();
    case State::USER_TURN:
      return UserTurnClick();
    case State::WIN_ROUND:
      return WinRoundClickSound();
    case State::WIN_GAME:
      return WinGameClickSound();
    case State::LOSE_ROUND:
      return LoseRoundClickSound();
    case State::LOSE_GAME:
      return LoseGameClickSound();
    case State::WIN_HAND:
      return WinHandClickSound();
    case State::NONE:
      return;
  }
}

REGISTER_COMPONENT(SoundManager, MusicAudioSource, MusicClip, buttonClickSound, Bet7, Bet7AR, Bet8, Bet8AR,
                   Bet9, Bet9AR, Bet10, Bet10AR, Bet11, Bet11AR, Bet12, Bet12AR, Pass, PassAR, WinRound,
                   LoseRound, LoseGame, WinGame, WinHand, Seat0, Seat1, Seat2, Seat3, SelectSuit, UserClick,
                   NewSounds, volume);
