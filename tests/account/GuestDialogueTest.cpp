// The guest prompt built from its real layout under a holder object: which buttons it offers in
// and out of a game, and what each does by its object name: the events carry the holder's name,
// Facebook shows the loading overlay and links the account, the account upgrade's absence is
// logged, and every road closes the prompt once.
#include "account/GuestDialogue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/vendor/Vendor.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/RecordingAnalytics.h"
#include "tests/support/vendor/ServiceReports.h"

namespace {

using platform::Ref;
using platform::SceneObject;
using testing_support::TestEngine;

// Loads the game's own prompt layout below a holder that each test creates, presses its parts by
// name and checks what that leaves behind. Design events flow from the swapped-in recorder into
// designEvents, which tests compare as a whole list, so an extra event fails as surely as a
// missing one. UserPrefs::isInGame is shared static state, and the tests that depend on it set it
// before opening the prompt. Closing completes only with the next frame, so a frame is run before
// the prompt is expected to be gone.
struct GuestDialogueTest : ::testing::Test {
  TestEngine engine;
  std::shared_ptr<testing_support::RecordingAnalytics> analytics =
      std::make_shared<testing_support::RecordingAnalytics>();
  // Members are built in declaration order and destroyed in reverse, so the recorder exists before
  // the swap and the swap ends while the recorder and engine are still alive.
  platform::ScopedVendor<platform::Analytics> analyticsSwap{analytics};
  std::vector<std::string> designEvents;

  void SetUp() override {
    testing_support::CollectDesignEvents(*analytics, designEvents);
    platform::Resources::SetRoot(TestEngine::GameResources());
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
  }

  // Null means either that the layout could not be built or that its root object has no
  // GuestDialogue; callers assert on it before going on.
  static GuestDialogue* Open(SceneObject& holder) {
    SceneObject* prompt = platform::Resources::Instantiate("MenusPrefab/GuestDialogue", &holder);
    return prompt ? prompt->GetComponent<GuestDialogue>() : nullptr;
  }
  // The path is relative to the prompt and may go deeper: "FbConnect/Lbl" becomes
  // "Dialogue/FbConnect/Lbl".
  static SceneObject* Part(const GuestDialogue& prompt, const std::string& name) {
    return prompt.object().Find("Dialogue/" + name);
  }
  // Asks for activity in the whole hierarchy, so a part below a hidden parent counts as hidden,
  // and so does a part that does not exist.
  static bool Shown(const GuestDialogue& prompt, const std::string& name) {
    SceneObject* object = Part(prompt, name);
    return object && object->activeInHierarchy();
  }
  static bool Press(const GuestDialogue& prompt, const std::string& name) {
    SceneObject* object = Part(prompt, name);
    auto* button = object ? object->GetComponent<platform::Button>() : nullptr;
    return button && button->Click();
  }
};

TEST_F(GuestDialogueTest, OutOfAGameItOffersTheAccountsAndInAGameOnlyQuitAndClose) {
  struct Case {
    bool inGame;
    bool fb, account, quit;
  };
  const Case cases[] = {{false, true, true, false}, {true, false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inGame ? "in a game" : "out of a game");
    UserPrefs::isInGame = c.inGame;
    SceneObject& holder = SceneObject::Create("HomeScreen");
    GuestDialogue* prompt = Open(holder);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(Shown(*prompt, "FbConnect"), c.fb);
    EXPECT_EQ(Shown(*prompt, "KolvisaAccount"), c.account);
    EXPECT_EQ(Shown(*prompt, "QuitBtn"), c.quit);
    EXPECT_TRUE(Shown(*prompt, "CloseButton"));
    // The captions are read in both cases, so the lookup has to find parts of hidden buttons too:
    // out of a game QuitBtn is not shown, yet its label must already say "Quit".
    EXPECT_EQ(Part(*prompt, "TitleLbl")->GetComponent<platform::Label>()->Text(), "Playing as a guest");
    EXPECT_EQ(Part(*prompt, "FbConnect/Lbl")->GetComponent<platform::Label>()->Text(), "Connect Facebook");
    EXPECT_EQ(Part(*prompt, "QuitBtn/Lbl")->GetComponent<platform::Label>()->Text(), "Quit");
    platform::Destroy(&holder);
    engine.RunFrames(1);
  }
}

TEST_F(GuestDialogueTest, EachButtonReportsTheHolderByNameAndClosesThePrompt) {
  struct Case {
    bool inGame;
    std::string holder;
    std::string button;
    std::string event;
  };
  // Three holder names are used so that a fixed screen name in the event would fail. Only the
  // account button adds "-Connect" to its object name.
  const Case cases[] = {
      {false, "HomeScreen", "CloseButton", "GUI:HomeScreen:GuestDialogue:CloseButton"},
      {false, "ShopScreen", "KolvisaAccount", "GUI:ShopScreen:GuestDialogue:KolvisaAccount-Connect"},
      {true, "TableScreen", "QuitBtn", "GUI:TableScreen:GuestDialogue:QuitBtn"},
      {true, "TableScreen", "CloseButton", "GUI:TableScreen:GuestDialogue:CloseButton"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holder + " " + c.button);
    platform::ConsoleCapture console;
    designEvents.clear();
    UserPrefs::isInGame = c.inGame;
    SceneObject& holder = SceneObject::Create(c.holder);
    GuestDialogue* prompt = Open(holder);
    ASSERT_NE(prompt, nullptr);
    // A Ref turns false once its object is destroyed, so it can still be asked after the frame,
    // when the plain prompt pointer may no longer be used.
    Ref<SceneObject> shown(&prompt->object());

    ASSERT_TRUE(Press(*prompt, c.button));
    prompt->btnClicked(c.button);  // a second press while it goes changes nothing
    EXPECT_EQ(designEvents, std::vector<std::string>{c.event});
    EXPECT_FALSE(UserPrefs::AssociateFB);
    engine.RunFrames(1);
    EXPECT_FALSE(shown);
    if (c.button == "KolvisaAccount") {
      EXPECT_TRUE(console.Contains(
          "[GuestDialogue] the account upgrade \"MenusPrefab/UpgradeScreen\" could not be shown"));
    }
    // For the account button this also shows that the failed upgrade left nothing under the
    // holder.
    EXPECT_EQ(holder.children().size(), 0U);
    platform::Destroy(&holder);
    engine.RunFrames(1);
  }
}

TEST_F(GuestDialogueTest, FacebookShowsTheLoadingOverlayOnTheHolderAndLinksTheAccount) {
  platform::ConsoleCapture console;
  SceneObject& holder = SceneObject::Create("SettingScreen");
  GuestDialogue* prompt = Open(holder);
  ASSERT_NE(prompt, nullptr);
  Ref<SceneObject> shown(&prompt->object());

  ASSERT_TRUE(Press(*prompt, "FbConnect"));
  // Unlike the other buttons' events, this one has no "GuestDialogue" part between the holder and
  // the button.
  EXPECT_EQ(designEvents, std::vector<std::string>{"GUI:SettingScreen:FbBtn-Connect"});
  EXPECT_TRUE(UserPrefs::AssociateFB);
  // Counted before any frame runs: the closing prompt is still a child, and the overlay, added
  // after it, is the last one.
  ASSERT_EQ(holder.children().size(), 2U) << "the prompt and the overlay";
  EXPECT_EQ(holder.children().back()->name(), "Loading");
  // With no Facebook here the connect fails at once, and its failure exit takes the overlay away.
  EXPECT_TRUE(console.Contains("[FB] LoginCallback"));
  engine.RunFrames(1);
  EXPECT_FALSE(shown);
  EXPECT_TRUE(holder.children().empty());
}

TEST_F(GuestDialogueTest, AnUnknownNameDoesNothing) {
  SceneObject& holder = SceneObject::Create("HomeScreen");
  GuestDialogue* prompt = Open(holder);
  ASSERT_NE(prompt, nullptr);
  Ref<SceneObject> shown(&prompt->object());
  // TitleLbl is a real part of the layout but no button, so being found by name is not enough to
  // close the prompt or send an event.
  prompt->btnClicked("TitleLbl");
  prompt->btnClicked("");
  engine.RunFrames(1);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(designEvents.empty());
}

}  // namespace
