// Text measurement and line layout over real font metrics, shared by the label widget (its
// natural size) and the renderer (its glyphs), so that layout and pixels agree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace platform {

// "[rrggbb]text[-]" colour markup: a colour run opened by [rrggbb] (or [rrggbbaa]) and closed
// by [-], nestable. Anything else in brackets is text.
struct ColorRun {
  std::string text;  // UTF-8, markup removed
  bool hasColor = false;
  Color color;
};

class Markup {
 public:
  static std::vector<ColorRun> Parse(std::string_view text);
  static std::string Strip(std::string_view text);
};

// Left and the last line of a justified paragraph are flush to the paragraph's start side: the
// right for a right-to-left paragraph.
enum class TextAlignment { Left, Center, Right, Justified };

struct TextStyle {
  std::string font = "NotoSans-Regular";  // a face under the font folder, without ".ttf"
  int size = 24;                          // pixels per em
  float spacingX = 0;                     // extra pixels between characters
  float spacingY = 0;                     // extra pixels between lines
  int maxWidth = 0;                       // wrap at this width in pixels; 0 = no wrapping
  int maxLines = 0;                       // 0 = unlimited
  TextAlignment alignment = TextAlignment::Left;
  bool markup = true;  // read colour markup instead of showing it
  // Off: every line keeps its reading order and its brackets as written, for a caller that hands
  // the lines to a label, which puts them into display order itself.
  bool displayOrder = true;
};

struct GlyphPlacement {
  std::uint32_t codepoint;
  // Pen position of the glyph's origin (on the baseline) from the top-left of the text box, x to
  // the right and y downwards. The box is maxWidth wide, or as wide as the widest line.
  Vector2 position;
  float advance;
  Color color;
  bool hasColor;
  int line = 0;
  std::string_view font;  // the face that drew it (a fallback for codepoints the style's lacks)
};

struct LaidOutText {
  // Plain text of each line in reading order, after wrapping and line limit. Glyphs are in
  // display order (unless the style keeps reading order): a line holding right-to-left text is
  // reordered after it was broken.
  std::vector<std::string> lines;
  std::vector<GlyphPlacement> glyphs;
  Vector2 size;            // width of the widest line, height of all lines
  float lineHeight = 0;    // from the face's metrics, without spacingY
  float ascent = 0;        // top of a line to its baseline
  bool truncated = false;  // lines were dropped by maxLines
};

// One glyph drawn by FreeType: 8-bit coverage, rows top to bottom. `left` and `top` place the
// bitmap's top-left corner from the pen position (x right, y up), in pixels.
struct GlyphBitmap {
  int width = 0, height = 0;
  int left = 0, top = 0;
  std::vector<std::uint8_t> coverage;
};

class TextLayout {
 public:
  // A face that cannot be loaded is logged once and replaced by NotoSans-Regular; without any
  // font file the text is measured with fixed stand-in metrics. Arabic letters are laid out
  // joined, whether or not the text was shaped before (ArabicShaper). Safe from any thread.
  static LaidOutText Layout(std::string_view text, const TextStyle& style);
  static Vector2 Measure(std::string_view text, const TextStyle& style) { return Layout(text, style).size; }
  // Draws a glyph of a face the layout measures with (GlyphPlacement::font), at `pixelSize` pixels
  // per em; a codepoint the face lacks draws its missing-glyph box. False when the face cannot
  // be loaded or the size is out of range. Safe from any thread.
  static bool RasterizeGlyph(std::string_view font, std::uint32_t codepoint, float pixelSize,
                             GlyphBitmap& out);
  // The folder of the .ttf faces: KOLVISA_FONTS_DIR, else Debian's Noto folder.
  static std::string FontFolder();
};

}  // namespace platform
