// Ray casts against 3D and 2D box colliders: the nearest hit in the layer mask wins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Layers.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Scene.h"
#include "platform/widgets/Collider.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::BoxCollider;
using platform::BoxCollider2D;
using platform::Layers;
using platform::Physics;
using platform::Ray;
using platform::SceneObject;
using platform::Vector3;

// Places box colliders in a scene and casts rays at them straight after each change, mostly from z
// = -10 along +z. Expected distances come from that start and the near face of the box, half a
// unit before the centre of a unit cube. The tests change masks, transforms and enabled or active
// state between casts, and the next cast must already reflect the change. A frame is run only to
// clear objects between the cases of one test.
class Raycast : public ::testing::Test {
 protected:
  // A unit cube at (0, 0, z) on a layer.
  SceneObject& Cube(const std::string& name, float z, int layer = Layers::Default) {
    SceneObject& o = SceneObject::Create(name);
    o.transform().SetPosition({0, 0, z});
    o.SetLayer(layer);
    o.AddComponent<BoxCollider>();
    return o;
  }
  // From in front of the origin, looking along +z.
  static Ray Forward() { return Ray({0, 0, -10}, {0, 0, 1}); }

  // Joins the names in the order of the hits, so a comparison checks the sorting as well as the
  // contents.
  static std::string Names(const std::vector<platform::RaycastHit>& hits) {
    std::string out;
    for (const auto& h : hits) out += (out.empty() ? "" : ",") + h.object->name();
    return out;
  }

  testing_support::TestEngine engine;
};

TEST_F(Raycast, PicksTheNearestColliderInTheMask) {
  // The cubes are created from far to near, so creation order cannot pass for distance order in
  // the results below.
  Cube("Far", 5, Layers::Cards);
  Cube("Near", 2, Layers::Cards);
  Cube("Nearest", 0, Layers::UI);
  auto hit = Physics::Raycast(Forward(), Physics::kInfinity, Layers::Mask(Layers::Cards));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->name(), "Near");
  // The centre is at z = 2, so the front face is at 1.5, and 1.5 + 10 = 11.5. The cube at z = 0 is
  // closer but its layer is not in the mask.
  EXPECT_NEAR(hit->distance, 11.5f, 1e-4f) << "distance to the cube's front face";
  EXPECT_NEAR(hit->point.z, 1.5f, 1e-4f);

  // Without a mask the cube on the UI layer is hit too and comes first.
  auto all = Physics::RaycastAll(Forward());
  EXPECT_EQ(Names(all), "Nearest,Near,Far");
}

TEST_F(Raycast, SkipsWhatCannotBeHit) {
  struct Case {
    const char* name;
    // Makes the front cube impossible to hit. The lambdas capture nothing, so they convert to a
    // plain function pointer.
    void (*spoil)(SceneObject&);
  } cases[] = {
      {"disabled collider", [](SceneObject& o) { o.GetComponent<BoxCollider>()->SetEnabled(false); }},
      {"inactive object", [](SceneObject& o) { o.SetActive(false); }},
      {"inactive parent",
       [](SceneObject& o) {
         SceneObject& parent = SceneObject::Create("Parent");
         o.SetParent(&parent);
         // The cube itself stays active; it is skipped because its parent is not.
         parent.SetActive(false);
       }},
      {"destroyed object", [](SceneObject& o) { platform::Scene::Destroy(&o); }},
      {"ignore-raycast layer", [](SceneObject& o) { o.SetLayer(Layers::IgnoreRaycast); }},
      {"squashed flat",
       [](SceneObject& o) {
         // A zero scale on z leaves the box without thickness along the ray, and it must drop out
         // instead of giving a hit.
         o.transform().SetLocalScale({1, 1, 0});
       }},
  };
  for (const auto& c : cases) {
    SceneObject& front = Cube(std::string("Front ") + c.name, 0);
    Cube(std::string("Back ") + c.name, 5);
    c.spoil(front);
    // No frame runs after the change, so even a destroyed object has to be skipped at once. The
    // cube behind must then be found, which also shows that the skipped one does not block the
    // ray.
    auto hit = Physics::Raycast(Forward());
    ASSERT_TRUE(hit) << c.name;
    EXPECT_EQ(hit->object->name(), std::string("Back ") + c.name) << c.name;
    // Cubes left over from this case would stand in the path of the next one, so everything is
    // destroyed and a frame is run.
    for (SceneObject* o : platform::Scene::AllObjects()) platform::Scene::Destroy(o);
    engine.RunFrames(1);
  }
}

TEST_F(Raycast, MaxDistanceAndMissesGiveNothing) {
  Cube("Cube", 5);
  // The front face is 4.5 + 10 = 14.5 away, between the two limits tried here.
  EXPECT_FALSE(Physics::Raycast(Forward(), 14.0f));
  EXPECT_TRUE(Physics::Raycast(Forward(), 15.0f));
  EXPECT_FALSE(Physics::Raycast(Ray({3, 0, -10}, {0, 0, 1}))) << "beside the cube";
  EXPECT_FALSE(Physics::Raycast(Ray({0, 0, -10}, {0, 0, -1}))) << "behind the ray";
  // A ray without a direction gives no hit and must not fail on the zero length.
  EXPECT_FALSE(Physics::Raycast(Ray({0, 0, -10}, {0, 0, 0}))) << "no direction";
}

TEST_F(Raycast, BoxesFollowTheirTransform) {
  // A long thin box turned 90 degrees about y lies across the ray's path once turned.
  SceneObject& bar = SceneObject::Create("Bar");
  auto& box = bar.AddComponent<BoxCollider>();
  // Six units long around x = 2.5, so the bar covers x from -0.5 to 5.5 and crosses the ray at x =
  // 0.
  box.size = {6, 1, 1};
  bar.transform().SetPosition({2.5f, 0, 0});
  Ray ray({0, 0, -10}, {0, 0, 1});
  auto hit = Physics::Raycast(ray);
  ASSERT_TRUE(hit) << "the bar reaches x = -0.5";
  // The long side now runs along z, and only the one-unit side lies along x, covering 2 to 3.
  bar.transform().SetEulerAngles({0, 90, 0});
  EXPECT_FALSE(Physics::Raycast(ray)) << "turned, it runs along z at x = 2.5";
  // Scale applies along the local axes before the turn: local z grows to six units and points
  // along world x, so the bar covers -0.5 to 5.5 again.
  bar.transform().SetLocalScale({1, 1, 6});
  ASSERT_TRUE(Physics::Raycast(ray)) << "its local z now spans six units in world x";
}

TEST_F(Raycast, FlatBoxesAreHitInTheirPlaneOnly) {
  SceneObject& card = SceneObject::Create("Card");
  auto& flat = card.AddComponent<BoxCollider2D>();
  // The half-height is 1.5, which puts the top edge between the two rays tried at y = 1.4 and 1.6.
  flat.size = {2, 3};
  card.transform().SetPosition({0, 0, 4});
  auto hit = Physics::Raycast(Forward());
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 14.0f, 1e-4f);
  EXPECT_FALSE(Physics::Raycast(Ray({0, 1.6f, -10}, {0, 0, 1}))) << "above its top edge";
  EXPECT_TRUE(Physics::Raycast(Ray({0, 1.4f, -10}, {0, 0, 1})));

  // The box has no thickness, so once turned by 90 degrees its plane runs parallel to the ray and
  // there is no single crossing point.
  card.transform().SetEulerAngles({0, 90, 0});
  EXPECT_FALSE(Physics::Raycast(Forward())) << "seen edge-on";
  EXPECT_FALSE(Physics::Raycast(Ray({0.5f, 0, -10}, {0, 0, 1}))) << "beside it, edge-on";
  card.transform().SetEulerAngles({60, 0, 0});
  EXPECT_TRUE(Physics::Raycast(Forward())) << "tilted, it is still crossed";
}

TEST_F(Raycast, EqualDistancesGoToTheLaterObject) {
  for (const char* name : {"First", "Second"}) {
    SceneObject& o = SceneObject::Create(name);
    o.AddComponent<BoxCollider2D>();
  }
  // Both boxes lie at the origin, 10 units away, so the tie is decided by creation order.
  EXPECT_EQ(Physics::Raycast(Forward())->object->name(), "Second");
}

TEST_F(Raycast, EnableCollidersSwitchesAWholeTree) {
  SceneObject& root = SceneObject::Create("Screen");
  SceneObject& a = SceneObject::Create("A", &root);
  SceneObject& b = SceneObject::Create("B", &a);
  // Switched off before the call, so the walk down the tree has to visit inactive children as
  // well.
  b.SetActive(false);
  a.AddComponent<BoxCollider2D>();
  b.AddComponent<BoxCollider>();
  platform::Collider::EnableColliders(root, false);
  EXPECT_FALSE(a.GetComponent<BoxCollider2D>()->enabled());
  EXPECT_FALSE(b.GetComponent<BoxCollider>()->enabled()) << "inactive objects too";
  EXPECT_FALSE(Physics::Raycast(Forward()));
  platform::Collider::EnableColliders(root, true);
  EXPECT_TRUE(b.GetComponent<BoxCollider>()->enabled());
  // The hit comes from A. B has its collider back but is still inactive.
  EXPECT_TRUE(Physics::Raycast(Forward()));
}

}  // namespace
