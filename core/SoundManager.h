// Plays the client's sounds from one object of the launch scene: the music on its own source,
// the effects as one-shots on the source of its own object, and owns the sound and music
// switches.
#pragma once

#include "core/SingletonBase.h"
#include "platform/engine/Object.h"

namespace platform {
class AudioSource;
class SceneObject;
}  // namespace platform

class SoundManager : public SingletonBase<SoundManager> {
 public:
  // Indexes NewSounds.
  enum class SoundType {
    IN_GAME_TEXT_MESSAGE = 0,
    OPEN_CHEST_REWARD,
    OPEN_CHEST,
    RANK_UP,
    WIN_GAME,
    YOU_GOT_VIP,
    SWIPE_1,
    SWIPE_2,
    SWIPE_3,
    SWIPE_4,
    ROOM_SELECTION_SWIPE_1,
    ROOM_SELECTION_SWIPE_2,
    ROOM_SELECTION_SWIPE_3,
    ROOM_SELECTION_SWIPE_4,
    ROOM_SELECTION_SWIPE_5,
    END_OF_LIST,
    LIST_SWIPE_UP_DOWN,
    COINS_PRESENTED,
    CRISTALS_PRESENTED,
    WIN_ANY_PRIZE,
    ANYTHING_LOCKED,
    _1ST_PLAYER_ENTERS_THE_GAME,
    _2ND_PLAYER_ENTERS_THE_GAME,
    _3RD_PLAYER_ENTERS_THE_GAME,
    _4TH_PLAYER_ENTERS_THE_GAME,
    TAUNT_CLOCK,
    TAUNT_HI_FIVE,
    TAUNT_PUNCH,
    TAUNT_SHOE_SLAP,
    TAUNT_SLAP,
    TAUNT_WOBBLE_SHOE,
    EMOJI,
    CHOOSING_KOLVISA,
    DEFEAT_REWARD_01,
    DEFEAT_REWARD_02,
    DEFEAT_REWARD_03,
    CLICK,
    TRANSITION_BETWEEN_SCREENS_1,
    TRANSITION_BETWEEN_SCREENS_2,
    TRANSITION_BETWEEN_SCREENS_3,
    TRANSITION_BETWEEN_SCREENS_4,
    WIN_XP_1,
    WIN_XP_2,
    WIN_XP_3,
    WIN_XP_4,
    WIN_XP_5,
    DROP_CARD_01,
    DROP_CARD_02,
    DROP_CARD_03,
    DROP_CARD_04,
    PLAY_CARD_01,
    PLAY_CARD_02,
    PLAY_CARD_03,
    PLAY_CARD_04,
    PICK_UP_CARD,
    ADDING_A_BOOSTER,
    TRANSITION_INGAME_1,
    TRANSITION_INGAME_2,
    TRANSITION_INGAME_3,
    LOSE_GAME,
  };
  static constexpr int kSoundTypeCount = 60;
  static_assert(static_cast<int>(SoundType::LOSE_GAME) == kSoundTypeCount - 1);

  // Holds the music audio source (set in the scene).
  platform::Ref<platform::SceneObject> MusicAudioSource;
  float volume = 1;

  // Music playing or muted, effects muted or not, by UserPrefs::Music and UserPrefs::Sound.
  void StartVolume();
  // NewSounds[sType] once on the effects source at `volume`; nothing, with one log line, for a
  // value without a clip.
  void PlaySound(SoundType sType);
  // The effects source's volume and `volume`; the click keeps its own scale.
  void ChangeVolume(float newVolume);
  // Plays or applies the game manager's current sound event.
  void HandleOnSoundStateChange();

 private:
  platform::AudioSource* Effects();
  platform::AudioSource* Music();
};
