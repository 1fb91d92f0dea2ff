// The level-up popup in a small fixture: the crystals shown and reported, the body bouncing in
// from nothing, the OK button held back until the entrance has played, and the OK press's design
// event named by the popup's parent before the popup goes.
#include "table_room/LevelUpPopup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/SceneObject.h"
#include "platform/widgets/Label.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/ServiceReports.h"

namespace {

using platform::Ref;
using platform::SceneObject;

// The engine is declared first, so it is built before the recorder and destroyed after it. The
// pointers lead into the engine's scene and are filled anew by SetUp for each test.
struct LevelUpPopupTest : ::testing::Test {
  testing_support::TestEngine engine;
  testing_support::RecordedServices services;
  SceneObject* holder = nullptr;
  SceneObject* panel = nullptr;
  SceneObject* ok = nullptr;
  platform::Label* amount = nullptr;
  LevelUpPopup* popup = nullptr;

  void SetUp() override {
    holder = &SceneObject::Create("ResultsHolder");
    // Built inactive so the popup wakes with its references set, as a layout hands them over.
    SceneObject& root = SceneObject::Create("LevelUpPopup", holder);
    root.SetActive(false);
    panel = &SceneObject::Create("Panel", &root);
    ok = &SceneObject::Create("OkBtn", panel);
    amount = &SceneObject::Create("Amount", panel).AddComponent<platform::Label>();
    popup = &root.AddComponent<LevelUpPopup>();
    popup->panelGO = Ref<SceneObject>(panel);
    popup->okBtn = Ref<SceneObject>(ok);
    popup->crystalAmntLbl = Ref<platform::Label>(amount);
    root.SetActive(true);
  }

  std::vector<std::vector<std::string>> Resources() const {
    std::vector<std::vector<std::string>> found;
    for (const auto& call : services.analytics->Calls("AddResourceEvent")) found.push_back(call.args);
    return found;
  }
};

TEST_F(LevelUpPopupTest, StartsWithItsBodyAndButtonHidden) {
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_FALSE(ok->activeSelf());
}

TEST_F(LevelUpPopupTest, ShowsAndReportsTheCrystalsWithTwoForNone) {
  struct Case {
    int given;
    int shown;
  };
  // A gain of 0 is shown as 2, while 15 passes through unchanged. The label, the getter and the
  // event must agree on the replaced number.
  for (const Case c : {Case{0, 2}, Case{15, 15}}) {
    SCOPED_TRACE(c.given);
    // Without this the second case would also see the event of the first, and the whole-list
    // comparison below would fail.
    services.analytics->Clear();
    popup->Init(c.given);
    EXPECT_EQ(popup->shownCrystals(), c.shown);
    EXPECT_EQ(amount->Text(), std::to_string(c.shown));
    // The amount travels as a float, so it is written with six decimals: 2 becomes "2.000000".
    // Comparing the whole list also proves that one Init reports once.
    EXPECT_EQ(Resources(),
              (std::vector<std::vector<std::string>>{
                  {std::string(platform::Name(platform::ResourceFlowType::Source)), "Crystals",
                   std::to_string(static_cast<float>(c.shown)), "Rewards", "LevelUp_Crystals"}}));
  }
}

TEST_F(LevelUpPopupTest, BouncesInFromNothingAndOffersOkOnlyAfterTheEntrance) {
  popup->Init(5);
  EXPECT_EQ(popup->transform().localPosition(), (platform::Vector3{0, -70, 0}));
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(panel->transform().localScale(), (platform::Vector3{0, 0, 0}));

  engine.Step(0.5);
  const float half = panel->transform().localScale().x;
  EXPECT_GT(half, 0.0F);
  EXPECT_FALSE(ok->activeSelf());

  // The clock is now at 1.1 s: the body has its full size but the button is still hidden, so the
  // two delays are checked apart.
  engine.Step(0.6);
  EXPECT_NEAR(panel->transform().localScale().x, 1.0F, 1e-4);
  EXPECT_FALSE(ok->activeSelf()) << "held back until 1.2 s";

  // This brings the clock to 1.25 s, just past the button's 1.2 s.
  engine.Step(0.15);
  EXPECT_TRUE(ok->activeSelf());
}

TEST_F(LevelUpPopupTest, OkSendsTheDesignEventNamedByTheParentAndRemovesThePopup) {
  std::vector<std::string> designs;
  testing_support::CollectDesignEvents(*services.analytics, designs);
  // The press destroys the popup, which would leave the raw pointer dangling. The Ref can still be
  // asked whether its target exists.
  const Ref<LevelUpPopup> alive(popup);
  popup->Init(3);
  // At 1.3 s the button has been on offer since 1.2 s, so the press comes when a player could make
  // it.
  engine.Step(1.3);
  popup->OkPressed();
  engine.RunFrames(1);
  EXPECT_EQ(designs, std::vector<std::string>{"GUI:ResultsHolder:LevelUpPopUp:OkBtn"});
  EXPECT_FALSE(alive);
}

}  // namespace
