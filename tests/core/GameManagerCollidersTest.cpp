// The collider switch over a scene tree: card colliders and colliders on inactive objects keep
// their state, and the home screen is asked for its member refresh once per switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Collider.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"

namespace {

using platform::BoxCollider2D;
using platform::SceneObject;
using testing_support::Fake;
using testing_support::FakeScreens;

// Checks which colliders below a screen follow GameManager::EnableColliders. ColliderOn hangs a
// named child with its own collider under a parent; the tests switch the whole tree through the
// static call and read each collider's state. No GameManager object is needed. The fake screens
// hook records when the home screen is asked to refresh.
struct GameManagerCollidersTest : ::testing::Test {
  testing_support::TestEngine engine;

  BoxCollider2D& ColliderOn(SceneObject& parent, const std::string& name) {
    SceneObject& child = SceneObject::Create(name);
    child.SetParent(&parent);
    return child.AddComponent<BoxCollider2D>();
  }
};

TEST_F(GameManagerCollidersTest, SwitchesActiveCollidersButNotCardsOrInactiveOnes) {
  SceneObject& screen = SceneObject::Create("TableScreen");
  BoxCollider2D& own = screen.AddComponent<BoxCollider2D>();
  BoxCollider2D& button = ColliderOn(screen, "PlayBtn");
  BoxCollider2D& card = ColliderOn(screen, "Card_12");
  BoxCollider2D& hidden = ColliderOn(screen, "HiddenBtn");
  // This turns off the object, not the collider, whose own flag is still on when the switch comes.
  hidden.object().SetActive(false);

  GameManager::EnableColliders(&screen, false);
  EXPECT_FALSE(own.enabled());
  EXPECT_FALSE(button.enabled());
  EXPECT_TRUE(card.enabled());
  EXPECT_TRUE(hidden.enabled());

  // Both skipped colliders are turned off by hand first. Left on, they would look the same whether
  // the next switch touched them or not.
  hidden.SetEnabled(false);
  card.SetEnabled(false);
  GameManager::EnableColliders(&screen, true);
  EXPECT_TRUE(own.enabled());
  EXPECT_TRUE(button.enabled());
  EXPECT_FALSE(card.enabled());
  EXPECT_FALSE(hidden.enabled());
}

TEST_F(GameManagerCollidersTest, AsksTheHomeScreenForItsRefreshOncePerSwitch) {
  struct Case {
    const char* name;
    int refreshes;
  };
  // The screen is known by its name, also with "(Clone)" behind it, and the panel name counts too.
  // ShopScreen stands for the screens without a refresh.
  for (const Case c : {Case{"GameSelectionScreen", 1}, Case{"GameSelectionScreen(Clone)", 1},
                       Case{"GameSelectionPanel", 1}, Case{"ShopScreen", 0}}) {
    SceneObject& root = SceneObject::Create(c.name);
    ColliderOn(root, "Btn");
    std::vector<SceneObject*> asked;
    // The hook refers to this pass's own list, so it has to be installed anew each time.
    Fake<FakeScreens>().homeScreenUpdateMemberData = [&](SceneObject& screen) { asked.push_back(&screen); };
    GameManager::EnableColliders(&root, false);
    // Stops the test on a wrong count, as asked[0] below needs an entry.
    ASSERT_EQ(static_cast<int>(asked.size()), c.refreshes) << c.name;
    if (c.refreshes == 1) {
      EXPECT_EQ(asked[0], &root) << c.name;
    }
  }
}

TEST_F(GameManagerCollidersTest, NoObjectDoesNothing) {
  int asked = 0;
  Fake<FakeScreens>().homeScreenUpdateMemberData = [&](SceneObject&) { ++asked; };
  // A null root must end the call before the refresh, which takes a reference to the screen.
  GameManager::EnableColliders(nullptr, false);
  EXPECT_EQ(asked, 0);
}

}  // namespace
