// Plays the client's sounds from one object of the launch scene: the music on its own source,
// the effects as one-shots on the source of its own object, and owns the sound and music
// switches.
#pragma once

#include <bitset>
#include <string_view>
#include <vector>

#include "core/SingletonBase.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Resources.h"
#include "platform/media/Clip.h"

class GameManager;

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

  using Clip = platform::ResourceRef<platform::AudioClip>;

  // Taken at creation (or on the first frame when the game manager came later).
  platform::Ref<GameManager> gameManager;
  // Holds the music audio source (set in the scene).
  platform::Ref<platform::SceneObject> MusicAudioSource;
  // The music, given to the music source when the scene left it without one.
  Clip MusicClip;
  Clip buttonClickSound;
  Clip Bet7, Bet7AR, Bet8, Bet8AR, Bet9, Bet9AR, Bet10, Bet10AR, Bet11, Bet11AR, Bet12, Bet12AR;
  Clip Pass, PassAR;
  Clip WinRound, LoseRound, LoseGame, WinGame, WinHand;
  Clip Seat0, Seat1, Seat2, Seat3;
  Clip SelectSuit;
  Clip UserClick;
  // The clip of each SoundType, by value.
  std::vector<Clip> NewSounds;
  // Scale of the one-shot effects.
  float volume = 1;
  static constexpr double kClickScale = 0.5;

  // Music playing or muted, effects muted or not, by UserPrefs::Music and UserPrefs::Sound.
  void StartVolume();
  // NewSounds[sType] once on the effects source at `volume`; nothing, with one log line, for a
  // value without a clip.
  void PlaySound(SoundType sType);
  // The effects source's volume and `volume`; the click keeps its own scale.
  void ChangeVolume(float newVolume);
  // Plays or applies the game manager's current sound event.
  void HandleOnSoundStateChange();

  // The sound events, one each.
  void ButtonClickSound();
  void MuteSound();
  void UnMuteSound();
  void MuteMusic();
  void UnMuteMusic();
  void seat0Sound() { PlayEffect(Seat0, "Seat0"); }
  void seat1Sound() { PlayEffect(Seat1, "Seat1"); }
  void seat2Sound() { PlayEffect(Seat2, "Seat2"); }
  void seat3Sound() { PlayEffect(Seat3, "Seat3"); }
  // The voice of the chosen language: English for EN, Arabic otherwise.
  void Bet7ClickSound() { PlayVoice(Bet7, Bet7AR, "Bet7"); }
  void Bet8ClickSound() { PlayVoice(Bet8, Bet8AR, "Bet8"); }
  void Bet9ClickSound() { PlayVoice(Bet9, Bet9AR, "Bet9"); }
  void Bet10ClickSound() { PlayVoice(Bet10, Bet10AR, "Bet10"); }
  void Bet11ClickSound() { PlayVoice(Bet11, Bet11AR, "Bet11"); }
  void Bet12ClickSound() { PlayVoice(Bet12, Bet12AR, "Bet12"); }
  void PassClickSound() { PlayVoice(Pass, PassAR, "Pass"); }
  void SelectSuitClick() { PlayEffect(SelectSuit, "SelectSuit"); }
  void UserTurnClick() { PlayEffect(UserClick, "UserClick"); }
  void WinRoundClickSound() { PlayEffect(WinRound, "WinRound"); }
  void WinGameClickSound() { PlayEffect(WinGame, "WinGame"); }
  void LoseRoundClickSound() { PlayEffect(LoseRound, "LoseRound"); }
  void LoseGameClickSound() { PlayEffect(LoseGame, "LoseGame"); }
  void WinHandClickSound() { PlayEffect(WinHand, "WinHand"); }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  platform::AudioSource* Effects();
  platform::AudioSource* Music();
  void Attach();
  void ReportMissingClips();
  void PlayEffect(const Clip& clip, std::string_view field);
  void PlayVoice(const Clip& english, const Clip& arabic, std::string_view field);

  platform::EventToken soundToken_ = 0;
  std::bitset<kSoundTypeCount> missingLogged_;
};
