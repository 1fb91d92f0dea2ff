// Voice chat's local adjustments over its participant table, its speech event and the game's
// sound volume while it runs.
#include "social/VoiceChatManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "core/SoundManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "tests/support/TestEngine.h"

namespace {

// Drives the one VoiceChatManager that SetUp obtains and reads back what each call leaves behind:
// a participant's mute and volume adjustment, the microphone's own adjustment, the raised events
// and the SoundManager's volume. Participants are found by name, so calls for an unknown name must
// leave the table alone. SignIn takes effect within the call, while LoginAndInit completes only as
// frames run, so the login tests run the engine between asking and checking.
struct VoiceChatManagerTest : ::testing::Test {
  testing_support::TestEngine engine;
  VoiceChatManager* voice = nullptr;

  void SetUp() override {
    voice = VoiceChatManager::Instance();
    ASSERT_NE(voice, nullptr);
  }
};

TEST_F(VoiceChatManagerTest, IsMadeOnFirstUseAndStaysTheOne) {
  EXPECT_EQ(platform::Scene::FindObjectOfType<VoiceChatManager>(), voice);
  EXPECT_EQ(VoiceChatManager::Instance(), voice);
}

TEST_F(VoiceChatManagerTest, TheVolumeSliderMapsToTheWholeAdjustment) {
  struct Case {
    float volume;
    int adjustment;
  };
  // The expected values fit (volume - 0.5) * 40 rounded down: 0.01 gives -19.6, so -20, and 0.99
  // gives 19.6, so 19. Zero is the exception: it drops to -50 instead of -20, and NaN is treated
  // the same way.
  for (const Case c :
       {Case{0.0F, -50}, Case{0.01F, -20}, Case{0.1F, -16}, Case{0.25F, -10}, Case{0.35F, -6}, Case{0.5F, 0},
        Case{0.52F, 0}, Case{0.7F, 8}, Case{0.99F, 19}, Case{1.0F, 20},
        // Outside the slider's range: kept within it.
        Case{1.5F, 20}, Case{-0.5F, -50}, Case{std::numeric_limits<float>::quiet_NaN(), -50}}) {
    EXPECT_EQ(VoiceChatManager::VolumeAdjustment(c.volume), c.adjustment) << c.volume;
    // The same name is added again on every pass, so the lookup below must still find the entry
    // that was just adjusted.
    voice->AddParticipant("Rami");
    voice->AdjustPlayerVolume(c.volume, "Rami");
    ASSERT_NE(voice->FindParticipant("Rami"), nullptr);
    EXPECT_EQ(voice->FindParticipant("Rami")->localVolumeAdjustment, c.adjustment) << c.volume;
  }
}

TEST_F(VoiceChatManagerTest, MuteFlagsReachOnlyTheirTarget) {
  voice->MuteMyself(true);
  // Muting uses the same -50 as a slider at zero, and unmuting returns to the neutral 0.
  EXPECT_EQ(voice->MicrophoneAdjustment(), -50);
  voice->MuteMyself(false);
  EXPECT_EQ(voice->MicrophoneAdjustment(), 0);

  voice->AddParticipant("Rami");
  // A second participant shows that a mute does not spill over to others.
  voice->AddParticipant("Lina");
  voice->LocalMuteOther("Rami", true);
  EXPECT_TRUE(voice->FindParticipant("Rami")->localMute);
  EXPECT_FALSE(voice->FindParticipant("Lina")->localMute);
  voice->LocalMuteOther("Rami", false);
  EXPECT_FALSE(voice->FindParticipant("Rami")->localMute);

  // A name with no participant changes nothing and adds nobody.
  voice->LocalMuteOther("Nobody", true);
  // On a real participant 0.8 would give 12, so Lina's 0 below shows the call did not land on her.
  voice->AdjustPlayerVolume(0.8F, "Nobody");
  EXPECT_EQ(voice->FindParticipant("Nobody"), nullptr);
  EXPECT_EQ(voice->FindParticipant("Lina")->localVolumeAdjustment, 0);
  EXPECT_EQ(voice->MicrophoneAdjustment(), 0) << "another player's mute is not the microphone's";

  voice->RemoveParticipant("Rami");
  // A removed name counts as unknown again: muting it must not bring the entry back.
  voice->LocalMuteOther("Rami", true);
  EXPECT_EQ(voice->FindParticipant("Rami"), nullptr);
}

TEST_F(VoiceChatManagerTest, TheSpeechEventReachesItsSubscribersUntilRemoved) {
  std::vector<std::tuple<std::string, std::string, bool>> heard;
  // The token identifies this subscription and is needed to remove it below.
  const platform::EventToken token =
      voice->OnSpeechDetectedEvent.Add([&](const std::string& user, const std::string& channel,
                                           bool speaking) { heard.emplace_back(user, channel, speaking); });
  voice->SpeechDetected("Rami", "table-7", true);
  voice->SpeechDetected("Rami", "table-7", false);
  voice->OnSpeechDetectedEvent.Remove(token);
  // Raised after the removal, so the expected list ends with the two earlier entries.
  voice->SpeechDetected("Lina", "table-7", true);
  EXPECT_EQ(heard, (std::vector<std::tuple<std::string, std::string, bool>>{{"Rami", "table-7", true},
                                                                            {"Rami", "table-7", false}}));
}

TEST_F(VoiceChatManagerTest, TheGameIsQuieterWhileVoiceChatRuns) {
  auto& sounds = platform::SceneObject::Create("SoundManager").AddComponent<SoundManager>();
  // The volume checks read this object, so it has to be the shared instance.
  ASSERT_EQ(SoundManager::Instance(), &sounds);
  voice->SignIn();
  EXPECT_FLOAT_EQ(sounds.volume, 0.1F);
  // Signing in twice must not lower the volume twice; scaling 0.1 by 0.1 again would give 0.01.
  voice->SignIn();
  EXPECT_FLOAT_EQ(sounds.volume, 0.1F);
  voice->Shutdown();
  EXPECT_FLOAT_EQ(sounds.volume, 1.0F);
  EXPECT_FALSE(voice->SignedIn());
}

// No SoundManager is created here, so signing in and shutting down have to work without one.
TEST_F(VoiceChatManagerTest, SigningInWithoutASoundManagerChangesNothingElse) {
  voice->SignIn();
  EXPECT_TRUE(voice->SignedIn());
  voice->Shutdown();
  EXPECT_FALSE(voice->SignedIn());
}

TEST_F(VoiceChatManagerTest, TheLoginComesAFrameLaterOnceHoweverOftenItIsAskedFor) {
  // Capturing starts before the first login so that its messages are included.
  platform::ConsoleCapture console;
  int logins = 0;
  voice->OnUserLoggedInEvent.Add([&] { ++logins; });
  voice->LoginAndInit();
  // Arrives while the first login is pending: it is reported as running and starts no second one,
  // so the count below stops at 1.
  voice->LoginAndInit();
  EXPECT_EQ(logins, 0) << "not within the call";
  EXPECT_FALSE(voice->SignedIn());
  EXPECT_TRUE(voice->LoggingIn());
  engine.RunFrames(1);
  EXPECT_EQ(logins, 1);
  EXPECT_TRUE(voice->SignedIn());
  EXPECT_FALSE(voice->LoggingIn());
  voice->LoginAndInit();
  // More frames than a login needs, so a wrongly started second one would show up in the count.
  engine.RunFrames(3);
  EXPECT_EQ(logins, 1) << "signed in already";
  EXPECT_TRUE(console.Contains("[VoiceChatManager] logging in"));
  EXPECT_TRUE(console.Contains("[VoiceChatManager] a login is running"));
  EXPECT_TRUE(console.Contains("[VoiceChatManager] logged in"));
  EXPECT_TRUE(console.Contains("[VoiceChatManager] already logged in"));
}

TEST_F(VoiceChatManagerTest, AShutDownDropsARunningLoginAndANewOneMayFollow) {
  int logins = 0;
  voice->OnUserLoggedInEvent.Add([&] { ++logins; });
  voice->LoginAndInit();
  voice->Shutdown();
  // A login completes in one frame, so after three a count of 0 means it was dropped, not merely
  // late.
  engine.RunFrames(3);
  EXPECT_EQ(logins, 0);
  EXPECT_FALSE(voice->SignedIn());
  // Shutdown must also clear the running state, or this call would be turned down as a login in
  // progress.
  voice->LoginAndInit();
  engine.RunFrames(1);
  EXPECT_EQ(logins, 1);
  voice->Shutdown();
  EXPECT_FALSE(voice->SignedIn());
}

}  // namespace
