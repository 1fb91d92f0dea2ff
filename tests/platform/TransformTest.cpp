// Placement of objects through their parents.
#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/Scene.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Quaternion;
using platform::SceneObject;
using platform::Vector3;

// The margin is absolute and applies to each axis. It absorbs float rounding from the rotations,
// which rarely give exact zeros.
void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Rotations compared by what they do to the axes: one rotation has two quaternions.
void ExpectSameRotation(Quaternion actual, Quaternion expected) {
  for (Vector3 axis : {Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}})
    ExpectNear(actual * axis, expected * axis);
}

// Grand: at (10,0,0), yawed 90 degrees (+x turns to -z), scaled 2.
// Parent: at (1,0,0) in Grand, rolled 90 degrees (+y turns to -x), scaled (1,3,1).
// Child: at (0,1,0) in Parent, scaled (0.5,1,1).
struct Chain {
  // Members are initialised in the order they are declared, so each parent exists before its child
  // is created. Keep this order.
  SceneObject& grand = SceneObject::Create("Grand");
  SceneObject& parent = SceneObject::Create("Parent", &grand);
  SceneObject& child = SceneObject::Create("Child", &parent);
  Chain() {
    grand.transform().SetLocalPosition({10, 0, 0});
    grand.transform().SetLocalEulerAngles({0, 90, 0});
    grand.transform().SetLocalScale({2, 2, 2});
    parent.transform().SetLocalPosition({1, 0, 0});
    parent.transform().SetLocalEulerAngles({0, 0, 90});
    parent.transform().SetLocalScale({1, 3, 1});
    child.transform().SetLocalPosition({0, 1, 0});
    child.transform().SetLocalScale({0.5f, 1, 1});
  }
};

TEST(Transform, WorldValuesComposeThroughTheParentChain) {
  testing_support::TestEngine t;
  Chain c;
  // (1,0,0) is scaled to (2,0,0), yawed to (0,0,-2) and moved by (10,0,0).
  ExpectNear(c.parent.transform().position(), {10, 0, -2});
  // (0,1,0) -> scaled (0,3,0) -> rolled (-3,0,0) -> +(1,0,0) = (-2,0,0) in Grand,
  // then scaled (-4,0,0) -> yawed (0,0,4) -> +(10,0,0).
  ExpectNear(c.child.transform().position(), {10, 0, 4});
  // The roll turns the child's +x to +y, and a yaw leaves y alone.
  ExpectNear(c.child.transform().rotation() * Vector3{1, 0, 0}, {0, 1, 0});
  // The roll leaves +z alone, and the yaw then turns it to +x.
  ExpectNear(c.child.transform().rotation() * Vector3{0, 0, 1}, {1, 0, 0});
  // Scales multiply axis by axis along the chain: 2*1*0.5, 2*3*1 and 2*1*1.
  ExpectNear(c.child.transform().lossyScale(), {1, 6, 2});
  ExpectNear(c.child.transform().TransformPoint({0, 0, 0}), {10, 0, 4});
  ExpectNear(c.child.transform().InverseTransformPoint({10, 0, 4}), {0, 0, 0});
  ExpectNear(c.child.transform().TransformDirection({1, 0, 0}), {0, 1, 0});

  // Moving an ancestor moves the descendants with it.
  c.grand.transform().SetPosition({0, 0, 0});
  // The child was at (0,0,4) relative to Grand's position, so with Grand at the origin that offset
  // is its world position.
  ExpectNear(c.child.transform().position(), {0, 0, 4});
  c.grand.transform().SetLocalEulerAngles({0, 0, 0});
  // Without the yaw only the scaling is left: (-2,0,0) in Grand times 2.
  ExpectNear(c.child.transform().position(), {-4, 0, 0});
}

TEST(Transform, SettingWorldValuesSolvesForTheLocalOnes) {
  testing_support::TestEngine t;
  Chain c;
  auto& tr = c.child.transform();
  // The setter has to undo the position, rotation and uneven scale of both ancestors for the
  // getter to return the same point.
  tr.SetPosition({1, 2, 3});
  ExpectNear(tr.position(), {1, 2, 3});
  const Quaternion wanted = Quaternion::Euler({10, 20, 30});
  tr.SetRotation(wanted);
  ExpectSameRotation(tr.rotation(), wanted);
  // Turning the object must not move it.
  ExpectNear(tr.position(), {1, 2, 3});

  // Under Grand alone the local values can be checked by hand.
  tr.SetParent(&c.grand.transform(), false);
  // Taking off Grand's position leaves (0,0,4), undoing the yaw gives (-4,0,0), and dividing by
  // the scale of 2 gives (-2,0,0).
  tr.SetPosition({10, 0, 4});
  ExpectNear(tr.localPosition(), {-2, 0, 0});
  // The world yaw asked for equals Grand's own, so no local rotation remains.
  tr.SetEulerAngles({0, 90, 0});
  ExpectSameRotation(tr.localRotation(), Quaternion::Identity());
}

TEST(Transform, SetParentKeepsTheWorldPlacementUnlessAskedNotTo) {
  struct Case {
    const char* name;
    // The forms that rely on the default ignore this value when they are called, but it still
    // selects the results to expect.
    bool keepWorld;
    std::function<void(SceneObject& o, SceneObject* parent, bool keep)> reparent;
  };
  const Case cases[] = {
      {"object, keeping", true, [](SceneObject& o, SceneObject* p, bool keep) { o.SetParent(p, keep); }},
      {"object, by default", true, [](SceneObject& o, SceneObject* p, bool) { o.SetParent(p); }},
      {"transform, by default", true,
       [](SceneObject& o, SceneObject* p, bool) { o.transform().SetParent(p ? &p->transform() : nullptr); }},
      {"object, not keeping", false, [](SceneObject& o, SceneObject* p, bool keep) { o.SetParent(p, keep); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TestEngine t;
    auto& parent = SceneObject::Create("Parent");
    parent.transform().SetLocalPosition({1, 1, 1});
    parent.transform().SetLocalEulerAngles({0, 90, 0});
    parent.transform().SetLocalScale({2, 2, 2});
    // Starts as a root, so its local values are also its world values.
    auto& o = SceneObject::Create("Moved");
    o.transform().SetLocalPosition({3, 4, 5});
    o.transform().SetLocalEulerAngles({0, 45, 0});
    o.transform().SetLocalScale({4, 4, 4});
    const Quaternion turn = Quaternion::Euler({0, 45, 0});

    c.reparent(o, &parent, c.keepWorld);
    ASSERT_EQ(o.parent(), &parent);
    // The moved object must leave the list of roots when it gets a parent.
    EXPECT_EQ(platform::Scene::Roots(), std::vector<SceneObject*>{&parent});
    if (c.keepWorld) {
      ExpectNear(o.transform().position(), {3, 4, 5});
      ExpectSameRotation(o.transform().rotation(), turn);
      ExpectNear(o.transform().lossyScale(), {4, 4, 4});
      // The parent's scale is 2, so a world scale of 4 needs a local scale of 2.
      ExpectNear(o.transform().localScale(), {2, 2, 2});
    } else {
      // Here the local numbers stay as they were, and the world placement changes with the new
      // parent.
      ExpectNear(o.transform().localPosition(), {3, 4, 5});
      ExpectSameRotation(o.transform().localRotation(), turn);
      ExpectNear(o.transform().localScale(), {4, 4, 4});
    }

    // And back to the root, the same way.
    const Vector3 before = o.transform().position();
    c.reparent(o, nullptr, c.keepWorld);
    EXPECT_EQ(o.parent(), nullptr);
    EXPECT_TRUE(parent.children().empty());
    EXPECT_EQ(platform::Scene::Roots(), (std::vector<SceneObject*>{&parent, &o}));
    // Not checked for the other case, where the object does move. Under the parent, (3,4,5) is
    // scaled to (6,8,10), yawed to (10,8,-6) and shifted to (11,9,-5); at the root the same local
    // values mean (3,4,5).
    if (c.keepWorld) ExpectNear(o.transform().position(), before);
  }
}

TEST(Transform, SetParentRefusesToMakeACycle) {
  testing_support::TestEngine t;
  auto& a = SceneObject::Create("A");
  auto& b = SceneObject::Create("B", &a);
  auto& c = SceneObject::Create("C", &b);
  // C is a grandchild of A, so this would close a loop, as would making A its own parent. Both
  // calls must leave the tree unchanged.
  a.SetParent(&c);
  a.SetParent(&a);
  EXPECT_EQ(a.parent(), nullptr);
  EXPECT_EQ(c.parent(), &b);
  // The chain below A has to stay whole as well, not just A's missing parent.
  EXPECT_EQ(a.Find("B/C"), &c);
  // Indirect descent counts too: C is two levels below A.
  EXPECT_TRUE(c.IsChildOf(a));
  EXPECT_FALSE(a.IsChildOf(c));
}

}  // namespace
