/*
 * Derives one scale factor from the real and the virtual screen size and writes it to the
 * transform, so the children can be laid out in virtual pixels. The other measures divide by the
 * same factor and so agree with that transform once UpdateScale has run. Awake puts the root in
 * the shared list and subscribes to size changes; Forget undoes both.
 */
#include "platform/widgets/UIRoot.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/StaticReset.h"
#include "platform/widgets/Screen.h"

namespace platform {
namespace {
std::vector<UIRoot*>& Roots() {
  static std::vector<UIRoot*> roots;
  return roots;
}
}  // namespace

UIRoot::~UIRoot() {
  Forget();
}

// Called from OnDestroy and again from the destructor; the second call finds nothing left to
// remove. The size handler captures this, so it must be gone before the object is.
void UIRoot::Forget() {
  auto& roots = Roots();
  roots.erase(std::remove(roots.begin(), roots.end(), this), roots.end());
  if (subscribed_) Screen::onSizeChanged.Remove(sizeToken_);
  subscribed_ = false;
}

float UIRoot::scale() const {
  const float sw = static_cast<float>(Screen::width());
  const float sh = static_cast<float>(Screen::height());
  // The getters can run before UpdateScale has corrected the fields, so the fallback is repeated
  // here to avoid dividing by zero.
  const float mw = static_cast<float>(manualWidth > 0 ? manualWidth : 1920);
  const float mh = static_cast<float>(manualHeight > 0 ? manualHeight : 1080);
  // The smaller ratio keeps both sides inside. A 1024 x 768 screen with the default virtual size
  // gives min(0.533, 0.711) = 0.533.
  if (fitWidth && fitHeight) return std::min(sw / mw, sh / mh);
  if (fitWidth) return sw / mw;
  if (fitHeight) return sh / mh;
  return 1;
}

float UIRoot::pixelSizeAdjustment() const {
  return 1 / scale();
}

Vector2 UIRoot::virtualSize() const {
  const float s = scale();
  return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

int UIRoot::activeHeight() const {
  return static_cast<int>(std::lround(virtualSize().y));
}

Rect UIRoot::localScreenRect() const {
  Vector2 v = virtualSize();
  // Centred on the local origin, so a child at (0, 0) sits in the middle of the screen.
  return {-v.x / 2, -v.y / 2, v.x / 2, v.y / 2};
}

std::array<Vector3, 4> UIRoot::worldScreenCorners() const {
  Rect r = localScreenRect();
  const Matrix4x4 m = transform().localToWorldMatrix();
  // Bottom-left, top-left, top-right, bottom-right; BareScreenCorners uses the same order.
  return {m.MultiplyPoint({r.xMin, r.yMin, 0}), m.MultiplyPoint({r.xMin, r.yMax, 0}),
          m.MultiplyPoint({r.xMax, r.yMax, 0}), m.MultiplyPoint({r.xMax, r.yMin, 0})};
}

std::array<Vector3, 4> UIRoot::BareScreenCorners() {
  const float w = static_cast<float>(Screen::width()) / 2, h = static_cast<float>(Screen::height()) / 2;
  return {Vector3{-w, -h, 0}, Vector3{-w, h, 0}, Vector3{w, h, 0}, Vector3{w, -h, 0}};
}

void UIRoot::UpdateScale() {
  if (manualWidth <= 0 || manualHeight <= 0) {
    Console::Error("UIRoot \"" + name() + "\": the virtual screen needs a positive size; 1920 x 1080 used");
    // Written back to the fields, so a bad size is reported once and not every frame.
    manualWidth = manualWidth > 0 ? manualWidth : 1920;
    manualHeight = manualHeight > 0 ? manualHeight : 1080;
  }
  const float s = scale();
  transform().SetLocalScale({s, s, s});
}

float UIRoot::GetPixelSizeAdjustment(const SceneObject& object) {
  const UIRoot* root = object.GetComponentInParent<UIRoot>();
  return root ? root->pixelSizeAdjustment() : 1.0f;
}

const std::vector<UIRoot*>& UIRoot::list() {
  return Roots();
}

void UIRoot::Awake() {
  Roots().push_back(this);
  sizeToken_ = Screen::onSizeChanged.Add([this](int, int) { UpdateScale(); });
  subscribed_ = true;
  UpdateScale();
}

void UIRoot::Update() {
  // Picks up changes to the public size and fit fields, which raise no event of their own.
  UpdateScale();
}

void UIRoot::OnDestroy() {
  Forget();
}

REGISTER_COMPONENT(UIRoot, manualWidth, manualHeight, fitWidth, fitHeight);

}  // namespace platform
