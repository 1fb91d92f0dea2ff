// The launch scene's sound manager: every clip it names is there, so each sound type and each
// sound event plays its own clip, and the music starts at launch.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/Links.h"
#include "core/GameManager.h"
#include "core/SoundManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/media/AudioSource.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackRestSettings.h"
#include "tests/support/TestEngine.h"

namespace {

using testing_support::TestEngine;

// The effects source records the clips it played, and each step here triggers one sound, reads the
// record and clears it. The clip names go into a set, so the set's size tells whether two sounds
// share a clip.
TEST(LaunchSceneSounds, EverySoundTypeAndEveryEventPlaysAClipOfItsOwnAndTheMusicStarts) {
  platform::ConsoleCapture console;
  TestEngine engine;
  testing_support::LoopbackHttpServer rest;
  platform::Resources::SetRoot(KOLVISA_RESOURCES);
  // The resources root, the REST address and the links are set before the scene loads, since its
  // objects can use them as soon as they start.
  testing_support::UseLoopbackRestService(rest.Url("/v0.1"));
  app::InstallLinks();
  ASSERT_TRUE(platform::Resources::LoadScene("Launch"));
  engine.RunFrames(2);
  GameManager* manager = GameManager::Instance();
  SoundManager* sound = SoundManager::Instance();
  ASSERT_NE(manager, nullptr);
  ASSERT_NE(sound, nullptr);
  EXPECT_FALSE(console.Contains("[SoundManager]")) << "every clip of the scene is set";
  auto* effects = sound->GetComponent<platform::AudioSource>();
  ASSERT_NE(effects, nullptr);
  ASSERT_TRUE(sound->MusicAudioSource);
  auto* music = sound->MusicAudioSource->GetComponent<platform::AudioSource>();
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->isPlaying());
  ASSERT_FALSE(music->played().empty());
  EXPECT_EQ(music->played().back().clip, "Music");
  EXPECT_TRUE(music->played().back().loop);

  // Drops whatever the launch itself played, so that the sizes below count from zero.
  effects->ClearPlayed();
  std::set<std::string> clips;
  for (int type = 0; type < SoundManager::kSoundTypeCount; ++type) {
    sound->PlaySound(static_cast<SoundManager::SoundType>(type));
    // Silence and a double play both stop the test here, which also keeps the index 0 on the next
    // line valid.
    ASSERT_EQ(effects->played().size(), 1u) << type;
    clips.insert(effects->played()[0].clip);
    effects->ClearPlayed();
  }
  EXPECT_EQ(clips.size(), static_cast<std::size_t>(SoundManager::kSoundTypeCount)) << "one clip per type";

  clips.clear();
  for (UserPrefs::LangTypeEnum language : {UserPrefs::LangTypeEnum::EN, UserPrefs::LangTypeEnum::AR}) {
    UserPrefs::LangType = language;
    // Relies on SEAT_0 to WIN_HAND being consecutive values. The 18 events run once per language,
    // 36 plays in all: 11 events repeat their clip in the second language and 7 bring another,
    // which leaves 25 names.
    for (int event = static_cast<int>(GameManager::SoundState::SEAT_0);
         event <= static_cast<int>(GameManager::SoundState::WIN_HAND); ++event) {
      manager->ChangeState(static_cast<GameManager::SoundState>(event));
      ASSERT_EQ(effects->played().size(), 1u) << event;
      clips.insert(effects->played()[0].clip);
      effects->ClearPlayed();
    }
  }
  // The click is the 26th name, so its clip must differ from all the event clips too.
  manager->ChangeState(GameManager::SoundState::BUTTONCLICKSOUND);
  ASSERT_EQ(effects->played().size(), 1u);
  clips.insert(effects->played()[0].clip);
  // 18 events, 7 of them with a second voice, and the click.
  EXPECT_EQ(clips.size(), 26u);
  EXPECT_FALSE(console.Contains("[SoundManager]"));
}

}  // namespace
