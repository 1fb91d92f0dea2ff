// The loading overlays: one at a time per owner, gone when hidden, and the spinner's turn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/overlays/KolvisaBehaviour.h"
#include "core/overlays/Loader.h"
#include "core/overlays/LoadingOverlay.h"
#include "core/overlays/PopupManager.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/UIRoot.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::SceneObject;
using testing_support::TestEngine;

// Live overlays under `parent`: children with a spinner, or by name when one is given.
int LiveChildren(const SceneObject& parent, const std::string& name = {}) {
  int count = 0;
  for (const SceneObject* child : parent.children()) {
    const bool match = name.empty() ? child->GetComponent<Loader>() != nullptr : child->name() == name;
    // A destroyed child can still be listed under its parent, so those marked for destruction are
    // left out of the count.
    if (match && !child->IsMarkedForDestroy()) ++count;
  }
  return count;
}

class LoadingOverlays : public ::testing::Test {
 protected:
  // The overlays are instantiated from layouts such as MenusPrefab/Loader, so the resource root
  // must be set before anything is shown.
  void SetUp() override { platform::Resources::SetRoot(TestEngine::GameResources()); }
  TestEngine engine;
};

enum class Call { Show, Hide };

struct OverlayCase {
  const char* name;
  std::vector<Call> calls;
  // Either 0 or 1; the test also derives from it whether loadingScreen() should be null.
  int overlaysAfter;
};

class PopupManagerOverlay : public LoadingOverlays, public ::testing::WithParamInterface<OverlayCase> {};

TEST_P(PopupManagerOverlay, ShowsAtMostOneAndHidesOnlyWhatIsShown) {
  SceneObject& root = SceneObject::Create("LoadingUI");
  root.AddComponent<platform::UIRoot>();
  auto& popups = SceneObject::Create("PopupManager").AddComponent<PopupManager>();
  // Assigned by hand in place of a scene reference; the test without it shows that no overlay
  // appears then.
  popups._uiRoot = &root;
  engine.RunFrames(1);

  for (Call call : GetParam().calls) {
    if (call == Call::Show)
      popups.ShowLoadingScreen();
    else
      popups.HideLoadingScreen();
    // A frame after each call lets creation and destruction settle before the next one, so
    // ShowAgainAfterHide meets an overlay that is really gone.
    engine.RunFrames(1);
  }

  EXPECT_EQ(LiveChildren(root), GetParam().overlaysAfter);
  // The pointer and the tree have to agree: a stale pointer after a hide would fail here even with
  // no overlay left.
  EXPECT_EQ(popups.loadingScreen() != nullptr, GetParam().overlaysAfter == 1);
}

// Covers repeats as well as pairs: a second show adds nothing, one hide undoes two shows, and a
// hide with nothing shown is harmless.
INSTANTIATE_TEST_SUITE_P(
    Calls, PopupManagerOverlay,
    ::testing::Values(OverlayCase{"ShowTwice", {Call::Show, Call::Show}, 1},
                      OverlayCase{"ShowTwiceThenHide", {Call::Show, Call::Show, Call::Hide}, 0},
                      OverlayCase{"HideTwice", {Call::Show, Call::Hide, Call::Hide}, 0},
                      OverlayCase{"HideWithoutShow", {Call::Hide}, 0},
                      OverlayCase{"ShowAgainAfterHide", {Call::Show, Call::Hide, Call::Show}, 1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(LoadingOverlays, PopupManagerWithoutItsUIRootShowsNothing) {
  auto& popups = SceneObject::Create("PopupManager").AddComponent<PopupManager>();
  engine.RunFrames(1);
  popups.ShowLoadingScreen();
  EXPECT_EQ(popups.loadingScreen(), nullptr);
}

// Both shows fall in the same frame, so the second must notice the first overlay before any frame
// has run.
TEST_F(LoadingOverlays, ScreenKeepsOneOverlayNamedLoadingUnderItself) {
  SceneObject& screen = SceneObject::Create("Screen");
  auto& behaviour = screen.AddComponent<KolvisaBehaviour>();
  engine.RunFrames(1);

  behaviour.DestroyLoading();  // nothing shown: nothing happens
  behaviour.ShowLoading();
  behaviour.ShowLoading();
  engine.RunFrames(1);
  // Counted by name rather than by spinner, since the name "Loading" is part of what is checked.
  EXPECT_EQ(LiveChildren(screen, "Loading"), 1);
  ASSERT_NE(behaviour.loading(), nullptr);
  EXPECT_NE(behaviour.loading()->GetComponent<LoadingScript>(), nullptr);

  behaviour.DestroyLoading();
  engine.RunFrames(1);
  EXPECT_EQ(LiveChildren(screen, "Loading"), 0);
  // The pointer is cleared with the overlay, so the screen does not hold on to a destroyed object.
  EXPECT_EQ(behaviour.loading(), nullptr);
}

// A failed load must leave the overlay in its unshown state; otherwise the second Show would take
// it for already open and the good layout would not appear.
TEST_F(LoadingOverlays, ALayoutThatDoesNotLoadShowsNothingAndCanBeAskedAgain) {
  SceneObject& parent = SceneObject::Create("Parent");
  LoadingOverlay overlay;
  EXPECT_EQ(overlay.Show("MenusPrefab/NoSuchLoader", parent), nullptr);
  EXPECT_FALSE(overlay.shown());
  EXPECT_NE(overlay.Show("MenusPrefab/Loader", parent, "Loading"), nullptr);
  EXPECT_EQ(LiveChildren(parent, "Loading"), 1);
}

TEST_F(LoadingOverlays, SpinnerTurnsSevenDegreesClockwisePerFrame) {
  SceneObject& root = SceneObject::Create("Root");
  SceneObject* loader = platform::Resources::Instantiate("MenusPrefab/Loader", &root);
  ASSERT_NE(loader, nullptr);
  SceneObject* spinner = loader->Find("LoaderBG");
  ASSERT_NE(spinner, nullptr);
  engine.RunFrames(1);
  // Read after one frame, so that the spinner has started and only the next three frames are
  // measured.
  const float before = spinner->transform().localEulerAngles().z;
  engine.RunFrames(3);
  float turned = spinner->transform().localEulerAngles().z - before;
  // Brings the difference into 0 to 360 whether or not the angle wrapped. From 10 to 349 gives
  // 339, which stays 339; from 353 to 332 gives -21, which becomes 339 too.
  turned = std::fmod(turned + 360.0f, 360.0f);
  // Three frames of seven degrees make 21, and clockwise lowers z, hence 360 - 21 = 339.
  EXPECT_NEAR(turned, 360.0f - 21.0f, 0.01f);
}

// The root on the UI layer is made before the others, so the search has to filter by layer first
// and only then take the earliest. A layer without a root gives null.
TEST_F(LoadingOverlays, FirstUIRootOnALayerIsTheEarliestMade) {
  SceneObject& plain = SceneObject::Create("DialogueUI");
  plain.SetLayer(platform::Layers::UI);
  plain.AddComponent<platform::UIRoot>();
  SceneObject& first = SceneObject::Create("LoadingUI");
  first.SetLayer(platform::Layers::DialogueUI);
  first.AddComponent<platform::UIRoot>();
  SceneObject& second = SceneObject::Create("Other");
  second.SetLayer(platform::Layers::DialogueUI);
  second.AddComponent<platform::UIRoot>();
  EXPECT_EQ(FirstUIRootOnLayer(platform::Layers::DialogueUI), &first);
  EXPECT_EQ(FirstUIRootOnLayer(platform::Layers::Cards), nullptr);
}

}  // namespace
