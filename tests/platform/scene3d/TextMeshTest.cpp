// 3D text measures itself with the font's metrics and places its box by its anchor.
#include <gtest/gtest.h>

#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TextMesh.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::SceneObject;
using platform::TextAnchor;
using platform::TextMesh;
using testing_support::TestEngine;

TEST(TextMesh, SizeScalesWithFontSizeAndCharacterSizeAndIgnoresMarkup) {
  TestEngine engine;
  auto& t = SceneObject::Create("Bid").AddComponent<TextMesh>();
  t.text = "Kolvisa 13";
  t.fontSize = 40;
  // Measured with the default characterSize, which is 1, as the later checks against this base
  // rely on.
  const platform::Vector2 base = t.size();
  ASSERT_GT(base.x, 0);
  ASSERT_GT(base.y, 0);
  t.characterSize = 0.5f;
  EXPECT_NEAR(t.size().x, base.x / 2, 1e-3f);
  t.characterSize = 1;
  t.fontSize = 80;
  // The slack of 5 % allows for font metrics at 80 that are not exactly twice those at 40.
  EXPECT_NEAR(t.size().x, base.x * 2, base.x * 0.05f) << "twice the pixels per em";
  t.fontSize = 40;
  // The colour tags take no width, so the box must match the untagged text.
  t.text = "[ff0000]Kolvisa[-] 13";
  EXPECT_FLOAT_EQ(t.size().x, base.x);
  EXPECT_EQ(t.plainText(), "Kolvisa 13");
  // With markup off the brackets and codes count as ordinary characters and widen the box.
  t.richText = false;
  EXPECT_GT(t.size().x, base.x) << "shown as written";
}

TEST(TextMesh, TheAnchorPlacesTheBoxAroundThePosition) {
  struct Case {
    TextAnchor anchor;
    // For UpperLeft the position is the box's top left corner, so the centre lies half a width to
    // the right and half a height down: (1, -1).
    float cx, cy;  // box centre in half sizes
  };
  const Case cases[] = {{TextAnchor::UpperLeft, 1, -1},   {TextAnchor::MiddleCenter, 0, 0},
                        {TextAnchor::LowerRight, -1, 1},  {TextAnchor::UpperCenter, 0, -1},
                        {TextAnchor::MiddleRight, -1, 0}, {TextAnchor::LowerLeft, 1, 1}};
  TestEngine engine;
  auto& t = SceneObject::Create("Name").AddComponent<TextMesh>();
  t.text = "Kivra";
  t.offsetZ = -0.5f;
  // Measured once, before the loop, because the anchor moves the box without changing its size.
  const platform::Vector2 s = t.size();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.anchor));
    t.anchor = c.anchor;
    platform::Bounds b = t.localBounds();
    EXPECT_NEAR(b.center.x, c.cx * s.x / 2, 1e-5f);
    EXPECT_NEAR(b.center.y, c.cy * s.y / 2, 1e-5f);
    EXPECT_EQ(b.center.z, -0.5f);
    EXPECT_EQ(b.size.x, s.x);
  }
}

}  // namespace
