// A layout object that lifts its children to the top of the scene when it is created.
#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "core/ExplodeHierarchy.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "tests/support/TestEngine.h"

namespace {

// Checks a component that makes its object's direct children root objects. The first test builds
// the holder from a layout, the second adds the component by hand to an object in the middle of a
// tree. Both then look the children up by name in the scene, since the holder no longer leads to
// them.
TEST(ExplodeHierarchy, DetachesChildrenWhenTheLayoutIsBuilt) {
  testing_support::TestEngine engine;
  const auto layout = std::make_shared<const platform::Layout>("Layouts/Explode", nlohmann::json::parse(R"({
    "name": "Holder",
    "components": [{"type": "ExplodeHierarchy"}],
    "children": [
      {"name": "First", "children": [{"name": "Grandchild"}]},
      {"name": "Second"}
    ]
  })"));
  platform::SceneObject* holder = platform::Resources::Instantiate(layout);
  ASSERT_NE(holder, nullptr);
  ASSERT_NE(holder->GetComponent<ExplodeHierarchy>(), nullptr);

  // No frame has run yet, so the children are lifted before Instantiate returns.
  EXPECT_TRUE(holder->children().empty());
  for (const char* name : {"First", "Second"}) {
    platform::SceneObject* child = platform::Scene::Find(name);
    ASSERT_NE(child, nullptr) << name;
    EXPECT_EQ(child->parent(), nullptr) << name;
  }
  // Only the direct children move; their own trees stay whole.
  platform::SceneObject* grandchild = platform::Scene::Find("Grandchild");
  ASSERT_NE(grandchild, nullptr);
  EXPECT_EQ(grandchild->parent(), platform::Scene::Find("First"));
  // Later frames must not bring the children back under the holder.
  engine.RunFrames(2);
  EXPECT_TRUE(holder->children().empty());
}

TEST(ExplodeHierarchy, LeavesOtherObjectsAlone) {
  testing_support::TestEngine engine;
  auto& parent = platform::SceneObject::Create("Parent");
  auto& child = platform::SceneObject::Create("Child", &parent);
  auto& holder = platform::SceneObject::Create("Holder", &parent);
  // Inner is made before the component is added, so that there is a child to lift.
  platform::SceneObject::Create("Inner", &holder);
  holder.AddComponent<ExplodeHierarchy>();
  engine.RunFrames(1);
  // Only what lies below the holder moves: its sibling and the holder itself keep their parent.
  EXPECT_EQ(child.parent(), &parent);
  EXPECT_EQ(holder.parent(), &parent);
  EXPECT_TRUE(holder.children().empty());
  ASSERT_NE(platform::Scene::Find("Inner"), nullptr);
  EXPECT_EQ(platform::Scene::Find("Inner")->parent(), nullptr);
}

}  // namespace
