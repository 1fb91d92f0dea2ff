// The no-video message: the screens under the UI roots touchable again (the dialogs' root left as
// it is) and "FAILED" / "ADS_UNAVAILABLE" asked of the dialogs.
#include "services/AdsManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/UIRoot.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"

namespace {

using platform::SceneObject;

// Two UI roots are built alike except for their names and the DialogueUI tag, each with one
// collider below it. ShowNoFillMsg has to reach the first root's collider, pass over the second's,
// and ask for the dialog through the fake link, which records title and message joined by a slash.
TEST(AdsManagerTest, NoVideoMakesTheScreensTouchableAndSaysSo) {
  testing_support::TestEngine engine;
  std::vector<std::string> shown;
  testing_support::Fake<testing_support::FakeDialogs>().showInfoDialog = [&](std::string_view title,
                                                                             std::string_view message) {
    shown.push_back(std::string(title) + "/" + std::string(message));
  };
  SceneObject& screen = SceneObject::Create("GameSelectionScreen");
  screen.AddComponent<platform::UIRoot>();
  auto& button = SceneObject::Create("ArenaBtn", &screen).AddComponent<platform::BoxCollider2D>();
  SceneObject& dialogs = SceneObject::Create("DialogueUI");
  dialogs.SetTag("DialogueUI");
  dialogs.AddComponent<platform::UIRoot>();
  auto& dialogButton = SceneObject::Create("OK", &dialogs).AddComponent<platform::BoxCollider2D>();
  engine.RunFrames(1);
  // Both colliders start disabled, so an enabled one afterwards can only come from ShowNoFillMsg,
  // and a disabled one shows that its root was skipped.
  GameManager::EnableColliders(&screen, false);
  GameManager::EnableColliders(&dialogs, false);

  AdsManager::ShowNoFillMsg();

  EXPECT_TRUE(button.enabled());
  EXPECT_FALSE(dialogButton.enabled());
  // Comparing the whole vector also requires that exactly one dialog was asked for.
  EXPECT_EQ(shown, std::vector<std::string>{"FAILED/ADS_UNAVAILABLE"});
}

}  // namespace
