// The software renderer: widgets, text, 3D objects and the overlay in a captured frame, checked
// against golden pictures and a few exact pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "platform/engine/Console.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Material.h"
#include "platform/engine/Overlay.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/image/Image.h"
#include "platform/render/ScreenCapture.h"
#include "platform/text/ArabicShaper.h"
#include "platform/widgets/Atlas.h"
#include "platform/widgets/Camera.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Texture.h"
#include "platform/widgets/UIRoot.h"
#include "tests/platform/render/Golden.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Color;
using platform::ConsoleCapture;
using platform::Image;
using platform::Label;
using platform::Material;
using platform::MeshRenderer;
using platform::Panel;
using platform::Rgba;
using platform::SceneObject;
using platform::Screen;
using platform::ScreenCapture;
using platform::Sprite;
using platform::SpriteType;
using platform::Vector2;
using platform::Vector3;
using render_tests::ExpectGolden;

// Builds small scenes from panels, sprites, labels and boxes, lets the engine run a frame,
// captures the screen and checks the result. Goldens hold the look of a whole picture within a
// tolerance, while single pixels pin down the edges, blends and draw order that the tolerance
// could hide. The fixture's helpers place shapes by their centres, so the expected pixels can be
// worked out from position and size. Overlay boxes are added after the frame has run, right before
// the capture. Screen size is global state, which the fixture sets before each test and puts back
// afterwards.
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

// Within a couple of steps per channel: blending rounds.
void ExpectPixel(const Image& image, int x, int y, Rgba expected, const char* what = "") {
  // The helper runs many times in a test, so the trace is what tells a failure which pixel it
  // belongs to.
  SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y << " " << what);
  const Rgba p = image.Pixel(x, y);
  EXPECT_NEAR(p.r, expected.r, 2);
  EXPECT_NEAR(p.g, expected.g, 2);
  EXPECT_NEAR(p.b, expected.b, 2);
  // No rounding is allowed for alpha: a captured frame is opaque even where half-transparent
  // shapes were blended.
  EXPECT_EQ(p.a, 255);
}

// Scenes on a 64 x 48 screen without a UI root: a world unit is a pixel and the origin is the
// screen's centre, so world (x, y) is pixel (x + 32, 24 - y).
class ScreenCaptureTest : public testing::Test {
 protected:
  void SetUp() override { Screen::SetSize(64, 48); }
  // Also undoes the larger size that the band test sets for itself.
  void TearDown() override { Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight); }

  static Panel& MakePanel(const std::string& name, int depth) {
    auto& p = SceneObject::Create(name).AddComponent<Panel>();
    p.SetDepth(depth);
    return p;
  }

  // The position is the sprite's centre relative to the parent. For example, 32 x 48 at (-16, 0)
  // covers world x -32 to 0, which is pixels 0..32 over the full height. Depth orders sprites
  // within one panel.
  static Sprite& MakeSprite(SceneObject& parent, const std::string& sprite, int w, int h, Vector3 at,
                            Color color = Color::White(), int depth = 0,
                            const std::string& atlas = "Render") {
    auto& o = SceneObject::Create(sprite, &parent);
    o.transform().SetLocalPosition(at);
    auto& s = o.AddComponent<Sprite>();
    s.SetAtlas(atlas);
    s.SetSpriteName(sprite);
    s.SetDimensions(w, h);
    s.SetColor(color);
    s.SetDepth(depth);
    return s;
  }

  // Passes the text on as given: colour markup stays in it, and a caller that wants shaped Arabic
  // shapes it first.
  static Label& MakeLabel(SceneObject& parent, const std::string& text, int size, Vector3 at) {
    auto& o = SceneObject::Create("Label", &parent);
    o.transform().SetLocalPosition(at);
    auto& l = o.AddComponent<Label>();
    l.SetFontSize(size);
    l.SetText(text);
    return l;
  }

  // A box in bare UI space drawn with a material of its own.
  static MeshRenderer& MakeBox(Vector3 at, Vector3 size, Color color, int queue, bool transparent) {
    auto& o = SceneObject::Create("Box");
    o.transform().SetLocalPosition(at);
    auto& r = o.AddComponent<MeshRenderer>();
    r.boundsSize = size;
    // Each box gets a new material, so setting the colour or queue of one box cannot change
    // another.
    auto m = std::make_shared<Material>("Flat", transparent);
    m->SetColor(color);
    m->SetRenderQueue(queue);
    r.SetSharedMaterial(std::move(m));
    return r;
  }

  // Runs a frame before drawing. Tests that add an overlay box, or that compare two captures of
  // the same state, call ScreenCapture themselves so that no further frame comes in between.
  Image Capture() {
    engine.RunFrames(1);
    return ScreenCapture::CaptureFrame();
  }

  // A member, so each test has an engine of its own, built before SetUp and destroyed after
  // TearDown.
  testing_support::TestEngine engine;
};

TEST_F(ScreenCaptureTest, AnEmptySceneIsOpaqueBlackAtTheScreenSize) {
  const Image image = Capture();
  ASSERT_EQ(image.width(), 64);
  ASSERT_EQ(image.height(), 48);
  ExpectPixel(image, 0, 0, {0, 0, 0, 255});
  // The last pixel of the last row, so the background is seen to reach both ends of the picture.
  ExpectPixel(image, 63, 47, {0, 0, 0, 255});
}

TEST_F(ScreenCaptureTest, ACaptureAtAGivenSizeIsTheWholeFrameResampled) {
  // Red on the left half, blue on the right: world x < 0 is the left half of the 64 x 48 screen.
  Panel& panel = MakePanel("Panel", 0);
  MakeSprite(panel.object(), "Dot", 32, 48, {-16, 0, 0}, kRed);
  MakeSprite(panel.object(), "Dot", 32, 48, {16, 0, 0}, kBlue);
  engine.RunFrames(1);

  const Image small = ScreenCapture::CaptureFrame(16, 12);
  ASSERT_EQ(small.width(), 16);
  ASSERT_EQ(small.height(), 12);
  // Each small pixel stands for 4 x 4 frame pixels: column 2 for 8..12 and column 13 for 52..56.
  // Both lie far from the seam at column 32, so resampling has no second colour to mix in.
  ExpectPixel(small, 2, 6, {255, 0, 0, 255}, "left");
  ExpectPixel(small, 13, 6, {0, 0, 255, 255}, "right");

  // Asking for the frame's own size must change nothing, so these pixels are compared exactly.
  const Image same = ScreenCapture::CaptureFrame(64, 48);
  EXPECT_EQ(same.pixels(), ScreenCapture::CaptureFrame().pixels());

  ConsoleCapture console;
  // A zero side, a negative side and one just above the limit. Each gives an empty image and not a
  // clamped size.
  for (auto [w, h] : {std::pair{0, 12}, std::pair{16, -1}, std::pair{Image::kMaxSide + 1, 12}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    EXPECT_TRUE(ScreenCapture::CaptureFrame(w, h).empty());
  }
  EXPECT_TRUE(console.Contains("cannot be made"));
}

TEST_F(ScreenCaptureTest, APanelClipsItsWidgetsAndMultipliesItsAlpha) {
  Panel& panel = MakePanel("Clip", 0);
  panel.clipping = platform::Clipping::Clip;
  panel.SetClipRegion({0, 0, 32, 24});  // pixels 16..48 x 12..36
  panel.SetAlpha(0.5f);
  MakeSprite(panel.object(), "Dot", 48, 40, {0, 0, 0}, kRed);
  // Half-transparent green under a half-transparent panel: a quarter over the red.
  MakeSprite(panel.object(), "Dot", 12, 12, {14, 8, 0}, {0, 1, 0, 0.5f}, 1);
  const Image image = Capture();
  ExpectGolden(image, "clipped_panel_alpha");
  // Red at half alpha over black: 255 x 0.5 is 127.5, rounded to 128.
  ExpectPixel(image, 20, 30, {128, 0, 0, 255});
  // The red sprite covers pixels 8..56 x 4..44, so this point and the next would be red without
  // clipping; one tests the side, the other the top.
  ExpectPixel(image, 10, 20, {0, 0, 0, 255}, "outside the clip region");
  ExpectPixel(image, 20, 8, {0, 0, 0, 255}, "outside the clip region");
  // The green's alpha is 0.5 x 0.5 = 0.25. Over the red that leaves 128 x 0.75 = 96 of red and
  // adds 255 x 0.25 = 64 of green.
  ExpectPixel(image, 44, 16, {96, 64, 0, 255});
  // The green sprite spans columns 40..52, but the clip region ends at 48.
  ExpectPixel(image, 50, 16, {0, 0, 0, 255}, "the green sprite's clipped part");
}

TEST_F(ScreenCaptureTest, ASlicedSpriteKeepsItsCornersAndStretchesEdgesAndCentre) {
  Panel& panel = MakePanel("Panel", 0);
  Sprite& frame = MakeSprite(panel.object(), "Frame", 40, 30, {0, 0, 0});  // pixels 12..52 x 9..39
  frame.SetType(SpriteType::Sliced);
  const Image image = Capture();
  ExpectGolden(image, "nine_slice");
  // The picture has red corners, green top and bottom edges, yellow sides and a blue centre, so
  // the colour of a pixel tells which of the nine cells drew it.
  constexpr Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, yellow{255, 255, 0, 255}, blue{0, 0, 255, 255};
  ExpectPixel(image, 12, 9, red);
  ExpectPixel(image, 13, 10, red);
  // The corner is two pixels wide, columns 12 and 13, so column 14 is already the stretched top
  // edge. The checks below find the same two pixels at the far corner, in columns 50 and 51 and
  // rows 37 and 38.
  ExpectPixel(image, 14, 9, green);
  ExpectPixel(image, 49, 38, green);
  ExpectPixel(image, 12, 11, yellow);
  ExpectPixel(image, 51, 36, yellow);
  ExpectPixel(image, 50, 37, red);
  ExpectPixel(image, 51, 38, red);
  ExpectPixel(image, 30, 20, blue);
  ExpectPixel(image, 11, 20, {0, 0, 0, 255});
}

// Rows of column x that are not the black screen: how many, and whether they are one run.
std::pair<int, bool> CoveredRows(const Image& image, int x) {
  int covered = 0, runs = 0;
  bool inside = false;
  for (int y = 0; y < image.height(); ++y) {
    const Rgba p = image.Pixel(x, y);
    const bool drawn = p.r != 0 || p.g != 0 || p.b != 0;
    // A run starts where a drawn row follows a black one. Six rows, a gap and five rows give 11
    // and false; a column with nothing drawn gives 0 and false, since it has no run at all.
    if (drawn && !inside) ++runs;
    inside = drawn;
    covered += drawn ? 1 : 0;
  }
  return {covered, runs == 1};
}

// Wherever a move puts edges between pixel rows, on a pixel centre included, a shape covers as
// many rows as it is high and shapes that share an edge (two sprites, the cells of a sliced one)
// leave no row between them.
TEST_F(ScreenCaptureTest, EdgesOnPixelCentresLeaveNoSeamAndLoseNoRow) {
  // The sprites' edges lie on whole rows at shift 0 and on pixel centres at 0.5, with 0.4999 just
  // short of that. The sliced frame is 9 high, so its outer edges are on pixel centres at shift 0
  // instead: 24 - 4.5 = 19.5.
  for (const float shift : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f / 3, 0.4999f}) {
    SCOPED_TRACE(testing::Message() << "shift " << shift);
    Panel& panel = MakePanel("Panel", 0);
    MakeSprite(panel.object(), "Dot", 8, 6, {-16, 3 + shift, 0}, kRed);
    // The red sprite's lower edge and this one's upper edge are both at world y = shift. The two
    // are 6 high each, so column 16 must show 12 rows without a break.
    MakeSprite(panel.object(), "Dot", 8, 6, {-16, -3 + shift, 0}, kGreen);
    Sprite& frame = MakeSprite(panel.object(), "Frame", 12, 9, {16, shift, 0});
    frame.SetType(SpriteType::Sliced);
    const Image image = Capture();
    EXPECT_EQ(CoveredRows(image, 16), std::pair(12, true)) << "two sprites meeting";
    EXPECT_EQ(CoveredRows(image, 48), std::pair(9, true)) << "a sliced sprite's cells";
    // Takes this shift's shapes away before the next pass; left in place, they would add rows to
    // the next count.
    platform::Destroy(&panel.object());
    engine.RunFrames(1);
  }
}

TEST_F(ScreenCaptureTest, FillsFlipsAndTexturesDrawTheirPartOfThePicture) {
  Panel& panel = MakePanel("Panel", 0);
  // Top row: the frame filled half from the left, half from the top, and a quarter clockwise.
  Sprite& left = MakeSprite(panel.object(), "Frame", 16, 16, {-20, 12, 0});
  left.SetType(SpriteType::Filled);
  left.SetFillAmount(0.5f);
  Sprite& top = MakeSprite(panel.object(), "Frame", 16, 16, {0, 12, 0});
  top.SetType(SpriteType::Filled);
  top.SetFillDirection(platform::FillDirection::Vertical);
  // Makes the vertical fill start at the top: of rows 4..20 it keeps 4..12, which is why row 18 is
  // checked to be empty.
  top.SetInvert(true);
  top.SetFillAmount(0.5f);
  Sprite& radial = MakeSprite(panel.object(), "Frame", 16, 16, {20, 12, 0});
  radial.SetType(SpriteType::Filled);
  radial.SetFillDirection(platform::FillDirection::Radial360);
  // A quarter turn clockwise from the top is the upper right quadrant, pixels 52..60 x 4..12 of
  // this sprite.
  radial.SetFillAmount(0.25f);
  // Bottom row: the half fill flipped to the right, and the left half of a 2 x 2 checker.
  Sprite& flipped = MakeSprite(panel.object(), "Frame", 16, 16, {-20, -12, 0});
  flipped.SetType(SpriteType::Filled);
  flipped.SetFillAmount(0.5f);
  flipped.SetFlip(platform::Flip::Horizontally);
  auto& texObject = SceneObject::Create("Checker", &panel.object());
  texObject.transform().SetLocalPosition({10, -12, 0});
  auto& texture = texObject.AddComponent<platform::Texture>();
  texture.SetPicture("Pictures/Checker");
  // The rectangle shows only the checker's left column. With the whole picture, the seam between
  // its columns would fall on pixel column 42, where the checks below read.
  texture.SetUvRect({0, 0, 0.5f, 1});
  texture.SetDimensions(8, 16);
  const Image image = Capture();
  ExpectGolden(image, "fills_flips_texture");
  ExpectPixel(image, 10, 12, {0, 0, 255, 255}, "left half of the horizontal fill");
  ExpectPixel(image, 16, 10, {0, 0, 0, 255}, "right half left out");
  ExpectPixel(image, 32, 18, {0, 0, 0, 255}, "lower half of the top-down fill left out");
  ExpectPixel(image, 53, 10, {0, 0, 255, 255}, "first quarter of the radial fill");
  ExpectPixel(image, 48, 16, {0, 0, 0, 255}, "the rest of the radial fill left out");
  ExpectPixel(image, 18, 36, {255, 255, 0, 255}, "the flipped fill on the right");
  ExpectPixel(image, 6, 36, {0, 0, 0, 255}, "the flipped fill's empty left");
  ExpectPixel(image, 42, 30, {255, 0, 0, 255}, "the checker's top-left");
  ExpectPixel(image, 42, 42, {0, 0, 255, 255}, "the checker's bottom-left");
}

TEST_F(ScreenCaptureTest, AnEnglishLabelDrawsItsGlyphsAndMarkupColours) {
  Panel& panel = MakePanel("Panel", 0);
  MakeLabel(panel.object(), "Kol [ff3030]red[-]", 14, {0, 12, 0});
  Label& wrapped = MakeLabel(panel.object(), "one two three four five", 11, {0, -10, 0});
  wrapped.SetOverflow(platform::Overflow::ResizeHeight);
  wrapped.SetAlignment(platform::TextAlignment::Center);
  // Lets the label grow downwards but stops it at two lines, which the layout check at the end
  // counts.
  wrapped.SetMaxLines(2);
  wrapped.SetWidth(56);
  const Image image = Capture();
  ExpectGolden(image, "label_english");
  int white = 0, red = 0;
  // Only the upper half is counted; the wrapped label is centred on row 34, and its white text
  // must not add to the first label's.
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 64; ++x) {
      const Rgba p = image.Pixel(x, y);
      white += p.r > 200 && p.g > 200 && p.b > 200;
      // The markup colour ff3030 is 255, 48, 48. Glyph edges blend towards black, so the limits
      // are wide and dim edge pixels count for neither colour.
      red += p.r > 200 && p.g < 120 && p.b < 120;
    }
  EXPECT_GT(white, 10) << "the plain run is white";
  EXPECT_GT(red, 5) << "the marked run is red";
  EXPECT_EQ(wrapped.layout().lines.size(), 2u);
}

TEST_F(ScreenCaptureTest, AnArabicLabelDrawsTheShapedTextWithTheArabicFace) {
  Panel& panel = MakePanel("Panel", 0);
  Label& label = MakeLabel(panel.object(), platform::ArabicShaper::Shape("كولفيسا"), 20, {0, 0, 0});
  // Stops the test here if nothing was laid out, because the next line reads the first glyph. The
  // layout is already there before any frame has run.
  ASSERT_FALSE(label.layout().glyphs.empty());
  EXPECT_EQ(label.layout().glyphs[0].font, "NotoSansArabic-Regular");
  const Image image = Capture();
  ExpectGolden(image, "label_arabic");
  int lit = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) lit += image.Pixel(x, y).r > 128;
  // A low minimum that shows the text was really drawn; its exact shapes are left to the golden.
  EXPECT_GT(lit, 30);
}

TEST_F(ScreenCaptureTest, DepthPanelsRenderQueuesAndTheOverlayDecideWhatIsOnTop) {
  Panel& back = MakePanel("Back", 0);  // queue 3000
  MakeSprite(back.object(), "Dot", 20, 20, {-6, 0, 0}, kRed, 5);
  MakeSprite(back.object(), "Dot", 20, 20, {0, 0, 0}, kGreen, 1);  // created later, drawn first
  Panel& front = MakePanel("Front", 1);
  front.renderQueue = platform::RenderQueue::StartAt;
  // A fixed queue for the whole front panel. It leaves room above the back panel's 3000 for the
  // box at 3003.
  front.startingRenderQueue = 3005;
  MakeSprite(front.object(), "Dot", 10, 10, {6, 0, 0}, kBlue);
  MakeBox({10, -10, 0}, {16, 16, 1}, {1, 1, 0, 1}, 3003, true);                     // between the two panels
  MakeBox({-20, 10, 0}, {20, 20, 1}, {0, 1, 1, 1}, Material::kOpaqueQueue, false);  // under all UI
  engine.RunFrames(1);
  // Goes in after the frame, and the capture follows directly; Capture() would run another frame
  // first. Its y counts from the bottom of the screen, so the box covers rows 42..48.
  platform::Overlay::Box({0, 0}, {6, 6}, Color::White());
  const Image image = ScreenCapture::CaptureFrame();
  ExpectGolden(image, "draw_order");
  // The checks below read points where shapes overlap. Here red spans columns 16..36 and green
  // 22..42, so the colour shows which of them was drawn last.
  ExpectPixel(image, 32, 24, {255, 0, 0, 255}, "red (depth 5) over green (depth 1)");
  ExpectPixel(image, 40, 24, {0, 0, 255, 255}, "the front panel over the back one");
  ExpectPixel(image, 36, 32, {255, 255, 0, 255}, "queue 3003 over the back panel");
  // Green, the yellow box and the blue sprite all cover this pixel, so one colour settles the
  // order of three queues.
  ExpectPixel(image, 40, 27, {0, 0, 255, 255}, "the front panel (3005) over queue 3003");
  ExpectPixel(image, 18, 20, {255, 0, 0, 255}, "UI over the opaque queue");
  ExpectPixel(image, 5, 8, {0, 255, 255, 255});
  ExpectPixel(image, 2, 45, {255, 255, 255, 255}, "the overlay over everything");
}

TEST_F(ScreenCaptureTest, AMissingSpriteOrPictureDrawsAPlaceholderAndLogsOncePerName) {
  ConsoleCapture console;
  Panel& panel = MakePanel("Panel", 0);
  MakeSprite(panel.object(), "Nope", 40, 20, {0, 10, 0});  // pixels 12..52 x 4..24
  auto& texObject = SceneObject::Create("Avatar", &panel.object());
  texObject.transform().SetLocalPosition({0, -12, 0});
  auto& texture = texObject.AddComponent<platform::Texture>();
  texture.SetPicture("Pictures/Missing");
  texture.SetDimensions(40, 16);
  const Image image = Capture();
  ExpectGolden(image, "placeholder");
  // The first and, below it, the last pixel of the sprite's box: the placeholder takes the full
  // size the widget was given.
  ExpectPixel(image, 12, 4, {255, 0, 255, 255});
  ExpectPixel(image, 51, 23, {255, 0, 255, 255});
  ExpectPixel(image, 32, 0, {0, 0, 0, 255});
  // Draws both missing names a second time, so the counts of 1 prove that a repeat is not logged
  // again.
  ScreenCapture::CaptureFrame();
  EXPECT_EQ(console.Count("\"Render/Nope\" is missing"), 1);
  EXPECT_EQ(console.Count("\"Pictures/Missing\" is missing"), 1);
}

TEST_F(ScreenCaptureTest, AUIRootScalesTheVirtualScreenOntoTheRealOne) {
  auto& root = SceneObject::Create("UI Root").AddComponent<platform::UIRoot>();
  root.manualHeight = 96;  // twice the real height: half a pixel per virtual pixel
  // Applies the new height at once. The real 48 over 96 gives a scale of 0.5, so the 40-unit
  // sprite below becomes 20 pixels wide.
  root.UpdateScale();
  auto& panel = SceneObject::Create("Panel", &root.object()).AddComponent<Panel>();
  MakeSprite(panel.object(), "Dot", 40, 40, {0, 0, 0}, kRed);  // pixels 22..42 x 14..34
  const Image image = Capture();
  // The first and last pixels inside the square, then those just outside it, so an error of one
  // pixel in the scale or the centring shows.
  ExpectPixel(image, 22, 14, {255, 0, 0, 255});
  ExpectPixel(image, 41, 33, {255, 0, 0, 255});
  ExpectPixel(image, 21, 24, {0, 0, 0, 255});
  ExpectPixel(image, 42, 24, {0, 0, 0, 255});
  ExpectPixel(image, 32, 34, {0, 0, 0, 255});
}

TEST_F(ScreenCaptureTest, ACameraProjectsA3DObjectOverItsScreenBounds) {
  auto& cameraObject = SceneObject::Create("Main Camera");
  // The camera looks along positive z, so the box at the origin is ten units in front of it.
  cameraObject.transform().SetLocalPosition({0, 0, -10});
  cameraObject.AddComponent<platform::Camera>();
  auto& box = MakeBox({0, 0, 0}, {2, 2, 2}, kGreen, Material::kOpaqueQueue, false);
  const Image image = Capture();
  ExpectPixel(image, 32, 24, {0, 255, 0, 255});
  ExpectPixel(image, 2, 2, {0, 0, 0, 255});
  // A plain perspective division would mirror a point behind the camera back onto the screen, here
  // onto the centre. No frame runs between the move and the capture, so the capture has to read
  // the new position itself.
  box.object().transform().SetLocalPosition({0, 0, -20});  // behind the camera
  ExpectPixel(ScreenCapture::CaptureFrame(), 32, 24, {0, 0, 0, 255});
}

TEST_F(ScreenCaptureTest, AFlatQuadDrawsAsItLiesBetweenTheCamerasOfItsLayers) {
  // A table seen from above: its cloth by a UI camera under the table camera, a panel by one over.
  auto& clothCamera = SceneObject::Create("ClothCamera").AddComponent<platform::Camera>();
  clothCamera.uiSpace = true;
  clothCamera.depth = -2;
  // The three cameras share out the layers without overlap: this one draws the felt, the table
  // camera the cards, and the UI camera everything but those two.
  clothCamera.SetCullingLayers({"TableFelt"});
  auto& tableObject = SceneObject::Create("TableCamera");
  tableObject.transform().SetPosition({0, 10, 0});
  // Tilts the camera to look straight down from a height of 10.
  tableObject.transform().SetEulerAngles({90, 0, 0});
  auto& tableCamera = tableObject.AddComponent<platform::Camera>();
  tableCamera.depth = -1;
  tableCamera.SetCullingLayers({"Cards"});
  auto& uiCamera = SceneObject::Create("UICamera").AddComponent<platform::Camera>();
  uiCamera.uiSpace = true;
  uiCamera.SetHiddenLayers({"TableFelt", "Cards"});

  Panel& cloth = MakePanel("Cloth", 5);  // a higher panel depth does not lift it over the table
  cloth.object().SetLayer(platform::Layers::TableFelt);
  MakeSprite(cloth.object(), "Dot", 64, 48, {0, 0, 0}, kRed);
  Panel& ui = MakePanel("UI", 0);
  ui.object().SetLayer(platform::Layers::UI);
  MakeSprite(ui.object(), "Dot", 8, 8, {-28, 20, 0}, kBlue);  // pixels 0..8 x 0..8

  // A picture two pixels high, green over white, on a quad lying face up and turned 45 degrees.
  auto picture = std::make_shared<Image>(1, 2);
  picture->SetPixel(0, 0, {0, 255, 0, 255});
  picture->SetPixel(0, 1, {255, 255, 255, 255});
  auto& quadObject = SceneObject::Create("Quad");
  quadObject.SetLayer(platform::Layers::Cards);
  quadObject.transform().SetEulerAngles({90, 45, 0});
  auto& quad = quadObject.AddComponent<MeshRenderer>();
  quad.mesh = "Quad";
  // The quad is 2 wide and 4 long, so its short and long axes can be told apart once it is turned.
  quad.boundsSize = {2, 4, 0};
  auto m = std::make_shared<Material>("Card", false);
  m->SetMainTexture(picture, "GreenOverWhite");
  quad.SetSharedMaterial(std::move(m));

  const Image image = Capture();
  // Ten units away at a 60 degree view a unit is 48 / 11.55 = 4.16 pixels; the quad's long axis
  // runs from the centre towards the top right.
  ExpectPixel(image, 32 + 4, 24 - 4, {0, 255, 0, 255}, "the picture's top half up the long axis");
  ExpectPixel(image, 32 - 4, 24 + 4, {255, 255, 255, 255}, "its bottom half down it");
  // About 7.1 pixels from the centre along the short axis, where the quad ends after one unit,
  // 4.16 pixels. Along the long axis it reaches 8.3 pixels, so the two points above, 5.7 pixels
  // out, are on it. An upright bounding box around the quad would wrongly cover this pixel.
  ExpectPixel(image, 32 + 5, 24 + 5, {255, 0, 0, 255}, "the cloth beside the turned quad");
  ExpectPixel(image, 2, 2, {0, 0, 255, 255}, "the panel over the cloth");
  ExpectPixel(image, 60, 44, {255, 0, 0, 255});
}

TEST_F(ScreenCaptureTest, WritePngWritesAReadablePictureOrSaysWhyNot) {
  Panel& panel = MakePanel("Panel", 0);
  MakeSprite(panel.object(), "Dot", 8, 8, {0, 0, 0}, kRed);
  engine.RunFrames(1);
  const std::filesystem::path file = engine.dataDir() / "frame.png";
  // WritePng does not make folders, as the failing write at the end of this test relies on.
  std::filesystem::create_directories(engine.dataDir());
  std::string error;
  ASSERT_TRUE(ScreenCapture::WritePng(file, &error)) << error;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const auto decoded = Image::DecodePng(bytes.str());
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->width(), 64);
  EXPECT_EQ(decoded->height(), 48);
  ExpectPixel(*decoded, 32, 24, {255, 0, 0, 255});

  const std::filesystem::path nowhere = engine.dataDir() / "no-such-folder" / "frame.png";
  EXPECT_FALSE(ScreenCapture::WritePng(nowhere, &error));
  // The message must name the file, so a failed write can be traced to its path.
  EXPECT_NE(error.find(nowhere.string()), std::string::npos) << error;
}

// A file that is missing or cannot be decoded gives an empty image, so the size checks of the
// caller fail without an error of its own.
Image ReadPng(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return Image::DecodePng(bytes.str()).value_or(Image());
}

TEST_F(ScreenCaptureTest, APngFileDrawnABandAtATimeIsTheWholeFrame) {
  // Taller than a band of the file's rows: sliced sprites, a label, a 3D box, a placeholder and
  // the overlay across the rows where one band ends and the next begins.
  Screen::SetSize(1024, 1100);
  Panel& panel = MakePanel("Panel", 0);
  // Centres the shapes on rows 250, 550 and 800. The tall strips reach 150 rows either way and so
  // meet or overlap, leaving few rows where a band's end would cross nothing.
  for (int y : {300, 0, -250}) {
    Sprite& frame = MakeSprite(panel.object(), "Frame", 900, 151, {0, static_cast<float>(y), 0}, kGreen);
    frame.SetType(SpriteType::Sliced);
    MakeSprite(panel.object(), "Dot", 37, 301, {-300, static_cast<float>(y), 0}, {1, 0, 0, 0.5f}, 1);
    MakeLabel(panel.object(), "Kolvisa \xD9\x83\xD9\x84\xD9\x81\xD9\x8A\xD8\xB3\xD8\xA7", 90,
              {-200, static_cast<float>(y) + 40, 0});
  }
  MakeSprite(panel.object(), "Nope", 200, 90, {300, 80, 0});
  MakeBox({200, -40, 0}, {120, 500, 1}, kBlue, Material::kOpaqueQueue, false);
  engine.RunFrames(1);
  // Half-transparent, so a row drawn twice at the meeting of two bands would come out brighter. It
  // covers rows 510..540, as 560 counts from the bottom.
  platform::Overlay::Box({0, 560}, {1024, 30}, {1, 1, 1, 0.5f}, "the overlay over the rows");

  // No frame runs between this capture and WritePng, so both draw the same state of the scene.
  const Image frame = ScreenCapture::CaptureFrame();
  const std::filesystem::path file = engine.dataDir() / "bands.png";
  std::filesystem::create_directories(engine.dataDir());
  std::string error;
  ASSERT_TRUE(ScreenCapture::WritePng(file, &error)) << error;
  const Image written = ReadPng(file);
  ASSERT_EQ(written.width(), 1024);
  ASSERT_EQ(written.height(), 1100);
  // Exact, with no tolerance: a band that places or rounds an edge differently from the whole
  // frame must fail.
  EXPECT_TRUE(written.pixels() == frame.pixels()) << "the file differs from the frame";
  // The sliced frame's blue centre times its green tint is black, so red at half alpha over it
  // gives 128, 0, 0.
  ExpectPixel(written, 212, 250, {128, 0, 0, 255}, "the half-transparent red over the top frame");
}

TEST_F(ScreenCaptureTest, AnAtlasTheCacheDroppedDrawsAgainWhenASpriteShowsIt) {
  // An atlas of half the budget beside pictures of a quarter, written where resources are read.
  const std::filesystem::path root = engine.dataDir() / "resources";
  std::filesystem::create_directories(root / "atlases");
  std::filesystem::create_directories(root / "Pictures");
  // Rows of a 512-pixel-wide picture, at 4 bytes a pixel, that fill a quarter of the budget. A
  // budget of 16 MiB, for example, would give 4 MiB / 2048 = 2048 rows.
  const int height = static_cast<int>(platform::Resources::kUnusedBytesKept / 4 / (512 * 4));
  Image big(512, 2 * height);
  // Paints the 10 x 10 square that the sprite's rectangle in the JSON below names, starting at
  // column 30 and row 10.
  for (int y = 10; y < 20; ++y)
    for (int x = 30; x < 40; ++x) big.SetPixel(x, y, {255, 0, 0, 255});
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // anything loads it.
  std::ofstream(root / "atlases" / "Big.png", std::ios::binary) << *big.EncodePng();
  std::ofstream(root / "atlases" / "Big.json") << R"({"sprites": {"Red": {"rect": [30, 10, 10, 10]}}})";
  for (int i = 0; i < 8; ++i)
    std::ofstream(root / "Pictures" / ("Quarter" + std::to_string(i) + ".png"), std::ios::binary)
        << *Image(512, height).EncodePng();
  platform::Resources::SetRoot(root);

  Panel& panel = MakePanel("Panel", 0);
  Sprite* red = &MakeSprite(panel.object(), "Red", 20, 20, {0, 0, 0}, Color::White(), 0, "Big");
  ExpectPixel(Capture(), 32, 24, {255, 0, 0, 255}, "first shown");
  // Weak pointers watch the atlas and its picture without keeping them in use, which would stop
  // the cache from dropping them.
  std::weak_ptr<const platform::Atlas> atlas = red->atlas();
  std::weak_ptr<const Image> picture = red->atlas()->picture();
  // The sprite is the atlas's only user here. Destroying it and running a frame lets go of it, so
  // the atlas counts as unused.
  platform::Scene::Destroy(&red->object());
  engine.RunFrames(1);
  // Nothing keeps the loaded pictures, so each is unused at once. The atlas's half and two
  // quarters fill the budget and a third goes over it; eight leave some to spare, and the loop
  // ends as soon as the atlas's picture is gone.
  for (int i = 0; i < 8 && !picture.expired(); ++i)
    platform::Resources::Load<Image>("Pictures/Quarter" + std::to_string(i));
  // Without this the second half could pass on the old atlas, still in memory, and prove nothing
  // about loading it again.
  ASSERT_TRUE(atlas.expired() && picture.expired()) << "nothing shows the atlas: the cache lets it go";

  red = &MakeSprite(panel.object(), "Red", 20, 20, {0, 0, 0}, Color::White(), 0, "Big");
  ExpectPixel(Capture(), 32, 24, {255, 0, 0, 255}, "shown again");
  EXPECT_NE(red->atlas(), nullptr);
}

}  // namespace
