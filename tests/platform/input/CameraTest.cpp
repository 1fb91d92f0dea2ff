// Cameras: screen points to the world and back, rays through the screen, the main camera.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Layers.h"
#include "platform/widgets/Camera.h"
#include "platform/widgets/Screen.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Camera;
using platform::SceneObject;
using platform::Vector3;

// Checks camera conversions by comparing points that were worked out by hand or sent there and
// back through the same camera. Most tests build cameras through the fixture, set their fields or
// transform, and then call the conversion directly, so no frame has to run. The last two tests
// instead check which camera the static lookups return as tags, enabled state, depth and layer
// masks change. Expected screen points assume a 1920 x 1080 screen until a test sets another size.
void ExpectNear(Vector3 a, Vector3 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-2f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-2f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-2f) << what;
}

class Cameras : public ::testing::Test {
 protected:
  Camera& Make(const char* name) { return SceneObject::Create(name).AddComponent<Camera>(); }
  testing_support::TestEngine engine;
};

TEST_F(Cameras, UISpaceCameraMapsOnePixelToOneUnitAroundTheCentre) {
  Camera& ui = Make("UICamera");
  ui.uiSpace = true;
  ExpectNear(ui.ScreenToWorldPoint({960, 540, 0}), {0, 0, 0}, "screen centre");
  ExpectNear(ui.ScreenToWorldPoint({0, 0, 0}), {-960, -540, 0}, "bottom-left corner");
  // UI space has its origin at the screen centre, so half the screen size is added: 100 + 960 =
  // 1060 and -50 + 540 = 490.
  ExpectNear(ui.WorldToScreenPoint({100, -50, 0}), {1060, 490, 0}, "back to the screen");
  // The fraction counts from the bottom-left corner: (270 + 540) / 1080 = 0.75.
  ExpectNear(ui.WorldToViewportPoint({-960, 270, 0}), {0, 0.75F, 0}, "as fractions of the screen");

  // The existing camera must follow the new size: the left edge moves from -960 to -640 without
  // the camera being set up again.
  platform::Screen::SetSize(1280, 720);
  ExpectNear(ui.ScreenToWorldPoint({0, 720, 0}), {-640, 360, 0}, "a smaller screen");
  ExpectNear(Camera::UISpaceToScreen({0, 0, 0}), {640, 360, 10000}, "UI space without a camera");
}

TEST_F(Cameras, ScreenAndWorldPointsRoundTrip) {
  struct Case {
    const char* name;
    bool orthographic;
    Vector3 position, euler;
  } cases[] = {
      {"perspective at the origin", false, {0, 0, 0}, {0, 0, 0}},
      {"perspective above the table", false, {0, 10, -5}, {60, 0, 0}},
      {"orthographic turned", true, {3, 1, -8}, {10, 30, 5}},
  };
  for (const auto& c : cases) {
    Camera& cam = Make(c.name);
    cam.orthographic = c.orthographic;
    cam.transform().SetPosition(c.position);
    cam.transform().SetEulerAngles(c.euler);
    for (Vector3 screen : {Vector3{960, 540, 5}, Vector3{0, 0, 2}, Vector3{1900, 100, 30}}) {
      // The z of the screen point is a depth in front of the camera, and it has to survive the
      // trip back along with x and y.
      Vector3 world = cam.ScreenToWorldPoint(screen);
      ExpectNear(cam.WorldToScreenPoint(world), screen, c.name);
      ExpectNear(cam.WorldToViewportPoint(world), {screen.x / 1920, screen.y / 1080, screen.z}, c.name);
      // The ray through the screen point passes through that world point.
      platform::Ray ray = cam.ScreenPointToRay({screen.x, screen.y});
      Vector3 toPoint = world - ray.origin;
      // Length of the offset along the ray. A positive value means the point lies in front of the
      // ray's origin.
      float along = Vector3::Dot(toPoint, ray.direction);
      EXPECT_GT(along, 0) << c.name;
      // Taking away the part along the ray leaves the sideways miss. This comes to zero only if
      // the direction has length one, so the check covers that as well.
      EXPECT_NEAR((toPoint - ray.direction * along).Length(), 0, 1e-2f) << c.name;
    }
  }
}

TEST_F(Cameras, PerspectiveSeesItsFieldOfView) {
  Camera& cam = Make("Table");
  cam.fieldOfView = 90;
  // At distance 10 a 90-degree view is 20 units high; the top edge of the screen is y = 10.
  ExpectNear(cam.ScreenToWorldPoint({960, 1080, 10}), {0, 10, 10}, "top edge");
  // The field of view is vertical, so the half-width is the half-height of 10 times the aspect
  // ratio, about 17.78.
  ExpectNear(cam.ScreenToWorldPoint({1920, 540, 10}), {10 * 1920.0f / 1080.0f, 0, 10}, "right edge");
}

TEST_F(Cameras, MainIsTheTaggedCameraElseTheFirstEnabled) {
  Camera& first = Make("First");
  Camera& tagged = Make("Tagged");
  EXPECT_EQ(Camera::main(), &first);
  tagged.object().SetTag("MainCamera");
  EXPECT_EQ(Camera::main(), &tagged);
  // The tag does not help a disabled camera, so the choice falls back to the untagged one.
  tagged.SetEnabled(false);
  EXPECT_EQ(Camera::main(), &first);
  first.object().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(Cameras, HigherDepthComesFirstAndCullingMaskPicksTheLayer) {
  Camera& table = Make("Table");
  table.cullingMask = platform::Layers::Mask(platform::Layers::Cards);
  Camera& ui = Make("UI");
  ui.depth = 5;
  ui.cullingMask = platform::Layers::Mask(platform::Layers::UI);
  auto all = Camera::allCameras();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], &ui);
  EXPECT_EQ(Camera::ForLayer(platform::Layers::Cards), &table);
  EXPECT_EQ(Camera::ForLayer(platform::Layers::UI), &ui);
  // Neither mask holds this layer, and the result is null rather than some default camera.
  EXPECT_EQ(Camera::ForLayer(platform::Layers::Water), nullptr);
}

}  // namespace
