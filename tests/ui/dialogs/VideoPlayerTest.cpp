// The video player over the headless platform player: the intro (no controls, a tap skips it)
// and tagged clips with their overlay, quit confirmation and analytics events.
#include "ui/dialogs/VideoPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Input.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/media/VideoPlayer.h"
#include "platform/vendor/Vendor.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Camera.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/UIRoot.h"
#include "services/AppEventsManager.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/RecordingAppEvents.h"
#include "tests/support/vendor/ServiceReports.h"
#include "ui/dialogs/GenericDialogueBox.h"
#include "ui/dialogs/ReplayVideoDialog.h"

namespace {

using platform::SceneObject;
using testing_support::TestEngine;

// Plays a four-second clip through a VideoPlayer component and checks when its callbacks, overlay
// and analytics appear. SetUp builds the camera, the overlay layer, the dialog root and then the
// player. The callbacks passed to PlayVideo append to `calls`, while hooks on the recording
// vendors append to `events` and `appEvents`. The tests move the manual clock past the 3 s start
// and the 4 s end and compare those vectors, so the order of entries matters as much as their
// presence.
constexpr const char* kIntro = "Videos/Intro";  // 4 s

SceneObject& UiRoot(const char* name) {
  SceneObject& root = SceneObject::Create(name);
  root.AddComponent<platform::UIRoot>();
  root.AddComponent<platform::Panel>();
  return root;
}

// Member order matters here: `engine` is built first and destroyed last, `analytics` binds to a
// member of `services`, and `appEventsSwap` takes the already built `appEventsService`. Moving one
// of these above what it uses would read an unbuilt member.
struct VideoPlayerTest : ::testing::Test {
  TestEngine engine;
  testing_support::RecordedServices services;
  std::shared_ptr<testing_support::RecordingAnalytics>& analytics = services.analytics;
  std::shared_ptr<testing_support::RecordingAppEvents> appEventsService =
      std::make_shared<testing_support::RecordingAppEvents>();
  platform::ScopedVendor<platform::AppEvents> appEventsSwap{appEventsService};
  platform::Camera* camera = nullptr;
  SceneObject* layer = nullptr;
  VideoPlayer* player = nullptr;
  std::vector<std::string> calls;
  std::vector<std::string> events;
  std::vector<std::string> appEvents;

  // The hooks are installed before AppEventsManager is created, so whatever it sends while
  // starting goes through them too. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    platform::Resources::SetRoot(TestEngine::GameResources());
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    camera = &SceneObject::Create("VideoCamera").AddComponent<platform::Camera>();
    layer = &UiRoot("VideoPlayerLayer");
    UiRoot("DialogueUI").SetTag("DialogueUI");
    player = &SceneObject::Create("GameManager").AddComponent<VideoPlayer>();
    // The game manager, made by the dialog's click sound, sends start-up events of its own.
    analytics->onCall = [this](const testing_support::RecordedCall& call) {
      // The name is compared first, so `args.at(0)` is read just for design events.
      // "Tutorial:GameFeatures:WATCHED" is kept, while a name beginning with "APP:" is dropped and
      // cannot upset the exact comparisons.
      if (call.name == "AddDesignEvent" && !call.args.at(0).starts_with("APP:"))
        events.push_back(call.args[0]);
    };
    appEventsService->onCall = [this](const testing_support::RecordedCall& call) {
      if (call.name == "LogEvent") appEvents.push_back(call.args.at(0));
    };
    auto& appEventsManager = SceneObject::Create("AppEventsManager").AddComponent<AppEventsManager>();
    ASSERT_TRUE(engine.RunUntil([&] { return appEventsManager.initialized(); }, 5));
  }

  // The 5 ends up as the camera's depth. The empty tag is what keeps the clip out of the
  // analytics, and the callbacks write to `calls`, so a test must read that vector and not a
  // return value.
  void PlayIntro() {
    player->PlayVideo(
        kIntro, [this] { calls.push_back("start"); }, [this] { calls.push_back("complete"); }, true, true, 5,
        "");
  }
  // The tag becomes the prefix of the reported event: "Tutorial:HowToPlay" gives
  // "Tutorial:HowToPlay:WATCHED" or "Tutorial:HowToPlay:CLOSED". With both flags false the clip
  // gets an overlay and ignores taps.
  void PlayTutorial(const std::string& clip, const std::string& tag) {
    player->PlayVideo(
        clip, [this] { calls.push_back("start"); }, [this] { calls.push_back("complete"); }, false, false, 2,
        tag);
  }
  // A frame runs between touch down and touch up, so the press is there for one update before it
  // is released. The second frame leaves the input idle for the next step.
  void Tap() {
    platform::Input::TouchDown(0, {100, 100});
    engine.RunFrames(1);
    platform::Input::TouchUp(0);
    engine.RunFrames(1);
  }
  int Count(const std::string& what) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), what));
  }
  // A missing object or button gives false instead of a null dereference, so callers can wrap the
  // whole lookup in ASSERT_TRUE.
  static bool Press(SceneObject* object) {
    auto* button = object ? object->GetComponent<platform::Button>() : nullptr;
    return button && button->Click();
  }
};

TEST_F(VideoPlayerTest, IntroStartsThreeSecondsAfterPreparationAndCompletesAtItsEnd) {
  PlayIntro();
  EXPECT_FLOAT_EQ(camera->depth, 5);
  ASSERT_TRUE(player->videoPlayer);
  EXPECT_EQ(&player->videoPlayer->object(), &camera->object());
  EXPECT_FALSE(player->PlayerUI) << "the intro has no controls";
  EXPECT_TRUE(layer->children().empty());

  // The checks stand at 2.9 s, 3.1 s and 4.1 s. The start falls between the first two and the
  // completion before the third, so the clip's 4 s run from its preparation; counted from the
  // start callback they would end at 7 s.
  engine.Step(2.9);
  EXPECT_TRUE(calls.empty());
  engine.Step(0.2);
  EXPECT_EQ(calls, (std::vector<std::string>{"start"}));
  engine.Step(1.0);
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "complete"}));
  EXPECT_FALSE(player->videoPlayer);
  // The player's reference is empty at once, but the component gets one frame to leave the scene
  // before the search.
  engine.RunFrames(1);
  EXPECT_EQ(platform::Scene::FindObjectOfType<platform::VideoPlayer>(true), nullptr);
  EXPECT_TRUE(events.empty()) << "an untagged clip sends nothing";
  EXPECT_TRUE(appEvents.empty());
}

TEST_F(VideoPlayerTest, TheStartComesThreeRealSecondsAfterPreparationWhileTheGameIsPaused) {
  // With the time scale at 0 a scaled timer would stand still, so a start between 2.9 s and 3.1 s
  // shows that the delay runs on unscaled time.
  platform::Time::SetTimeScale(0);
  PlayIntro();
  engine.Step(2.9);
  EXPECT_TRUE(calls.empty());
  engine.Step(0.2);
  EXPECT_EQ(calls, (std::vector<std::string>{"start"}));
}

TEST_F(VideoPlayerTest, ATapSkipsTheIntroWithStartThenCompleteInOneFrame) {
  PlayIntro();
  engine.Step(1);
  platform::Input::TouchDown(0, {100, 100});
  engine.RunFrames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "complete"}));
  platform::Input::TouchUp(0);
  // The tap came at 1 s; one frame and 2.5 s more reach just over 3.5 s, past the 3 s mark, which
  // adds the second "start".
  engine.Step(2.5);
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "complete", "start"})) << "the 3 s start still comes";
  engine.Step(3);
  // A tap after the clip is gone must leave both counts as they were.
  Tap();
  EXPECT_EQ(Count("complete"), 1);
  EXPECT_EQ(Count("start"), 2);
}

TEST_F(VideoPlayerTest, TaggedClipShowsItsOverlayAndReportsWatchedOnce) {
  PlayTutorial(kIntro, "Tutorial:GameFeatures");
  EXPECT_FLOAT_EQ(camera->depth, 2);
  ASSERT_TRUE(player->PlayerUI);
  EXPECT_EQ(player->PlayerUI->parent(), layer);
  EXPECT_FLOAT_EQ(player->PlayerUI->GetComponent<platform::Panel>()->alpha(), 1);
  Tap();
  EXPECT_TRUE(player->videoPlayer) << "a tutorial clip ignores taps";
  // Two frames of the tap plus 4.5 s pass the clip's 4 s end, so the start, the completion and the
  // WATCHED event are all in by now.
  engine.Step(4.5);
  EXPECT_EQ(events, (std::vector<std::string>{"Tutorial:GameFeatures:WATCHED"}));
  EXPECT_EQ(appEvents, events) << "the app event goes with the design event";
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "complete"}));
  engine.RunFrames(1);
  EXPECT_TRUE(layer->children().empty()) << "the overlay goes with the clip";
}

TEST_F(VideoPlayerTest, QuitAndOkClosesTheClipAndReportsClosed) {
  PlayTutorial(kIntro, "Tutorial:GameFeatures");
  ASSERT_TRUE(Press(player->PlayerUI->Find("QuitBtn")));
  auto* dialog = platform::Scene::FindObjectOfType<GenericDialogueBox>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->object().name(), "DialogueBox");
  EXPECT_EQ(dialog->object().parent()->name(), "DialogueUI") << "the shared dialog root keeps its name";
  engine.RunFrames(3);
  ASSERT_TRUE(Press(dialog->object().Find("dialogueParent/OK")));
  EXPECT_EQ(events, (std::vector<std::string>{"Tutorial:GameFeatures:CLOSED"}));
  EXPECT_EQ(appEvents, events);
  // There is no "start" in the list because just a few frames have passed, well short of the 3 s
  // delay.
  EXPECT_EQ(calls, (std::vector<std::string>{"complete"}));
  // 5 s go past both the delayed start and the clip's natural end, the moments at which a second
  // completion or a WATCHED event could still arrive.
  engine.Step(5);
  EXPECT_EQ(events.size(), 1u) << "no WATCHED after a close";
  EXPECT_EQ(Count("complete"), 1);
  EXPECT_EQ(platform::Scene::FindObjectOfType<GenericDialogueBox>(true), nullptr);
}

TEST_F(VideoPlayerTest, QuitAndCancelLeavesTheClipPlaying) {
  PlayTutorial(kIntro, "Tutorial:HowToPlay");
  ASSERT_TRUE(Press(player->PlayerUI->Find("QuitBtn")));
  auto* dialog = platform::Scene::FindObjectOfType<GenericDialogueBox>();
  ASSERT_NE(dialog, nullptr);
  engine.RunFrames(3);
  ASSERT_TRUE(Press(dialog->object().Find("dialogueParent/CANCEL")));
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(appEvents.empty());
  EXPECT_TRUE(calls.empty()) << "nothing completes";
  EXPECT_TRUE(player->videoPlayer);
  // The clip runs on to its end after CANCEL, and the single WATCHED entry shows that the quit
  // request left no CLOSED event behind.
  engine.Step(4.5);
  EXPECT_EQ(events, (std::vector<std::string>{"Tutorial:HowToPlay:WATCHED"}));
}

TEST_F(VideoPlayerTest, OkAfterTheClipEndedDoesNotCompleteTwice) {
  PlayTutorial(kIntro, "Tutorial:HowToPlay");
  ASSERT_TRUE(Press(player->PlayerUI->Find("QuitBtn")));
  auto* dialog = platform::Scene::FindObjectOfType<GenericDialogueBox>();
  ASSERT_NE(dialog, nullptr);
  // The clip ends while the dialog is still open. OK then has nothing left to close, so it adds
  // neither a CLOSED event nor a second "complete".
  engine.Step(4.5);
  ASSERT_TRUE(Press(dialog->object().Find("dialogueParent/OK")));
  EXPECT_EQ(events, (std::vector<std::string>{"Tutorial:HowToPlay:WATCHED"}));
  EXPECT_EQ(Count("complete"), 1);
}

TEST_F(VideoPlayerTest, AClipWithoutACompletionRunsThePreviousOne) {
  PlayIntro();
  Tap();
  // Clearing removes the first clip's entries, so the "complete" found below must come from the
  // second tap, through the first clip's callback that the player kept.
  calls.clear();
  player->PlayVideo(
      kIntro, [this] { calls.push_back("start-2"); }, nullptr, true, true, 5, "");
  Tap();
  EXPECT_EQ(calls, (std::vector<std::string>{"start-2", "complete"}));
}

TEST_F(VideoPlayerTest, APlaybackErrorStartsAtOnceAndOnlyATapCompletes) {
  platform::ConsoleCapture capture;
  player->PlayVideo(
      "Videos/NoSuchClip", [this] { calls.push_back("start"); }, [this] { calls.push_back("complete"); },
      true, true, 5, "");
  // Checked before a frame has run: the error path calls the start callback inside PlayVideo
  // itself.
  EXPECT_EQ(calls, (std::vector<std::string>{"start"}));
  EXPECT_TRUE(capture.Contains(platform::LogLevel::Warning, "[VideoPlayer] Play Movie Error: "));
  engine.Step(5);
  EXPECT_EQ(calls, (std::vector<std::string>{"start"}));
  Tap();
  // The first "start" is from the error and the other two entries are from the tap, which calls
  // start and complete together as it does for a clip that plays.
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "start", "complete"}));
}

TEST_F(VideoPlayerTest, WithoutAVideoCameraTheClipPlaysOnItsOwnObject) {
  platform::ConsoleCapture capture;
  // The destroyed camera gets a frame to go, so PlayIntro finds none and puts the video component
  // on the player's own object.
  platform::Destroy(&camera->object());
  engine.RunFrames(1);
  PlayIntro();
  ASSERT_TRUE(player->videoPlayer);
  EXPECT_EQ(&player->videoPlayer->object(), &player->object());
  EXPECT_TRUE(capture.Contains("VideoCamera"));
  engine.Step(4.2);
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "complete"}));
}

TEST_F(VideoPlayerTest, TheReplayDialogLayoutHoldsItsPanelAndBothButtons) {
  SceneObject* root = platform::Scene::FindWithTag("DialogueUI");
  ASSERT_NE(root, nullptr);
  SceneObject* dialog = platform::Resources::Instantiate("MenusPrefab/ReplayVideoDialog", root);
  ASSERT_NE(dialog, nullptr);
  auto* replay = dialog->GetComponent<ReplayVideoDialog>();
  ASSERT_NE(replay, nullptr);
  ASSERT_TRUE(replay->Popup);
  EXPECT_EQ(replay->Popup->name(), "Popup");
  ASSERT_TRUE(replay->GameStartButton);
  ASSERT_TRUE(replay->ReplayButton);
  // Two references wired to the same button would pass the other checks, so their difference is
  // tested on its own.
  EXPECT_NE(replay->GameStartButton.get(), replay->ReplayButton.get());
  EXPECT_EQ(replay->GameStartButton->object().parent(), replay->Popup.get());
  EXPECT_EQ(replay->ReplayButton->object().parent(), replay->Popup.get());
}

}  // namespace
