/*
 * Lays out styled text as positioned glyphs and renders single glyphs to coverage bitmaps, using
 * FreeType. Text is split into colour runs, shaped if it holds Arabic, and turned into items, one
 * for each code point kept. Items are measured, wrapped into lines in reading order, reordered for
 * display where needed and then placed. The steps refer to items by index, so newlines and
 * direction controls keep an item although they are not drawn. Layout and rasterizing share one
 * process-wide font cache, guarded by its mutex.
 */
#include "platform/text/TextLayout.h"

#include "platform/text/Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include "platform/engine/Console.h"
#include "platform/engine/StaticReset.h"
#include "platform/text/ArabicShaper.h"

namespace platform {
namespace {

// ---- Markup ----------------------------------------------------------------------------------

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Needs an even number of digits, at most eight. Six digits leave alpha at 1: "ff8000" gives 1,
// 0.502, 0, 1. `out` is written only when every digit is valid.
bool ReadHexColor(std::string_view hex, Color& out) {
  float channels[4] = {1, 1, 1, 1};
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = {channels[0], channels[1], channels[2], channels[3]};
  return true;
}

// The length of a colour tag at the start of `s` ("[rrggbb]" or "[rrggbbaa]"), or 0.
std::size_t ColorTag(std::string_view s, Color& color) {
  // The caller has already seen the '['. Eight digits fail the first try because position 7 holds
  // a digit and not ']', so the order of the two lengths does not matter. The result counts both
  // brackets: 8 or 10.
  for (std::size_t digits : {6u, 8u})
    if (s.size() >= digits + 2 && s[digits + 1] == ']' && ReadHexColor(s.substr(1, digits), color))
      return digits + 2;
  return 0;
}

// ---- UTF-8 -----------------------------------------------------------------------------------

// Marks, embeddings and isolates steer the display order; they take no room and draw nothing.
bool IsDirectionControl(std::uint32_t cp) {
  return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

// Zero-width spaces and joiners and the shaper's leftover placeholders take no room either.
bool IsInvisibleFormat(std::uint32_t cp) {
  // Newline and tab are left out of the control range because the layout handles them itself: one
  // breaks the line, the other is measured as a space.
  return (cp >= 0x200B && cp <= 0x200D) || (cp >= 0x2060 && cp <= 0x2064) || cp == 0xFEFF || cp == '\r' ||
         (cp < 0x20 && cp != '\n' && cp != '\t');
}

// ---- Faces -----------------------------------------------------------------------------------

constexpr const char* kLatinFace = "NotoSans-Regular";
constexpr const char* kArabicFace = "NotoSansArabic-Regular";

// A loaded font with its measures in font units; a pixel value is units * size / unitsPerEm. The
// numbers here are placeholders that loading replaces. The methods use the FreeType face and the
// advance map, so call them with the cache's mutex held.
struct Face {
  std::string name;
  FT_Face ft = nullptr;
  float unitsPerEm = 1000;
  float ascender = 800, descender = -200, height = 1200;
  std::unordered_map<std::uint32_t, int> advances;  // font units; -1 when the face lacks it

  // Font units, or -1.
  int Advance(std::uint32_t cp) {
    auto it = advances.find(cp);
    if (it != advances.end()) return it->second;
    int result = -1;
    // Index 0 is FreeType's answer for a character the font lacks. The -1 is cached as well, so a
    // missing character is looked up once per face.
    if (FT_UInt index = FT_Get_Char_Index(ft, cp); index != 0) {
      FT_Fixed advance = 0;
      if (FT_Get_Advance(ft, index, FT_LOAD_NO_SCALE, &advance) == 0) result = static_cast<int>(advance);
    }
    advances.emplace(cp, result);
    return result;
  }
  // The middle of the glyph's ink from its origin, font units; nullopt when the face lacks it.
  std::optional<float> InkMiddle(std::uint32_t cp) {
    const FT_UInt index = FT_Get_Char_Index(ft, cp);
    // Loading overwrites the face's single glyph slot, so the metrics must be read before another
    // glyph is loaded.
    if (index == 0 || FT_Load_Glyph(ft, index, FT_LOAD_NO_SCALE) != 0) return std::nullopt;
    const FT_Glyph_Metrics& m = ft->glyph->metrics;
    return static_cast<float>(m.horiBearingX) + static_cast<float>(m.width) / 2;
  }
  // Glyph 0 is the font's own missing-character shape; half an em stands in if even that has no
  // advance.
  int NotdefAdvance() {
    FT_Fixed advance = 0;
    if (FT_Get_Advance(ft, 0, FT_LOAD_NO_SCALE, &advance) != 0) return static_cast<int>(unitsPerEm / 2);
    return static_cast<int>(advance);
  }
};

// The name is joined into a file path, so separators and ".." are refused to keep it inside the
// font folder.
bool SafeFaceName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos;
}

// Owns the FreeType library and the loaded faces. Get and LogOnce do not lock: the caller holds
// `mutex` around them and for as long as it uses the returned face. ForgetFailures takes the lock
// itself, so calling it with the mutex held would deadlock.
class FontCache {
 public:
  static FontCache& Instance() {
    // Kept to the end of the process: the glyphs of a layout name their faces.
    static FontCache* cache = new FontCache();
    return *cache;
  }

  std::mutex mutex;

  // Null when the face cannot be loaded (logged once).
  Face* Get(const std::string& name) {
    auto it = faces_.find(name);
    if (it != faces_.end()) return it->second.get();
    std::unique_ptr<Face> face = Load(name);
    Face* raw = face.get();
    // A null result is stored too, so a font that failed is not opened again until ForgetFailures
    // removes the entry.
    faces_.emplace(name, std::move(face));
    return raw;
  }

  void LogOnce(const std::string& key, const std::string& line) {
    if (logged_.insert(key).second) Console::Warning(line);
  }

  // Failed faces are tried again and their lines logged again.
  void ForgetFailures() {
    std::lock_guard lock(mutex);
    // Only null entries go. Loaded faces must stay at their address, because items and glyphs
    // refer to their names.
    for (auto it = faces_.begin(); it != faces_.end();) it = it->second ? std::next(it) : faces_.erase(it);
    logged_.clear();
  }

 private:
  std::unique_ptr<Face> Load(const std::string& name) {
    if (!SafeFaceName(name)) {
      LogOnce("name:" + name, "text: \"" + name + "\" is not a font name; using " + kLatinFace);
      return nullptr;
    }
    // The flag remembers a failed start, so FreeType is initialized at most once and its error is
    // logged once.
    if (!library_ && !libraryFailed_) {
      if (FT_Init_FreeType(&library_) != 0) {
        libraryFailed_ = true;
        library_ = nullptr;
        Console::Error("text: FreeType could not start; text is measured with stand-in metrics");
      }
    }
    if (!library_) return nullptr;
    std::string path = TextLayout::FontFolder() + "/" + name + ".ttf";
    FT_Face ft = nullptr;
    // A face without units per em, such as a bitmap-only font, is refused too, since that value is
    // later a divisor.
    if (FT_New_Face(library_, path.c_str(), 0, &ft) != 0 || !ft->units_per_EM) {
      if (ft) FT_Done_Face(ft);
      LogOnce("file:" + name, "text: font \"" + name + "\" could not be loaded from " + path);
      return nullptr;
    }
    auto face = std::make_unique<Face>();
    face->name = name;
    face->ft = ft;
    face->unitsPerEm = ft->units_per_EM;
    face->ascender = ft->ascender;
    face->descender = ft->descender;
    face->height = ft->height;
    return face;
  }

  FT_Library library_ = nullptr;
  bool libraryFailed_ = false;
  std::unordered_map<std::string, std::unique_ptr<Face>> faces_;
  std::set<std::string> logged_;
};

// The variable exists for its initializer, which registers the callback while static objects are
// being set up.
[[maybe_unused]] const bool kFontReset =
    StaticReset::Register("TextLayout fonts", [] { FontCache::Instance().ForgetFailures(); });

// ---- Layout ----------------------------------------------------------------------------------

struct Item {
  // One code point in reading order, with its advance in pixels. `font` views the name held by a
  // cached face and stays empty when no face could be loaded.
  std::uint32_t cp;
  float advance;
  std::string_view font;
  Color color;
  bool hasColor;
  bool control = false;  // a direction control: read by the reordering, never drawn
  // A combining mark: the middle of its ink from its origin, in pixels. It is drawn over the
  // middle of the glyph before it and takes no room.
  std::optional<float> markInkMiddle;
};

// Arabic vowel and other marks, and the Latin combining marks.
bool IsCombiningMark(std::uint32_t cp) {
  return (cp >= 0x064B && cp <= 0x065F) || cp == 0x0670 || (cp >= 0x06D6 && cp <= 0x06DC) ||
         (cp >= 0x06DF && cp <= 0x06E4) || cp == 0x06E7 || cp == 0x06E8 || (cp >= 0x06EA && cp <= 0x06ED) ||
         (cp >= 0x0300 && cp <= 0x036F);
}

struct Line {
  std::size_t begin, end;  // items, in reading order
  float width = 0;
  bool endsParagraph = false;
  bool rightToLeft = false;
  std::vector<std::size_t> visual;  // the line's items from left to right, when reordered
};

bool IsSpace(std::uint32_t cp) {
  return cp == ' ' || cp == '\t' || cp == 0xA0;
}

// Spacing goes between items and not after the last: three items of 10 with spacing 2 measure 34.
// Direction controls count for neither width nor spacing.
float WidthOf(const std::vector<Item>& items, std::size_t begin, std::size_t end, float spacingX) {
  float w = 0;
  bool first = true;
  for (std::size_t i = begin; i < end; ++i) {
    if (items[i].control) continue;
    w += items[i].advance + (first ? 0 : spacingX);
    first = false;
  }
  return w;
}

// Greedy wrapping of one paragraph [begin, end) at spaces; a word wider than the line breaks by
// character. The space a line breaks at belongs to neither line.
void WrapParagraph(const std::vector<Item>& items, std::size_t begin, std::size_t end, const TextStyle& style,
                   std::vector<Line>& lines) {
  // Zero or less turns wrapping off, and the paragraph stays on one line.
  const float maxWidth = static_cast<float>(style.maxWidth);
  // lastSpace equal to `end` means that no space has been seen on the current line.
  std::size_t lineStart = begin, i = begin, lastSpace = end;
  float width = 0;
  // Trailing spaces are cut before measuring, so they do not shift centred or right-aligned lines.
  auto emit = [&](std::size_t stop) {
    std::size_t trimmed = stop;
    while (trimmed > lineStart && IsSpace(items[trimmed - 1].cp)) --trimmed;
    lines.push_back(
        {lineStart, trimmed, WidthOf(items, lineStart, trimmed, style.spacingX), false, false, {}});
  };
  // Moves i back to the new line's start, so items after the break are measured again there.
  // Spaces at the break are skipped.
  auto restartAt = [&](std::size_t next) {
    while (next < end && IsSpace(items[next].cp)) ++next;
    lineStart = i = next;
    width = 0;
    lastSpace = end;
  };
  while (i < end) {
    float step = items[i].advance + (i > lineStart ? style.spacingX : 0);
    // Requiring i > lineStart leaves at least one item on each line; without it, a glyph wider
    // than the line would loop forever.
    if (maxWidth > 0 && i > lineStart && width + step > maxWidth) {
      if (IsSpace(items[i].cp)) {
        emit(i);
        restartAt(i + 1);
      } else if (lastSpace != end) {
        // With advances of 10, no spacing and a width of 50, "abc def" overflows at 'e' (50 + 10).
        // The line is cut at the space, index 3, and the next starts at 'd', index 4.
        emit(lastSpace);
        restartAt(lastSpace + 1);
      } else {
        // No space to break at: under the same measures "abcdefg" becomes "abcde" and "fg".
        emit(i);
        restartAt(i);
      }
      continue;
    }
    width += step;
    if (IsSpace(items[i].cp)) lastSpace = i;
    ++i;
  }
  // An empty paragraph still gives one empty line, so blank lines keep their height. If the last
  // break swallowed everything left, no line is added and the one already written is marked as the
  // paragraph's end.
  if (lineStart < end || lineStart == begin) {
    lines.push_back({lineStart, end, WidthOf(items, lineStart, end, style.spacingX), true, false, {}});
  } else {
    lines.back().endsParagraph = true;
  }
}

// Puts the lines of one paragraph [begin, end) that hold right-to-left text into display order
// and mirrors their brackets in `drawn`. The lines were broken in reading order, so the first
// words stay on the first line whatever the direction.
void OrderForDisplay(const std::vector<Item>& items, std::size_t begin, std::size_t end,
                     std::vector<Line>& lines, std::size_t firstLine, std::vector<std::uint32_t>& drawn) {
  std::u32string paragraph;
  paragraph.reserve(end - begin);
  // Direction controls are copied too, both because they steer the order and so that paragraph
  // positions match item positions.
  for (std::size_t i = begin; i < end; ++i) paragraph.push_back(static_cast<char32_t>(items[i].cp));
  // Returning here leaves `visual` empty, which makes the layout place the line in reading order.
  if (!ArabicShaper::NeedsReordering(paragraph)) return;
  // The shaper counts from the paragraph's start. With begin 10, a line of items 14 to 20 becomes
  // the range 4 to 10, and an order entry of 9 means item 19.
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  for (std::size_t l = firstLine; l < lines.size(); ++l)
    ranges.emplace_back(lines[l].begin - begin, lines[l].end - begin);
  const ArabicShaper::DisplayLines display = ArabicShaper::ToDisplayLines(paragraph, ranges);
  for (std::size_t i = 0; i < paragraph.size(); ++i) drawn[begin + i] = display.glyphs[i];
  for (std::size_t l = firstLine; l < lines.size(); ++l) {
    Line& line = lines[l];
    line.rightToLeft = display.rightToLeft;
    line.visual.clear();
    for (std::size_t p = line.begin - begin; p < line.end - begin; ++p)
      line.visual.push_back(begin + display.order[p]);
  }
}

}  // namespace

// Keeps open colours on a stack, so "[-]" returns to the enclosing colour. A surplus "[-]" is
// dropped, an unclosed colour lasts to the end, and a '[' that starts no known tag is plain text.
// "a[ff0000]b[-]c" gives three runs, the middle one red.
std::vector<ColorRun> Markup::Parse(std::string_view text) {
  std::vector<ColorRun> runs;
  std::vector<Color> open;
  std::string current;
  // Must run before the stack changes, since it gives the collected text the colour now on top.
  // Text in the same colour as the last run is joined to it, so "a[-]b" gives the single run "ab".
  auto flush = [&] {
    if (current.empty()) return;
    bool hasColor = !open.empty();
    Color color = hasColor ? open.back() : Color{};
    if (!runs.empty() && runs.back().hasColor == hasColor && (!hasColor || runs.back().color == color))
      runs.back().text += current;
    else
      runs.push_back({current, hasColor, color});
    current.clear();
  };
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '[') {
      std::string_view rest = text.substr(i);
      if (rest.starts_with("[-]")) {
        flush();
        if (!open.empty()) open.pop_back();
        i += 3;
        continue;
      }
      Color color;
      if (std::size_t length = ColorTag(rest, color)) {
        flush();
        open.push_back(color);
        i += length;
        continue;
      }
    }
    current += text[i++];
  }
  flush();
  return runs;
}

std::string Markup::Strip(std::string_view text) {
  std::string out;
  for (const ColorRun& run : Parse(text)) out += run.text;
  return out;
}

bool TextLayout::RasterizeGlyph(std::string_view font, std::uint32_t codepoint, float pixelSize,
                                GlyphBitmap& out) {
  out = {};
  // Written as a negated range so that NaN is refused as well.
  if (!(pixelSize >= 0.5f && pixelSize <= 4096)) return false;
  FontCache& cache = FontCache::Instance();
  // Held to the end, because the face's size and glyph slot are shared by all callers.
  std::lock_guard lock(cache.mutex);
  Face* face = cache.Get(std::string(font));
  if (!face) return false;
  // FreeType takes sizes in 1/64 of a point, and at 72 dpi a point is a pixel: 12.5 pixels become
  // 800.
  const auto size26_6 = static_cast<FT_F26Dot6>(std::lround(pixelSize * 64));
  if (FT_Set_Char_Size(face->ft, 0, size26_6, 72, 72) != 0) return false;
  // Light hinting keeps the unhinted advances the layout placed the glyphs with.
  if (FT_Load_Char(face->ft, codepoint, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return false;
  const FT_GlyphSlot slot = face->ft->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
  out.width = static_cast<int>(bitmap.width);
  out.height = static_cast<int>(bitmap.rows);
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.coverage.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  for (int row = 0; row < out.height; ++row) {
    // Rows are copied one by one because pitch, the step between source rows, can differ from the
    // width; the output has no padding.
    const unsigned char* src = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    std::copy(src, src + out.width, out.coverage.begin() + static_cast<std::ptrdiff_t>(row) * out.width);
  }
  return true;
}

std::string TextLayout::FontFolder() {
  // A variable that is set but empty counts as not set.
  if (const char* dir = std::getenv("KOLVISA_FONTS_DIR"); dir && *dir) return dir;
  return "/usr/share/fonts/truetype/noto";
}

LaidOutText TextLayout::Layout(std::string_view text, const TextStyle& style) {
  LaidOutText out;
  const float size = static_cast<float>(std::max(style.size, 1));
  std::vector<ColorRun> runs =
      style.markup ? Markup::Parse(text) : std::vector<ColorRun>{{std::string(text), false, Color{}}};
  // Letters drawn one by one would stand apart: every text is drawn shaped.
  for (ColorRun& run : runs)
    if (ArabicShaper::ContainsArabic(run.text)) run.text = ArabicShaper::Shape(run.text);

  std::vector<Item> items;
  std::vector<std::size_t> breaks;  // indices of the newline items
  bool malformed = false;
  {
    // The lock covers choosing faces and measuring; the later steps work on the items alone.
    FontCache& cache = FontCache::Instance();
    std::lock_guard lock(cache.mutex);
    Face* primary = cache.Get(style.font);
    // A requested font that fails is replaced by the Latin face, and the substitution is logged
    // once per font name.
    if (!primary && style.font != kLatinFace) {
      cache.LogOnce("fallback:" + style.font,
                    "text: using " + std::string(kLatinFace) + " for \"" + style.font + "\"");
      primary = cache.Get(kLatinFace);
    }
    std::vector<Face*> fallbacks;
    for (const char* name : {kArabicFace, kLatinFace})
      if (Face* f = cache.Get(name); f && f != primary) fallbacks.push_back(f);
    // Reached with no primary only if the Latin face failed too, so the Arabic face takes over for
    // everything.
    if (!primary && !fallbacks.empty()) {
      primary = fallbacks.front();
      fallbacks.erase(fallbacks.begin());
    }
    if (!primary)
      cache.LogOnce("none", "text: no font could be loaded from " + FontFolder() +
                                "; text is measured with stand-in metrics");

    // Line metrics come from the primary face even where a fallback supplies glyphs, so lines stay
    // evenly spaced. At size 20 and 1000 units per em, a height of 1200 gives 24 pixels.
    const float scale = primary ? size / primary->unitsPerEm : size / 1000.0f;
    out.lineHeight = primary ? primary->height * scale : 1.2f * size;
    out.ascent = primary ? primary->ascender * scale : 0.8f * size;

    for (const ColorRun& run : runs) {
      for (std::size_t i = 0; i < run.text.size();) {
        std::uint32_t cp = DecodeUtf8(run.text, i, &malformed);
        if (cp == '\n') {
          // Stores the index the newline item is about to get, which is where its paragraph ends.
          breaks.push_back(items.size());
          items.push_back({cp, 0, {}, run.color, run.hasColor, false, std::nullopt});
          continue;
        }
        if (IsDirectionControl(cp)) {
          items.push_back({cp, 0, {}, run.color, run.hasColor, true, std::nullopt});
          continue;
        }
        if (IsInvisibleFormat(cp)) continue;
        std::uint32_t measured = cp == '\t' ? ' ' : cp;
        Item item{cp, 0.5f * size, {}, run.color, run.hasColor, false, std::nullopt};
        if (primary) {
          Face* face = primary;
          int units = primary->Advance(measured);
          // Stops at the first fallback that has the character.
          for (std::size_t f = 0; units < 0 && f < fallbacks.size(); ++f)
            if (int a = fallbacks[f]->Advance(measured); a >= 0) {
              face = fallbacks[f];
              units = a;
            }
          if (units < 0) {
            face = primary;
            units = primary->NotdefAdvance();
          }
          // Divides by the chosen face's own units per em, which may differ from the primary's:
          // 600 units of 1000 at size 20 give 12 pixels.
          item.advance = static_cast<float>(units) * size / face->unitsPerEm;
          item.font = face->name;
          // A mark whose ink cannot be measured keeps its advance and is placed like an ordinary
          // glyph.
          if (IsCombiningMark(measured))
            if (std::optional<float> middle = face->InkMiddle(measured)) {
              item.markInkMiddle = *middle * size / face->unitsPerEm;
              item.advance = 0;
            }
        }
        items.push_back(item);
      }
    }
  }
  if (malformed) Console::Warning("text: malformed UTF-8 shown as U+FFFD");
  // Line height and ascent are already set, so an empty text still reports them.
  if (items.empty()) return out;

  std::vector<Line> lines;
  // Kept apart from the items because reordering may swap in mirrored brackets, while each line's
  // plain text needs the original characters.
  std::vector<std::uint32_t> drawn(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) drawn[i] = items[i].cp;
  std::size_t paragraphStart = 0;
  // The end of the text closes the last paragraph. For "a" and a newline the breaks are 1 and 2,
  // giving the line "a" and an empty one.
  breaks.push_back(items.size());
  for (std::size_t stop : breaks) {
    const std::size_t firstLine = lines.size();
    WrapParagraph(items, paragraphStart, stop, style, lines);
    if (style.displayOrder) OrderForDisplay(items, paragraphStart, stop, lines, firstLine, drawn);
    paragraphStart = stop + 1;
  }
  // Cut before measuring, so the size covers only the lines that are kept.
  if (style.maxLines > 0 && lines.size() > static_cast<std::size_t>(style.maxLines)) {
    lines.resize(static_cast<std::size_t>(style.maxLines));
    out.truncated = true;
  }

  for (const Line& line : lines) out.size.x = std::max(out.size.x, line.width);
  const float lineCount = static_cast<float>(lines.size());
  // Spacing lies between lines only: three lines of 24 with spacing 2 are 76 high.
  out.size.y = lineCount * out.lineHeight + (lineCount - 1) * style.spacingY;
  // Without a maximum width, lines are aligned against the widest of them.
  const float boxWidth = style.maxWidth > 0 ? static_cast<float>(style.maxWidth) : out.size.x;

  for (std::size_t l = 0; l < lines.size(); ++l) {
    const Line& line = lines[l];
    std::string plain;
    float slack = boxWidth - line.width, x = 0, perSpace = 0;
    // Left is the start side: a right-to-left paragraph starts at the right.
    switch (style.alignment) {
      case TextAlignment::Left:
        if (line.rightToLeft) x = slack;
        break;
      case TextAlignment::Center:
        x = slack / 2;
        break;
      case TextAlignment::Right:
        x = slack;
        break;
      case TextAlignment::Justified: {
        // The last line of a paragraph stays flush to its start side, as in print.
        int spaces = 0;
        for (std::size_t i = line.begin; i < line.end; ++i) spaces += IsSpace(items[i].cp) ? 1 : 0;
        // The slack is shared among the spaces: a line of 88 in a box of 100 with three spaces
        // widens each by 4.
        if (!line.endsParagraph && spaces > 0 && slack > 0)
          perSpace = slack / static_cast<float>(spaces);
        else if (line.rightToLeft)
          x = slack;
        break;
      }
    }
    const float baseline = static_cast<float>(l) * (out.lineHeight + style.spacingY) + out.ascent;
    // Built in reading order from the original characters, whatever the display order.
    for (std::size_t i = line.begin; i < line.end; ++i)
      if (!items[i].control) AppendUtf8(plain, items[i].cp);
    bool first = true;
    const auto place = [&](std::size_t i) {
      const Item& item = items[i];
      if (item.control) return;
      // Drawn in display order after its letter, a mark goes over that letter's middle.
      if (item.markInkMiddle && !first && !out.glyphs.empty()) {
        // A letter at x 30 with advance 12 has its middle at 36; a mark whose ink middle is 2 is
        // then placed at 34. The pen does not move, so the next letter is unaffected.
        const GlyphPlacement& base = out.glyphs.back();
        out.glyphs.push_back({drawn[i],
                              {base.position.x + base.advance / 2 - *item.markInkMiddle, baseline},
                              0,
                              item.color,
                              item.hasColor,
                              static_cast<int>(l),
                              item.font});
        return;
      }
      // Spacing is added before each glyph but the first, matching how the line's width was
      // measured.
      if (!first) x += style.spacingX;
      first = false;
      out.glyphs.push_back(
          {drawn[i], {x, baseline}, item.advance, item.color, item.hasColor, static_cast<int>(l), item.font});
      // The justification extra moves the pen only; the glyph's recorded advance stays as
      // measured.
      x += item.advance + (IsSpace(item.cp) ? perSpace : 0);
    };
    if (line.visual.empty()) {
      for (std::size_t i = line.begin; i < line.end; ++i) place(i);
    } else {
      for (std::size_t i : line.visual) place(i);
    }
    out.lines.push_back(std::move(plain));
  }
  return out;
}

}  // namespace platform
