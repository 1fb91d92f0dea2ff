// The weekly ranking panel from its real layout: hidden until shown, each button raising its own
// handler once and removing the panel, and a second press in the same frame changing nothing.
#include "ranking/RankScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Button.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Ref;
using platform::SceneObject;
using testing_support::TestEngine;

// Fixture for the panel's tests. SetUp instantiates RankScreen::kLayout from the game's own
// resources, so the button paths used below have to exist in that layout. Bind then loads the data
// and installs handlers that append to raised, and the tests start the animations and press
// buttons found by path.
struct RankScreenTest : ::testing::Test {
  TestEngine engine;
  RankScreen* rank = nullptr;
  std::vector<std::string> raised;

  void SetUp() override {
    platform::Resources::SetRoot(TestEngine::GameResources());
    SceneObject* instance = platform::Resources::Instantiate(RankScreen::kLayout);
    ASSERT_NE(instance, nullptr);
    rank = instance->GetComponent<RankScreen>();
    ASSERT_NE(rank, nullptr);
  }

  // Gives null both for a missing path and for an object without a Button, so callers check the
  // result before pressing.
  platform::Button* ButtonAt(const std::string& path) const {
    SceneObject* object = rank->object().Find(path);
    return object ? object->GetComponent<platform::Button>() : nullptr;
  }
  void Bind() {
    rank->LoadData();
    rank->SetupCallbacks([this] { raised.emplace_back("play again"); },
                         [this] { raised.emplace_back("leave"); });
  }
};

TEST_F(RankScreenTest, StaysHiddenUntilItsAnimationsStart) {
  Bind();
  EXPECT_FALSE(rank->isShown());
  rank->InitAnimations();
  EXPECT_TRUE(rank->isShown());
}

TEST_F(RankScreenTest, EachButtonRaisesItsOwnHandlerOnceAndRemovesThePanel) {
  struct Case {
    const char* button;
    const char* handler;
  };
  for (const Case c : {Case{"Panel/PlayAgainBtn", "play again"}, Case{"Panel/QuitBtn", "leave"}}) {
    SCOPED_TRACE(c.button);
    // The first case uses the panel from SetUp. That one is gone by the end of the pass, so the
    // second case needs a fresh instance.
    if (!rank) rank = platform::Resources::Instantiate(RankScreen::kLayout)->GetComponent<RankScreen>();
    raised.clear();
    Bind();
    rank->InitAnimations();
    // Taken before the press, because rank itself cannot tell whether the panel still exists once
    // a frame has run.
    const Ref<SceneObject> alive(&rank->object());
    platform::Button* pressed = ButtonAt(c.button);
    ASSERT_NE(pressed, nullptr);
    EXPECT_TRUE(pressed->Click());
    pressed->Click();
    if (platform::Button* other =
            ButtonAt(std::string(c.button) == "Panel/QuitBtn" ? "Panel/PlayAgainBtn" : "Panel/QuitBtn"))
      other->Click();
    EXPECT_EQ(raised, std::vector<std::string>{c.handler});
    // Removal is checked only after a frame, since the extra presses above still look up buttons
    // on the panel.
    engine.RunFrames(1);
    EXPECT_FALSE(alive);
    rank = nullptr;
  }
}

}  // namespace
