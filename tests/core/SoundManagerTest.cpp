// The sound manager: what each sound event and sound type plays on the effects and music sources,
// in which voice and at which scale, and the sound and music switches kept in the stored settings.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/SoundManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/media/AudioSource.h"
#include "platform/storage/Prefs.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::AudioSource;
using platform::SceneObject;
using Sound = GameManager::SoundState;
using Lang = UserPrefs::LangTypeEnum;
using testing_support::TestEngine;

// The launch scene's sound manager object, its clips named as the game's resources name them.
struct Sounds {
  Sounds() {
    // Set before the clips below are built, because their paths are relative to this root.
    platform::Resources::SetRoot(TestEngine::GameResources());
    manager = &SceneObject::Create("GameManager").AddComponent<GameManager>();
    SceneObject& root = SceneObject::Create("SoundManager");
    effects = &root.AddComponent<AudioSource>();
    SceneObject& musicObject = SceneObject::Create("Music");
    // The music source sits on a child object, apart from the effects source on the root, so
    // muting or reading one does not involve the other.
    musicObject.SetParent(&root);
    music = &musicObject.AddComponent<AudioSource>();
    music->loop = true;
    sound = &root.AddComponent<SoundManager>();
    // This field takes the object that carries the source, not the source itself.
    sound->MusicAudioSource = &musicObject;
    sound->MusicClip = Clip("Audio/Music");
    sound->buttonClickSound = Clip("Audio/ButtonClick");
    // Pairs the address of a field with the file name of the same name. A played clip reports that
    // name, so a wrong choice between Bet7 and Bet7AR, for example, shows up directly in the
    // recorded plays.
    for (auto [field, name] : std::vector<std::pair<SoundManager::Clip*, const char*>>{
             {&sound->Bet7, "Bet7"},          {&sound->Bet7AR, "Bet7AR"},
             {&sound->Bet8, "Bet8"},          {&sound->Bet8AR, "Bet8AR"},
             {&sound->Bet9, "Bet9"},          {&sound->Bet9AR, "Bet9AR"},
             {&sound->Bet10, "Bet10"},        {&sound->Bet10AR, "Bet10AR"},
             {&sound->Bet11, "Bet11"},        {&sound->Bet11AR, "Bet11AR"},
             {&sound->Bet12, "Bet12"},        {&sound->Bet12AR, "Bet12AR"},
             {&sound->Pass, "Pass"},          {&sound->PassAR, "PassAR"},
             {&sound->WinRound, "WinRound"},  {&sound->LoseRound, "LoseRound"},
             {&sound->LoseGame, "LoseGame"},  {&sound->WinGame, "WinGame"},
             {&sound->WinHand, "WinHand"},    {&sound->Seat0, "Seat0"},
             {&sound->Seat1, "Seat1"},        {&sound->Seat2, "Seat2"},
             {&sound->Seat3, "Seat3"},        {&sound->SelectSuit, "SelectSuit"},
             {&sound->UserClick, "UserClick"}}) {
      *field = Clip(std::string("Audio/") + name);
    }
    // The slot number is the value of the sound type, so the list is first filled to full length
    // with empty clips. Four slots then get one, among them 26 for TAUNT_HI_FIVE. Slot 27,
    // TAUNT_PUNCH, stays empty on purpose for the test of a type without a clip.
    sound->NewSounds.assign(SoundManager::kSoundTypeCount, SoundManager::Clip());
    sound->NewSounds[0] = Clip("Audio/Sounds/InGameTextMessage");
    sound->NewSounds[26] = Clip("Audio/Sounds/TauntHiFive");
    sound->NewSounds[36] = Clip("Audio/Sounds/Click");
    sound->NewSounds[59] = Clip("Audio/Sounds/LoseGame");
    // Start-up may already play something, such as the music. Both records are cleared after it,
    // so the tests count from zero.
    engine.RunFrames(2);
    effects->ClearPlayed();
    music->ClearPlayed();
  }
  static SoundManager::Clip Clip(const std::string& path) { return SoundManager::Clip(path); }

  // The one-shots played since the last look, then forgets them.
  std::vector<platform::PlayRecord> Shots() {
    // Copied before clearing, so the caller keeps the plays while the source starts a new record.
    // Calling this twice in a row gives an empty second list.
    std::vector<platform::PlayRecord> shots = effects->played();
    effects->ClearPlayed();
    return shots;
  }

  // Members are built in this order before the constructor body runs, so the engine exists when
  // the scene objects are created and the console already captures their messages. It is also
  // destroyed last.
  TestEngine engine;
  platform::ConsoleCapture console;
  GameManager* manager = nullptr;
  AudioSource* effects = nullptr;
  AudioSource* music = nullptr;
  SoundManager* sound = nullptr;
};

TEST(SoundManager, EverySoundEventPlaysItsClipOnceInTheChosenVoice) {
  struct Case {
    Sound event;
    Lang language;
    std::optional<std::string> clip;  // nothing: the event plays nothing
  };
  // Bets and the pass have two voices, the other events one clip whatever the language. The row
  // with Lang::None expects Bet12AR: English is used for EN alone, and an unset language falls to
  // the Arabic clip.
  const std::vector<Case> cases = {
      {Sound::SEAT_0, Lang::EN, "Seat0"},        {Sound::SEAT_1, Lang::EN, "Seat1"},
      {Sound::SEAT_2, Lang::AR, "Seat2"},        {Sound::SEAT_3, Lang::AR, "Seat3"},
      {Sound::BET_7, Lang::EN, "Bet7"},          {Sound::BET_7, Lang::AR, "Bet7AR"},
      {Sound::BET_8, Lang::EN, "Bet8"},          {Sound::BET_8, Lang::AR, "Bet8AR"},
      {Sound::BET_9, Lang::EN, "Bet9"},          {Sound::BET_9, Lang::AR, "Bet9AR"},
      {Sound::BET_10, Lang::EN, "Bet10"},        {Sound::BET_10, Lang::AR, "Bet10AR"},
      {Sound::BET_11, Lang::EN, "Bet11"},        {Sound::BET_11, Lang::AR, "Bet11AR"},
      {Sound::BET_12, Lang::EN, "Bet12"},        {Sound::BET_12, Lang::AR, "Bet12AR"},
      {Sound::BET_12, Lang::None, "Bet12AR"},    {Sound::PASS, Lang::EN, "Pass"},
      {Sound::PASS, Lang::AR, "PassAR"},         {Sound::SELECT_SUIT, Lang::EN, "SelectSuit"},
      {Sound::USER_TURN, Lang::EN, "UserClick"}, {Sound::WIN_ROUND, Lang::EN, "WinRound"},
      {Sound::WIN_GAME, Lang::AR, "WinGame"},    {Sound::LOSE_ROUND, Lang::EN, "LoseRound"},
      {Sound::LOSE_GAME, Lang::EN, "LoseGame"},  {Sound::WIN_HAND, Lang::AR, "WinHand"},
      {Sound::NONE, Lang::EN, std::nullopt},
  };
  Sounds s;
  for (const Case& c : cases) {
    UserPrefs::LangType = c.language;
    s.manager->ChangeState(c.event);
    // Shots also empties the record, so a case sees its own play and nothing left from the one
    // before.
    const auto shots = s.Shots();
    SCOPED_TRACE(static_cast<int>(c.event));
    SCOPED_TRACE(static_cast<int>(c.language));
    if (!c.clip) {
      EXPECT_TRUE(shots.empty());
      continue;
    }
    // Fatal on purpose, because the lines below read the first entry.
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].clip, *c.clip);
    EXPECT_TRUE(shots[0].oneShot);
    EXPECT_DOUBLE_EQ(shots[0].volume, 1.0);
  }
  EXPECT_TRUE(s.music->played().empty()) << "no event touches the music";
}

TEST(SoundManager, BidsSoundInTheVoiceOfTheLanguageAndTheSameEventTwicePlaysTwice) {
  Sounds s;
  UserPrefs::LangType = Lang::EN;
  s.manager->UserBetted(9);
  UserPrefs::LangType = Lang::AR;
  s.manager->UserBetted(9);
  // A negative bid sounds as a pass, in Arabic here because the language was switched above. The
  // 13 lies beyond the highest bet sound, 12, and plays nothing, so six calls leave five clips.
  s.manager->UserBetted(-1);
  s.manager->UserBetted(13);
  s.manager->ChangeState(Sound::WIN_HAND);
  // Repeating the current state must still play: a check that skips unchanged states would lose
  // the second hand won in a row.
  s.manager->ChangeState(Sound::WIN_HAND);
  std::vector<std::string> clips;
  for (const auto& shot : s.Shots()) clips.push_back(shot.clip);
  EXPECT_EQ(clips, (std::vector<std::string>{"Bet9", "Bet9AR", "PassAR", "WinHand", "WinHand"}));
}

TEST(SoundManager, TheClickKeepsItsHalfScaleWhileEveryOtherEffectFollowsTheVolume) {
  Sounds s;
  UserPrefs::LangType = Lang::EN;
  GameManager::PlayClickSound();
  auto shots = s.Shots();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].clip, "ButtonClick");
  // The click has a scale of its own: 0.5 while the volume is still full.
  EXPECT_DOUBLE_EQ(shots[0].volume, 0.5);

  // Sets both the manager's volume field and the volume of the effects source. An ordinary effect
  // is then scaled twice: Seat1 is recorded at 0.1 times 0.1, about 0.01, and the click at 0.1
  // times 0.5, about 0.05.
  s.sound->ChangeVolume(0.1F);
  EXPECT_FLOAT_EQ(s.sound->volume, 0.1F);
  // A tolerance is needed because 0.1F widened to double is not exactly 0.1.
  EXPECT_NEAR(s.effects->volume(), 0.1, 1e-6);
  s.manager->ChangeState(Sound::BUTTONCLICKSOUND);
  s.manager->ChangeState(Sound::SEAT_1);
  s.sound->PlaySound(SoundManager::SoundType::TAUNT_HI_FIVE);
  shots = s.Shots();
  ASSERT_EQ(shots.size(), 3u);
  // As heard: the source's volume times the play's own scale.
  EXPECT_EQ(shots[0].clip, "ButtonClick");
  // The record holds the product of both factors, so dividing by the source's volume leaves the
  // scale passed with the play: 0.05 / 0.1 = 0.5.
  EXPECT_NEAR(shots[0].volume / s.effects->volume(), 0.5, 1e-6);
  EXPECT_EQ(shots[1].clip, "Seat1");
  EXPECT_NEAR(shots[1].volume / s.effects->volume(), 0.1, 1e-6);
  EXPECT_EQ(shots[2].clip, "TauntHiFive");
  EXPECT_NEAR(shots[2].volume / s.effects->volume(), 0.1, 1e-6);

  // Back at full volume both factors are 1, which shows that the earlier reduction does not stick.
  s.sound->ChangeVolume(1);
  s.manager->ChangeState(Sound::SEAT_1);
  shots = s.Shots();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_DOUBLE_EQ(shots[0].volume, 1.0);
}

TEST(SoundManager, PlaySoundPlaysTheClipOfItsTypeAndATypeWithoutAClipLogsOnce) {
  Sounds s;
  s.sound->PlaySound(SoundManager::SoundType::IN_GAME_TEXT_MESSAGE);
  s.sound->PlaySound(SoundManager::SoundType::CLICK);
  s.sound->PlaySound(SoundManager::SoundType::LOSE_GAME);
  s.sound->PlaySound(SoundManager::SoundType::TAUNT_PUNCH);
  // The second call for the empty slot must stay silent in the console as well, as the count of 1
  // below checks.
  s.sound->PlaySound(SoundManager::SoundType::TAUNT_PUNCH);
  // The highest slot filled above is 59, so 60 lies past the end and -1 before the start. Both
  // must be turned down with a message before the list is indexed.
  s.sound->PlaySound(static_cast<SoundManager::SoundType>(60));
  s.sound->PlaySound(static_cast<SoundManager::SoundType>(-1));
  std::vector<std::string> clips;
  for (const auto& shot : s.Shots()) clips.push_back(shot.clip);
  EXPECT_EQ(clips, (std::vector<std::string>{"InGameTextMessage", "Click", "LoseGame"}));
  EXPECT_EQ(s.console.Count("no clip for sound type 27"), 1);
  EXPECT_TRUE(s.console.Contains("no sound type 60"));
  EXPECT_TRUE(s.console.Contains("no sound type -1"));
}

TEST(SoundManager, MutedEffectsStayMutedAcrossARestartOfTheStoredSettings) {
  Sounds s;
  s.manager->ChangeState(Sound::MUTESOUND);
  EXPECT_EQ(UserPrefs::Sound, 0);
  EXPECT_TRUE(s.effects->mute);
  // The default 5 is neither of the stored values 0 and 1, so a key that was never written would
  // show up as 5.
  EXPECT_EQ(platform::Prefs::GetInt("Sound", 5), 0);
  s.manager->ChangeState(Sound::SEAT_0);
  auto shots = s.Shots();
  // Muting does not skip the play. The shot is still recorded, with a volume of 0.
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_DOUBLE_EQ(shots[0].volume, 0.0) << "nothing audible while muted";

  // The next launch reads the store back from the disk.
  platform::Prefs::Reload();
  // The values in memory are deliberately set to the opposite, so the muted state can come back
  // from the store alone.
  UserPrefs::Sound = 1;
  s.effects->mute = false;
  UserPrefs::InitDefaultValues();
  EXPECT_EQ(UserPrefs::Sound, 0);
  // InitDefaultValues restores the preference but the source still has mute set to false; this
  // call carries the preference over to the source.
  s.sound->StartVolume();
  EXPECT_TRUE(s.effects->mute);

  s.manager->ChangeState(Sound::UNMUTESOUND);
  EXPECT_EQ(UserPrefs::Sound, 1);
  EXPECT_FALSE(s.effects->mute);
  platform::Prefs::Reload();
  EXPECT_EQ(platform::Prefs::GetInt("Sound", 5), 1);
}

TEST(SoundManager, UnmutingTheMusicStartsItAgainAndBothSwitchesAreStored) {
  Sounds s;
  // The constructor cleared the record, so this start of the music is the one entry expected.
  s.sound->StartVolume();
  ASSERT_EQ(s.music->played().size(), 1u);
  EXPECT_EQ(s.music->played()[0].clip, "Music");
  EXPECT_TRUE(s.music->isPlaying());

  s.manager->ChangeState(Sound::MUTEMUSIC);
  EXPECT_EQ(UserPrefs::Music, 0);
  EXPECT_TRUE(s.music->mute);
  platform::Prefs::Reload();
  EXPECT_EQ(platform::Prefs::GetInt("Music", 5), 0);
  // Lets time pass while the music is muted, so that unmuting happens well after the first start.
  s.engine.Step(1);

  s.manager->ChangeState(Sound::UNMUTEMUSIC);
  EXPECT_EQ(UserPrefs::Music, 1);
  EXPECT_FALSE(s.music->mute);
  // Unmuting adds a second play to the record. Lifting the mute flag alone would leave it at one.
  ASSERT_EQ(s.music->played().size(), 2u) << "started again from its beginning";
  EXPECT_EQ(s.music->played()[1].clip, "Music");
  EXPECT_DOUBLE_EQ(s.music->played()[1].volume, 1.0);
  EXPECT_TRUE(s.music->isPlaying());
  platform::Prefs::Reload();
  EXPECT_EQ(platform::Prefs::GetInt("Music", 5), 1);
  // The effects record was last cleared in the constructor, so this covers StartVolume and both
  // music switches.
  EXPECT_TRUE(s.Shots().empty()) << "the switches play no effect";
}

}  // namespace
