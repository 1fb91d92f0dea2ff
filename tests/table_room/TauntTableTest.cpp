// The taunt pieces on the real table screen: the taunt stand with a portrait under each seat
// avatar, and the target overlay "GamePlay/TauntTargetSelect" over the other seats' avatars.
#include <gtest/gtest.h>

#include <optional>

#include <vector>

#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Camera.h"
#include "table/TauntScript.h"
#include "table/TauntTargetSelect.h"
#include "tests/support/TableScreenTest.h"

namespace {

using platform::SceneObject;
using platform::Vector3;
using Taunt = TauntScript::TauntEnum;

// Puts the taunt stand and the target overlay on a real table and advances them in frames run by
// hand. OpenTable comes first in each test, because Taunts finds its object by tag in the live
// scene and OpenOverlay needs the screen and its avatars. The stand is read through the portrait
// holder, whose child index is the seat number. The overlay is pressed through its named buttons,
// and the tests then look at the seats raised by OnTargetSelected and at whether the overlay can
// still be found in the scene.
class TauntTableTest : public testing_support::TableScreenTest {
 protected:
  TauntScript* Taunts() const {
    SceneObject* logic = platform::Scene::FindWithTag("GameLogicObject");
    return logic ? logic->GetComponent<TauntScript>() : nullptr;
  }

  // The overlay with the three other seats' avatars placed around the screen, once the game runs
  // (the waiting room is gone).
  SceneObject* OpenOverlay() {
    if (SceneObject* waiting = Find("MatchingScreen(Clone)")) platform::Destroy(waiting);
    const Vector3 places[4] = {{-300, -200, 0}, {280, -210, 0}, {300, 290, 0}, {-310, 300, 0}};
    // The avatars move before the overlay is created, so it can only meet these places. Each seat
    // has a different corner, so a button laid over the wrong avatar fails the position check.
    for (int i = 0; i < 4; ++i) avatars[static_cast<std::size_t>(i)]->transform().SetPosition(places[i]);
    SceneObject* overlay =
        platform::Resources::Instantiate("GamePlay/TauntTargetSelect", screen->Find("FrontUIRoot"));
    engine.RunFrames(1);
    return overlay;
  }
};

TEST_F(TauntTableTest, TauntStandHasAPortraitUnderEachSeatAvatar) {
  OpenTable();
  TauntScript* taunts = Taunts();
  ASSERT_NE(taunts, nullptr);
  EXPECT_EQ(taunts->currentTaunt, Taunt::None);
  SceneObject* holder = taunts->portraitHolderObject.get();
  ASSERT_NE(holder, nullptr);
  ASSERT_EQ(holder->transform().childCount(), 4);
  // Portraits and avatars are seen by different cameras, so their world positions cannot be
  // compared directly. Both are projected to screen points first, and may then differ by up to 25
  // on each axis.
  const platform::Camera* table = platform::Camera::main();
  const platform::Camera* ui = platform::Camera::ForLayer(screen->Find("Players")->layer());
  ASSERT_TRUE(table && ui);
  for (int seat = 0; seat < 4; ++seat) {
    const Vector3 portrait = table->WorldToScreenPoint(holder->transform().GetChild(seat)->position());
    const Vector3 pivot =
        ui->WorldToScreenPoint(screen->Find("Players/Player" + std::to_string(seat))->transform().position());
    EXPECT_NEAR(portrait.x, pivot.x, 25) << seat;
    EXPECT_NEAR(portrait.y, pivot.y, 25) << seat;
  }
}

TEST_F(TauntTableTest, PunchOnTheTableLandsBeforeTheReceiversPortrait) {
  OpenTable();
  TauntScript* taunts = Taunts();
  ASSERT_NE(taunts, nullptr);
  taunts->PlayTaunt(Taunt::Punch, 0, 2);
  engine.RunFrames(1);
  SceneObject* glove = platform::Scene::Find("BoxingGloveTaunt01(Clone)");
  ASSERT_NE(glove, nullptr);
  const platform::Transform& portraits = taunts->portraitHolderObject->transform();
  const Vector3 from = portraits.GetChild(2)->position();
  const Vector3 to = portraits.GetChild(0)->position();
  // The factor 0.5 / distance shortens the whole offset to half a unit. With portraits 4 units
  // apart it is 0.125, and 4 * 0.125 puts the glove 0.5 from seat 2's portrait, toward seat 0's.
  const Vector3 expected = from + (to - from) * (0.5f / Vector3::Distance(from, to));
  EXPECT_NEAR(Vector3::Distance(glove->transform().position(), expected), 0, 1e-3);
}

TEST_F(TauntTableTest, TargetButtonsSitOverTheOtherSeatsAvatars) {
  OpenTable();
  SceneObject* overlay = OpenOverlay();
  ASSERT_NE(overlay, nullptr);
  auto* select = overlay->GetComponent<TauntTargetSelect>();
  ASSERT_NE(select, nullptr);
  ASSERT_EQ(select->_targets.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    SceneObject* button = select->_targets[static_cast<std::size_t>(k)].get();
    ASSERT_NE(button, nullptr);
    // Index and seat differ by one: entry 0 is named "1" and lies over avatar 1. Seat 0 gets no
    // target.
    EXPECT_EQ(button->name(), std::to_string(k + 1));
    const Vector3 avatar = avatars[static_cast<std::size_t>(k) + 1]->transform().position();
    // Only x and y follow the avatar, while z is fixed at -1: seat 1's avatar at (280, -210, 0)
    // gives a button at (280, -210, -1).
    EXPECT_EQ(button->transform().position(), (Vector3{avatar.x, avatar.y, -1}));
  }
}

TEST_F(TauntTableTest, PressedTargetRaisesItsSeatAndClosesTheOverlay) {
  OpenTable();
  SceneObject* overlay = OpenOverlay();
  ASSERT_NE(overlay, nullptr);
  std::vector<int> chosen;
  overlay->GetComponent<TauntTargetSelect>()->OnTargetSelected.Add([&](int seat) { chosen.push_back(seat); });
  Tap(*overlay->Find("2"));
  EXPECT_EQ(chosen, std::vector<int>{2});
  EXPECT_EQ(platform::Scene::Find("TauntTargetSelect(Clone)"), nullptr);
  // Two more frames would show a seat raised a second time after the overlay has closed.
  engine.RunFrames(2);
  EXPECT_EQ(chosen, std::vector<int>{2});
}

TEST_F(TauntTableTest, TargetWithoutSubscribersStillCloses) {
  OpenTable();
  SceneObject* overlay = OpenOverlay();
  ASSERT_NE(overlay, nullptr);
  ASSERT_TRUE(overlay->Find("3")->GetComponent<platform::Button>()->Click());
  // No frame runs between the click and this lookup, so the overlay must drop out of scene
  // searches at once.
  EXPECT_EQ(platform::Scene::Find("TauntTargetSelect(Clone)"), nullptr);
}

TEST_F(TauntTableTest, ButtonNotNamedAfterASeatIsLoggedAndKeepsTheOverlay) {
  OpenTable();
  SceneObject* overlay = OpenOverlay();
  ASSERT_NE(overlay, nullptr);
  std::vector<int> chosen;
  auto* select = overlay->GetComponent<TauntTargetSelect>();
  select->OnTargetSelected.Add([&](int seat) { chosen.push_back(seat); });
  SceneObject* button = overlay->Find("1");
  // The rename happens after the overlay was built, so a warning that quotes "Left" shows that the
  // name is read after that, not remembered from creation.
  button->SetName("Left");
  button->GetComponent<platform::Button>()->Click();
  EXPECT_TRUE(chosen.empty());
  EXPECT_TRUE(console.Contains(platform::LogLevel::Warning, "\"Left\" is not named after a seat"));
  EXPECT_NE(platform::Scene::Find("TauntTargetSelect(Clone)"), nullptr);
}

}  // namespace
