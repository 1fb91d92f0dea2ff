/*
 * Checks rotations and an affine matrix by applying them to sample points and comparing the
 * results within a tolerance, so two sets of angles for one rotation count as equal.
 */
#include <gtest/gtest.h>

#include "platform/engine/Math.h"

namespace {

using platform::Quaternion;
using platform::Vector3;

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Rotation, EulerAnglesRoundTrip) {
  const Vector3 cases[] = {{0, 0, 0},    {30, 0, 0},     {0, 45, 0},   {0, 0, 60},
                           {10, 20, 30}, {80, 170, 250}, {300, 5, 355}};
  for (Vector3 e : cases) {
    SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
    Quaternion q = Quaternion::Euler(e);
    Vector3 back = q.EulerAngles();
    // Compare as rotations: the same rotation may be written with other angles.
    Quaternion q2 = Quaternion::Euler(back);
    ExpectNear(q * Vector3{1, 2, 3}, q2 * Vector3{1, 2, 3});
  }
}

TEST(Rotation, YawTurnsForwardToTheRight) {
  // Angles are in degrees: 90 about y takes (0, 0, 1) to (1, 0, 0).
  ExpectNear(Quaternion::Euler({0, 90, 0}) * Vector3{0, 0, 1}, {1, 0, 0});
  ExpectNear(Quaternion::Euler({0, 0, 90}) * Vector3{1, 0, 0}, {0, 1, 0});
}

TEST(Matrix, AffineInverseUndoesTheTransform) {
  // Unequal scales and a rotation make the inverse undo all three parts in the right order.
  auto m = platform::Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler({10, 20, 30}), {2, 3, 4});
  Vector3 p{5, -6, 7};
  ExpectNear(m.InverseAffine().MultiplyPoint(m.MultiplyPoint(p)), p);
}

}  // namespace
