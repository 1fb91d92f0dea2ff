// Screen transitions on the manual clock, with the system and its fade panel as the launch scene
// builds them: when the leaving screen goes, what the arriving one shows, how the bars slide.
#include "ui/widgets/ScreenTransitionSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Layout.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/UIInput.h"
#include "platform/widgets/UIRoot.h"
#include "tests/support/TestEngine.h"
#include "ui/widgets/BaseTransition.h"

namespace {

using platform::Ref;
using platform::SceneObject;
using platform::Vector3;
using testing_support::TestEngine;

// Climbs three levels from the fixture folder and enters resources, so root/a/b/c gives
// root/resources. Moving the fixture folder to another depth breaks every test built on this
// fixture.
std::filesystem::path GameResources() {
  return TestEngine::FixtureResources().parent_path().parent_path().parent_path() / "resources";
}

// The launch scene's own entry for the system, built alone.
SceneObject* BuildSystemFromLaunchScene() {
  // A file that cannot be opened or parsed makes parse throw, and a scene without roots makes at
  // throw. Null comes back only when no root has the wanted name.
  std::ifstream in(GameResources() / "Launch.json");
  const nlohmann::json scene = nlohmann::json::parse(in);
  // The first root with the name wins; a root without one reads as an empty string and is passed
  // over.
  for (const nlohmann::json& root : scene.at("roots"))
    if (root.value("name", "") == "ScreenTransitionSystem")
      return platform::Resources::Instantiate(std::make_shared<platform::Layout>("Launch", root));
  return nullptr;
}

// An arriving screen that notes, as it is shown, what the fade and the leaving screen were.
class RecordingTransition : public DefaultTransition {
 public:
  // Both references may stay unset: Show then records -1 for the fade and counts the leaving
  // screen as gone.
  Ref<platform::Panel> fade;
  Ref<SceneObject> leaving;
  int shows = 0;
  // -1 lies outside the alpha range, so a value never recorded cannot pass for a clear or an
  // opaque fade.
  float fadeAlphaAtShow = -1;
  bool leavingGoneAtShow = false;
  double shownAt = -1;

  // Everything is recorded before the base Show runs, so the notes hold the state the arriving
  // screen met and not what showing it changed.
  void Show() override {
    ++shows;
    fadeAlphaAtShow = fade ? fade->alpha() : -1;
    // Destruction completes later than the call that asks for it, so a screen already marked
    // counts as gone here even though its reference still resolves.
    leavingGoneAtShow = !leaving || leaving->IsMarkedForDestroy();
    shownAt = clockNow ? clockNow() : -1;
    DefaultTransition::Show();
  }
  // Set by the test to read the engine clock; left empty, shownAt stays at -1.
  std::function<double()> clockNow;
};

struct ScreenTransitionSystemTest : ::testing::Test {
  TestEngine engine;
  ScreenTransitionSystem* system = nullptr;
  platform::Panel* fade = nullptr;
  double started = 0;

  // The resource root is set before the launch entry is instantiated, and Instance is asked only
  // after that. A failed ASSERT here makes the test framework skip the test body, so tests can use
  // system and fade without null checks.
  void SetUp() override {
    platform::Resources::SetRoot(GameResources());
    SceneObject* built = BuildSystemFromLaunchScene();
    ASSERT_NE(built, nullptr) << "the launch scene holds the transition system";
    system = ScreenTransitionSystem::Instance();
    ASSERT_NE(system, nullptr);
    ASSERT_TRUE(system->fadePanel);
    fade = system->fadePanel.get();
  }

  // A screen: a root with a UI root, a panel and the transition kind T.
  template <typename T>
  T& Screen(const std::string& name) {
    SceneObject& root = SceneObject::Create(name);
    root.AddComponent<platform::UIRoot>();
    auto& panel = root.AddComponent<platform::Panel>();
    T& transition = root.AddComponent<T>();
    // The panel is handed over explicitly; the tests read a screen's visibility as the alpha of
    // this same panel.
    transition.basePanel = Ref<platform::Panel>(&panel);
    return transition;
  }

  double Now() { return engine.engine().time().time; }
};

TEST_F(ScreenTransitionSystemTest, TheLaunchScenesFadePanelIsClearAboveTheScreensAndTakesNoTouches) {
  EXPECT_EQ(fade->alpha(), 0.0f);
  EXPECT_GT(fade->depth(), 0) << "above the screens, whose panels keep depth 0";
  SceneObject& screen = SceneObject::Create("Screen");
  screen.AddComponent<platform::UIRoot>();
  screen.AddComponent<platform::Panel>();
  SceneObject& button = SceneObject::Create("Play", &screen);
  button.AddComponent<platform::Sprite>().SetDimensions(200, 80);
  button.AddComponent<platform::BoxCollider2D>();
  button.AddComponent<platform::Button>();
  engine.RunFrames(2);
  const auto centre = platform::UIInput::ScreenPointOf(button);
  // An ASSERT, because the next check dereferences the optional point.
  ASSERT_TRUE(centre.has_value());
  EXPECT_EQ(platform::UIInput::HitTest(*centre), &button) << "the fade panel lets the touch through";
  EXPECT_EQ(fade->object().GetComponent<platform::Collider>(), nullptr);
}

// Runs the transition frame by frame to pin the order: fade opaque, leaving screen marked for
// destruction, arriving screen shown, fade clear.
TEST_F(ScreenTransitionSystemTest, AClosingScreenGoesRightAfterTheFadeIsOpaqueBeforeTheScreenBeneathShows) {
  DefaultTransition& closing = Screen<DefaultTransition>("ArenaScreen");
  RecordingTransition& beneath = Screen<RecordingTransition>("GameSelectionScreen");
  beneath.fade = system->fadePanel;
  beneath.leaving = Ref<SceneObject>(&closing.object());
  beneath.clockNow = [this] { return Now(); };
  Ref<SceneObject> leaving(&closing.object());
  engine.RunFrames(1);

  started = Now();
  // The last argument decides the leaving screen's fate: true destroys it once the fade is opaque,
  // false keeps it in the scene with a transparent panel.
  system->DoTransition(&closing, &beneath, true);
  EXPECT_EQ(beneath.basePanel->alpha(), 0.0f) << "the arriving screen is hidden at once";
  // The one-second limit turns a Show that never comes into a failure of the ASSERT after the loop
  // instead of an endless loop.
  while (beneath.shows == 0 && Now() - started < 1) {
    EXPECT_FALSE(leaving->IsMarkedForDestroy()) << "not before the fade is opaque, at " << Now() - started;
    engine.RunFrames(1);
  }
  ASSERT_EQ(beneath.shows, 1);
  EXPECT_EQ(beneath.fadeAlphaAtShow, 1.0f);
  EXPECT_TRUE(beneath.leavingGoneAtShow) << "the leaving screen goes before the arriving one shows";
  // Time moves in whole frames, so the show may miss the exact fade time by up to one frame; 1e-9
  // absorbs rounding.
  EXPECT_NEAR(beneath.shownAt - started, ScreenTransitionSystem::FADE_TIME, TestEngine::kFrame + 1e-9);
  // The mark set during the transition needs one more frame before the reference turns empty.
  engine.RunFrames(1);
  EXPECT_FALSE(leaving) << "destroyed";

  engine.Step(ScreenTransitionSystem::FADE_TIME + TestEngine::kFrame);
  EXPECT_EQ(fade->alpha(), 0.0f) << "the fade clears again";
  EXPECT_EQ(beneath.basePanel->alpha(), 1.0f);
}

TEST_F(ScreenTransitionSystemTest, ALeavingScreenKeptStaysInTheSceneTransparent) {
  DefaultTransition& home = Screen<DefaultTransition>("GameSelectionScreen");
  DefaultTransition& arena = Screen<DefaultTransition>("ArenaScreen");
  Ref<SceneObject> kept(&home.object());
  engine.RunFrames(1);

  system->DoTransition(&home, &arena, false);
  engine.Step(ScreenTransitionSystem::FADE_TIME / 2);
  EXPECT_GT(fade->alpha(), 0.0f);
  EXPECT_LT(fade->alpha(), 1.0f);
  EXPECT_EQ(home.basePanel->alpha(), 1.0f) << "the leaving screen shows until the fade is opaque";
  // With the half already run this makes 3.5 fade times, enough for one fade to opaque and one
  // back to clear with time to spare.
  engine.Step(ScreenTransitionSystem::FADE_TIME * 3);

  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->activeInHierarchy());
  EXPECT_EQ(home.basePanel->alpha(), 0.0f);
  EXPECT_EQ(arena.basePanel->alpha(), 1.0f);
  EXPECT_EQ(fade->alpha(), 0.0f);
  engine.Step(1);
  EXPECT_EQ(home.basePanel->alpha(), 0.0f) << "the later redraw of the arriving screen leaves it alone";
}

TEST_F(ScreenTransitionSystemTest, AScreenWithoutALeavingOneIsFullyVisibleAsSoonAsTheFadeClears) {
  // The fade starts opaque so that its clearing can be observed; with no leaving screen there is
  // no fade towards opaque first.
  fade->SetAlpha(1);
  DefaultTransition& first = Screen<DefaultTransition>("LevelSelectorScreen");
  engine.RunFrames(1);
  system->DoTransition(nullptr, &first, false);
  // No frame has run since the call, so this alpha was set inside DoTransition itself.
  EXPECT_EQ(first.basePanel->alpha(), 1.0f) << "hidden and shown in the call";
  engine.Step(ScreenTransitionSystem::FADE_TIME);
  EXPECT_EQ(fade->alpha(), 0.0f);
  EXPECT_EQ(first.basePanel->alpha(), 1.0f);
}

TEST_F(ScreenTransitionSystemTest, NoArrivingScreenChangesNothing) {
  DefaultTransition& home = Screen<DefaultTransition>("GameSelectionScreen");
  engine.RunFrames(1);
  // The destroy flag is true on purpose: without an arriving screen even that is ignored, and the
  // current screen stays visible and alive.
  system->DoTransition(&home, nullptr, true);
  engine.Step(1);
  EXPECT_EQ(fade->alpha(), 0.0f);
  EXPECT_EQ(home.basePanel->alpha(), 1.0f);
  EXPECT_FALSE(home.IsMarkedForDestroy());
}

TEST_F(ScreenTransitionSystemTest, AScreenShownAndThenHiddenWithinItsRedrawStaysHidden) {
  DefaultTransition& arena = Screen<DefaultTransition>("ArenaScreen");
  DefaultTransition& home = Screen<DefaultTransition>("GameSelectionScreen");
  engine.RunFrames(1);
  system->DoTransition(nullptr, &arena, false);
  engine.Step(0.1);
  // The screen shown 0.1 s ago is hidden again as the arriving one, while the redraw from its
  // first show may still be pending.
  system->DoTransition(&home, &arena, false);
  EXPECT_EQ(arena.basePanel->alpha(), 0.0f);
  // This lands 0.25 s after the first show and 0.15 s into the second transition. The check relies
  // on the fade taking longer than 0.15 s, since the second show would otherwise already have made
  // the panel opaque.
  engine.Step(0.15);
  EXPECT_EQ(arena.basePanel->alpha(), 0.0f)
      << "the first show's later redraw does not show it under the fade";
  engine.Step(0.5);
  EXPECT_EQ(arena.basePanel->alpha(), 1.0f);
}

struct BarCase {
  const char* name;
  bool top;
  float startY;
};

// The base fixture already derives from Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
struct TopBottomTest : ScreenTransitionSystemTest, ::testing::WithParamInterface<BarCase> {};

TEST_P(TopBottomTest, ABarSlidesInFromItsSideOverAQuarterSecondAndOutAndBackToRest) {
  const BarCase& c = GetParam();
  TopBottomTransition& screen = Screen<GameSelectionTransition>("GameSelectionScreen");
  SceneObject& bar = SceneObject::Create(c.name, &screen.object());
  bar.transform().SetPosition({0, c.startY, 0});
  (c.top ? screen.topObjects : screen.bottomObjects).emplace_back(&bar);
  engine.RunFrames(1);
  // The rest position is read back after a frame rather than taken from startY, and all later
  // checks are relative to it.
  const Vector3 rest = bar.transform().position();
  // Multiplying an offset by side makes it positive towards the bar's own edge, so the same
  // comparisons serve both bars: -100 for the bottom bar becomes 100.
  const float side = c.top ? 1.0f : -1.0f;
  const float distance = TopBottomTransition::MoveDistance();
  // For a screen height of 1000 the distance would be 0.8 * 1000 / 2 = 400.
  EXPECT_NEAR(distance, 0.8f * platform::Screen::height() / 2, 1e-3) << "0.8 of a screen two units high";

  system->DoTransition(nullptr, &screen, false);
  EXPECT_NEAR(bar.transform().position().y, rest.y + side * distance, 1e-3) << "starts off its side";
  engine.Step(TopBottomTransition::IN_TIME / 2);
  const float midway = bar.transform().position().y;
  EXPECT_GT((midway - rest.y) * side, 0.0f) << "still on its way in";
  EXPECT_LT((midway - rest.y) * side, distance);
  engine.Step(TopBottomTransition::IN_TIME / 2 + TestEngine::kFrame);
  EXPECT_NEAR(bar.transform().position().y, rest.y, 1e-3) << "in place after 0.25 s";

  // Out to the side, hidden behind another screen, then back in: it lands where it rested.
  DefaultTransition& other = Screen<DefaultTransition>("ArenaScreen");
  // The screen is kept, not destroyed, because the same bar must come back in the next transition.
  system->DoTransition(&screen, &other, false);
  engine.Step(ScreenTransitionSystem::FADE_TIME * 3);
  EXPECT_NEAR(bar.transform().position().y, rest.y + side * distance, 1e-3) << "stays out";
  system->DoTransition(&other, &screen, true);
  // The slide starts only when the fade is opaque, so the wait is fade time plus slide time, with
  // two frames of slack. A bar that took its outer position as the new rest would fail the check
  // below.
  engine.Step(ScreenTransitionSystem::FADE_TIME + TopBottomTransition::IN_TIME + 2 * TestEngine::kFrame);
  EXPECT_NEAR(bar.transform().position().y, rest.y, 1e-3);
  EXPECT_EQ(screen.basePanel->alpha(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Bars, TopBottomTest,
                         ::testing::Values(BarCase{"TopBar", true, 400}, BarCase{"BottomBar", false, -420}),
                         [](const testing::TestParamInfo<BarCase>& param) {
                           // The name becomes part of the test's name, so it must be unique and
                           // hold only letters, digits or underscores.
                           return std::string(param.param.name);
                         });

TEST_F(ScreenTransitionSystemTest, LevelSelectorParticlesStayOffUntilTheScreenShows) {
  LevelSelectorTransition& levels = Screen<LevelSelectorTransition>("LevelSelectorScreen");
  SceneObject& sparkles = SceneObject::Create("Sparkles", &levels.object());
  EXPECT_TRUE(levels.particleSystems.empty());
  // Handing over the object switches it off at once, before any frame runs.
  levels.ParticleSystemsCreated(sparkles);
  EXPECT_FALSE(sparkles.activeSelf());
  engine.RunFrames(1);
  system->DoTransition(nullptr, &levels, false);
  // With no leaving screen the show happens inside the call, so the particles are on without
  // another frame.
  EXPECT_TRUE(sparkles.activeSelf());
}

}  // namespace
