// The demonstration screen as built from resources/Demo.json with the UI atlas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/ArabicShaper.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Sprite.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::SceneObject;

// Each test gets its own engine and a freshly loaded Demo scene, so a button left disabled by one
// test can't reach the next.
class DemoScreenLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Resources::SetRoot(KOLVISA_RESOURCES);
    // The capture starts before the load, so lines logged while the scene is built and during its
    // first two frames each become a failure. It ends with SetUp, and what a test body logs later
    // isn't judged.
    platform::ConsoleCapture console;
    ASSERT_TRUE(platform::Resources::LoadScene("Demo"));
    engine.RunFrames(2);
    for (const auto& line : console.Lines()) ADD_FAILURE() << "the first screen complained: " << line.text;
    // front() needs at least one match, so the scene must hold an object that fits "DemoScreen".
    screen = platform::Scene::FindByPattern("DemoScreen").front();
  }

  testing_support::TestEngine engine;
  SceneObject* screen = nullptr;
};

TEST_F(DemoScreenLayout, EverySpriteFindsItsArtAndEveryWidgetIsOnScreenAndDrawn) {
  // World space is screen pixels around the screen's centre.
  const platform::Rect screenRect{-960.5f, -540.5f, 960.5f, 540.5f};
  auto sprites = screen->GetComponentsInChildren<platform::Sprite>();
  auto labels = screen->GetComponentsInChildren<platform::Label>();
  // Without this floor the loops below would pass on an empty screen.
  ASSERT_GE(sprites.size(), 5u);
  for (platform::Sprite* s : sprites) {
    EXPECT_TRUE(s->sprite()) << s->object().Path() << " shows no sprite";
    EXPECT_TRUE(s->atlas() && s->atlas()->picture()) << s->object().Path() << " has no atlas picture";
  }
  std::vector<platform::Widget*> widgets(sprites.begin(), sprites.end());
  widgets.insert(widgets.end(), labels.begin(), labels.end());
  for (platform::Widget* w : widgets) {
    const auto r = w->worldRect();
    const auto where = w->object().Path();
    // The rectangle reaches half of 1920 by 1080 plus half a pixel, so an edge at exactly 960
    // passes and one at 961 fails. Two opposite corners settle it for the whole rectangle.
    EXPECT_TRUE(screenRect.Contains({r.xMin, r.yMin}) && screenRect.Contains({r.xMax, r.yMax}))
        << where << " leaves the screen";
    EXPECT_TRUE(w->isVisible()) << where;
    EXPECT_TRUE(w->drawCall()) << where << " is drawn by no panel";
  }
}

TEST_F(DemoScreenLayout, TheButtonSwapsToItsPressedAndDisabledArt) {
  auto* button = screen->Find("TapButton")->GetComponent<platform::Button>();
  ASSERT_TRUE(button);
  auto* sprite = button->object().GetComponent<platform::Sprite>();
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->spriteName(), "ButtonNormal");
  // No frame runs between these calls and the checks, so the art has to change within the call
  // itself.
  button->OnPointerPress(true);
  EXPECT_EQ(sprite->spriteName(), "ButtonPressed");
  button->OnPointerPress(false);
  button->SetIsEnabled(false);
  EXPECT_EQ(sprite->spriteName(), "ButtonDisabled");
}

TEST_F(DemoScreenLayout, TheArabicGreetingIsShapedForRightToLeftDisplay) {
  auto* arabic = screen->Find("Greeting/Arabic")->GetComponent<platform::Label>();
  ASSERT_TRUE(arabic);
  const std::string logical = "مرحبا بكم على الطاولة";
  EXPECT_EQ(arabic->Text(), platform::ArabicShaper::Shape(logical));
  // Guards the line above, which would also hold if Shape handed its input back unchanged.
  EXPECT_NE(arabic->Text(), logical);
}

}  // namespace
