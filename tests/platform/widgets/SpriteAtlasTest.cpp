// Sprites from atlases (sizes, nine-slice, fills, flips, tiling), atlas files and textures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/image/Image.h"
#include "platform/widgets/Atlas.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Texture.h"
#include "tests/platform/widgets/WidgetTestScene.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Atlas;
using platform::ConsoleCapture;
using platform::LogLevel;
using platform::Rect;
using platform::SceneObject;
using platform::Sprite;
using platform::SpriteQuad;
using platform::SpriteType;
using widget_tests::ExpectRect;

// Builds sprites and textures by name and compares their sizes, quads and logged errors with
// values worked out by hand. A sprite looks its name up in an atlas, takes its size from the entry
// until one is set, and turns its type, box, fill, flip and pivot into quads. A quad pairs a
// rectangle around the pivot with one in picture pixels. Geometry is made on request, so frames
// are run only where a panel's draw calls are read. Atlases are shared by name, and a faulty one
// is reported through the console while loading, so a capture has to be in place before that.
Sprite& MakeSprite(const std::string& spriteName, SceneObject* parent = nullptr,
                   const std::string& atlas = "Widgets") {
  auto& o = SceneObject::Create(spriteName, parent);
  auto& s = o.AddComponent<Sprite>();
  s.SetAtlas(atlas);
  s.SetSpriteName(spriteName);
  return s;
}

// The inner block ends the "position" trace before the uv is checked, so a failure names the right
// half. In uv the second value is the lower edge and is larger than the fourth, since picture rows
// count downwards.
void ExpectQuad(const SpriteQuad& q, const Rect& position, const Rect& uv) {
  {
    SCOPED_TRACE("position");
    ExpectRect(q.position, position);
  }
  SCOPED_TRACE("uv");
  ExpectRect(q.uv, uv);
}

TEST(SpriteAtlas, ASpriteTakesItsSizeFromTheAtlas) {
  testing_support::TestEngine t;
  Sprite& dot = MakeSprite("Dot");
  EXPECT_EQ(dot.width(), 8);
  EXPECT_EQ(dot.height(), 8);
  Sprite& bar = MakeSprite("Bar");
  EXPECT_EQ(bar.width(), 24);
  EXPECT_EQ(bar.height(), 6);
  EXPECT_EQ(bar.material(), "atlas:Widgets");
  // Changing the sprite follows the new one's size until a size is given.
  bar.SetSpriteName("Frame");
  EXPECT_EQ(bar.width(), 32);
  // From here on the size is the caller's, and changing the sprite leaves it alone until
  // MakePixelPerfect takes the sprite's size again.
  bar.SetDimensions(100, 40);
  bar.SetSpriteName("Dot");
  EXPECT_EQ(bar.width(), 100);
  EXPECT_EQ(bar.height(), 40);
  bar.MakePixelPerfect();
  EXPECT_EQ(bar.width(), 8);
}

TEST(SpriteAtlas, AtlasFilesGiveRectanglesAndBorders) {
  testing_support::TestEngine t;
  auto atlas = Atlas::Load("Widgets");
  ASSERT_NE(atlas, nullptr);
  ASSERT_NE(atlas->picture(), nullptr);
  EXPECT_EQ(atlas->picture()->width(), 64);
  // The names come back in alphabetical order.
  EXPECT_EQ(atlas->SpriteNames(), (std::vector<std::string>{"Bar", "Dot", "Frame"}));
  const auto* frame = atlas->Find("Frame");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->borderLeft, 8);
  EXPECT_EQ(frame->borderBottom, 6);
  EXPECT_EQ(frame->borderRight, 10);
  EXPECT_EQ(frame->borderTop, 4);
  // Compares pointers: the short name and the full one lead to the same loaded atlas, so it is not
  // read twice.
  EXPECT_EQ(Atlas::Load("atlases/Widgets"), atlas) << "cached, by either name";
}

TEST(SpriteAtlas, BadEntriesAreLoggedAndLeftOut) {
  testing_support::TestEngine t;
  ConsoleCapture console;
  auto atlas = Atlas::Load("Faulty");
  ASSERT_NE(atlas, nullptr);
  // A bad entry costs only itself: the four faulty ones are logged and the valid Dot stays usable.
  EXPECT_EQ(atlas->SpriteNames(), (std::vector<std::string>{"Dot"}));
  EXPECT_TRUE(console.Contains(LogLevel::Error, "sprite \"Outside\" lies outside the 64 x 32 picture"));
  EXPECT_TRUE(console.Contains(LogLevel::Error, "sprite \"FatBorders\" has borders wider than the sprite"));
  EXPECT_TRUE(console.Contains(LogLevel::Error, "sprite \"NoRect\" \"rect\" must be"));
  EXPECT_TRUE(console.Contains(LogLevel::Error, "sprite \"Empty\" has no area"));
}

TEST(SpriteAtlas, BrokenAtlasesAreLoggedOnceAndDrawNothing) {
  testing_support::TestEngine t;
  ConsoleCapture console;
  auto& panel = SceneObject::Create("Panel").AddComponent<platform::Panel>();
  std::vector<Sprite*> sprites;
  for (int i = 0; i < 3; ++i) sprites.push_back(&MakeSprite("Dot", &panel.object(), "Nowhere"));
  // The failed load is remembered, so three sprites asking for the same atlas log one message, not
  // one each. The same holds for a missing sprite name in a good atlas.
  EXPECT_EQ(console.Count("atlas \"atlases/Nowhere\" not found"), 1);
  for (int i = 0; i < 3; ++i) MakeSprite("Ghost", &panel.object());
  EXPECT_EQ(console.Count("sprite \"Ghost\" is not in atlas \"Widgets\""), 1);
  t.RunFrames(1);
  EXPECT_TRUE(panel.drawCalls().empty());
  EXPECT_EQ(sprites[0]->width(), 100) << "a missing sprite leaves the size alone";
  EXPECT_TRUE(sprites[0]->Geometry().empty());

  // An atlas without its picture still knows its entries, so the sprite gets a size from it.
  Sprite& sizesOnly = MakeSprite("Dot", nullptr, "NoPicture");
  EXPECT_TRUE(console.Contains(LogLevel::Error, "atlas \"atlases/NoPicture\" has no picture"));
  EXPECT_EQ(sizesOnly.width(), 12);
  EXPECT_EQ(sizesOnly.height(), 10);
  EXPECT_EQ(Atlas::Load("Malformed"), nullptr);
  EXPECT_TRUE(console.Contains(LogLevel::Error, "atlas \"atlases/Malformed\": malformed JSON"));
  // A name that climbs out of the atlas folder gives null, like any atlas that cannot be loaded.
  EXPECT_EQ(Atlas::Load("../Pictures/Checker"), nullptr);
}

TEST(SpriteAtlas, ASlicedSpriteKeepsItsBordersAndStretchesItsMiddle) {
  testing_support::TestEngine t;
  Sprite& frame = MakeSprite("Frame");  // 32 x 32 at 0, 0 with borders l8 b6 r10 t4
  frame.SetType(SpriteType::Sliced);
  frame.SetDimensions(100, 60);
  const auto quads = frame.Geometry();
  // The quads run row by row from the bottom left, so 0 is a corner, 4 the middle and 8 the
  // opposite corner.
  ASSERT_EQ(quads.size(), 9u);
  // Bottom-left corner, the middle and the top-right corner; uv rows grow downwards.
  ExpectQuad(quads[0], {-50, -30, -42, -24}, {0, 32, 8, 26});
  // The middle takes what the borders leave: 100 - 8 - 10 = 82 wide and 60 - 6 - 4 = 50 high. Its
  // uv is the 14 x 22 centre of the art, stretched.
  ExpectQuad(quads[4], {-42, -24, 40, 26}, {8, 26, 22, 4});
  ExpectQuad(quads[8], {40, 26, 50, 30}, {22, 4, 32, 0});
  // The smallest size that still holds the borders whole: 8 + 10 and 6 + 4.
  EXPECT_EQ(frame.minWidth(), 18);
  EXPECT_EQ(frame.minHeight(), 10);

  // Narrower than its borders: they shrink together and the middle column goes.
  frame.SetDimensions(9, 60);
  const auto narrow = frame.Geometry();
  // A width of 9 is half of the 18 the borders need, so they shrink to 4 and 5. The middle column
  // has no width left and its three quads are left out, 9 - 3 = 6.
  ASSERT_EQ(narrow.size(), 6u);
  EXPECT_FLOAT_EQ(narrow[0].position.width(), 4);
  EXPECT_FLOAT_EQ(narrow[1].position.width(), 5);
}

// Position and uv are cut by the same share, so the art is cropped and not squeezed.
struct FillCase {
  const char* name;
  platform::FillDirection direction;
  bool invert;
  float amount;
  Rect position, uv;
};

TEST(SpriteAtlas, AFilledSpriteShowsItsAmountFromItsStartingSide) {
  // Bar: 24 x 6 at (40, 8) in the picture, centred on the origin.
  using platform::FillDirection;
  // A quarter of the width 24 is 6: from the left that is uv 40 to 46, from the right 58 to 64.
  // Half of the height 6 is 3, which puts the cut at row 11. A radial fill does not change the
  // rectangle, whatever the amount.
  const std::vector<FillCase> cases = {
      {"left to right", FillDirection::Horizontal, false, 0.25f, {-12, -3, -6, 3}, {40, 14, 46, 8}},
      {"right to left", FillDirection::Horizontal, true, 0.25f, {6, -3, 12, 3}, {58, 14, 64, 8}},
      {"bottom up", FillDirection::Vertical, false, 0.5f, {-12, -3, 12, 0}, {40, 14, 64, 11}},
      {"top down", FillDirection::Vertical, true, 0.5f, {-12, 0, 12, 3}, {40, 11, 64, 8}},
      {"radial keeps the whole quad",
       FillDirection::Radial360,
       false,
       0.3f,
       {-12, -3, 12, 3},
       {40, 14, 64, 8}},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TestEngine t;
    Sprite& bar = MakeSprite("Bar");
    bar.SetType(SpriteType::Filled);
    bar.SetFillDirection(c.direction);
    bar.SetInvert(c.invert);
    bar.SetFillAmount(c.amount);
    const auto quads = bar.Geometry();
    ASSERT_EQ(quads.size(), 1u);
    ExpectQuad(quads[0], c.position, c.uv);
    // Amounts below 0 are clamped, and a fill of 0 gives no quad at all instead of one without
    // area.
    bar.SetFillAmount(-2);
    EXPECT_FLOAT_EQ(bar.fillAmount(), 0);
    EXPECT_TRUE(bar.Geometry().empty());
  }
}

TEST(SpriteAtlas, FlipsMirrorTheGeometry) {
  testing_support::TestEngine t;
  Sprite& frame = MakeSprite("Frame");
  frame.SetType(SpriteType::Sliced);
  frame.SetDimensions(100, 60);
  frame.SetFlip(platform::Flip::Horizontally);
  const auto quads = frame.Geometry();
  // The order of the quads does not change, so 0 is still the bottom-left art. Its position -50 to
  // -42 becomes 42 to 50, and its uv runs from 8 back to 0.
  ASSERT_EQ(quads.size(), 9u);
  // The left border art now sits on the right, mirrored.
  ExpectQuad(quads[0], {42, -30, 50, -24}, {8, 32, 0, 26});
  // Flipping both ways also mirrors the rows: -30 to -24 becomes 24 to 30, with the uv rows
  // swapped to match.
  frame.SetFlip(platform::Flip::Both);
  ExpectQuad(frame.Geometry()[0], {42, 24, 50, 30}, {8, 26, 0, 32});
}

TEST(SpriteAtlas, ATiledSpriteRepeatsAndCropsTheLastTile) {
  testing_support::TestEngine t;
  Sprite& dot = MakeSprite("Dot");  // 8 x 8 at (32, 0)
  dot.SetType(SpriteType::Tiled);
  // With the pivot in the corner the tiles start at 0, 0, which keeps the expected positions
  // simple.
  dot.SetPivot(platform::Pivot::BottomLeft);
  // 20 / 8 = 2.5, so there are two whole tiles and one of 4. The last is cropped in uv as well, 32
  // to 36, so its art is cut off and not squeezed.
  dot.SetDimensions(20, 8);
  const auto quads = dot.Geometry();
  ASSERT_EQ(quads.size(), 3u);
  ExpectQuad(quads[1], {8, 0, 16, 8}, {32, 8, 40, 0});
  ExpectQuad(quads[2], {16, 0, 20, 8}, {32, 8, 36, 0});
}

TEST(SpriteAtlas, LayoutsNameTheAtlasAndSprite) {
  testing_support::TestEngine t;
  auto* o = platform::Resources::Instantiate("Widgets/SpriteSheet");
  ASSERT_NE(o, nullptr);
  auto* natural = o->Find("Natural")->GetComponent<Sprite>();
  ASSERT_NE(natural, nullptr);
  // 24 x 6 is the atlas size of Bar, so a size left to the atlas works from a layout as it does in
  // code.
  EXPECT_EQ(natural->width(), 24);
  EXPECT_EQ(natural->height(), 6);
  auto* sliced = o->Find("Sliced")->GetComponent<Sprite>();
  EXPECT_EQ(sliced->type(), SpriteType::Sliced);
  EXPECT_EQ(sliced->width(), 300);
  EXPECT_EQ(sliced->height(), 32);
  EXPECT_EQ(sliced->flip(), platform::Flip::Vertically);
}

TEST(SpriteAtlas, ATextureTakesItsPicturesSizeAndSharesDrawCallsByPicture) {
  testing_support::TestEngine t;
  auto& panel = SceneObject::Create("Panel").AddComponent<platform::Panel>();
  auto& a = SceneObject::Create("A", &panel.object()).AddComponent<platform::Texture>();
  a.SetPicture("Pictures/Checker");
  EXPECT_EQ(a.width(), 2);
  EXPECT_EQ(a.height(), 2);
  auto& b = SceneObject::Create("B", &panel.object()).AddComponent<platform::Texture>();
  // Hands over A's image under the same name. The name makes the material, so A and B share a draw
  // call.
  b.SetImage(a.image(), "Pictures/Checker");
  auto& c = SceneObject::Create("C", &panel.object()).AddComponent<platform::Texture>();
  // Made without a name, this picture must not be merged with the others.
  c.SetImage(std::make_shared<platform::Image>(3, 1));
  EXPECT_EQ(c.width(), 3);
  // Places C after the other two, so the first draw call is certain to be the one A and B share.
  c.SetDepth(1);
  t.RunFrames(1);
  ASSERT_EQ(panel.drawCalls().size(), 2u);
  EXPECT_EQ(panel.drawCalls()[0].widgets.size(), 2u);
  EXPECT_EQ(panel.drawCalls()[0].material, "texture:Pictures/Checker");
  ConsoleCapture console;
  // A failed load clears the old picture and the material, so the texture draws nothing instead of
  // keeping the wrong image.
  a.SetPicture("Pictures/Nowhere");
  EXPECT_EQ(a.image(), nullptr);
  EXPECT_EQ(a.material(), "");
  EXPECT_TRUE(console.Contains(LogLevel::Error, "picture \"Pictures/Nowhere\" not found"));
}

}  // namespace
