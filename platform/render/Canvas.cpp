#include "platform/render/Canvas.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "platform/engine/StaticReset.h"
#include "platform/text/TextLayout.h"

namespace platform {
namespace {

// Rasterised glyphs, by face, codepoint and size in 1/64 pixels. Cleared whole when it grows
// past the limit: a capture draws few distinct glyphs, so that is rare and cheap.
constexpr std::size_t kMaxCachedGlyphs = 8192;

struct GlyphKey {
  std::string font;
  std::uint32_t codepoint;
  long size;
  bool operator<(const GlyphKey& o) const {
    return std::tie(font, codepoint, size) < std::tie(o.font, o.codepoint, o.size);
  }
};

struct GlyphCache {
  std::mutex mutex;
  std::map<GlyphKey, std::shared_ptr<const GlyphBitmap>> glyphs;  // null: the face could not draw it
};

GlyphCache& Glyphs() {
  static GlyphCache cache;
  return cache;
}
const bool kReset = StaticReset::Register("Canvas glyphs", [] {
  std::lock_guard lock(Glyphs().mutex);
  Glyphs().glyphs.clear();
});

std::shared_ptr<const GlyphBitmap> Glyph(std::string_view font, std::uint32_t codepoint, float pixelSize) {
  GlyphKey key{std::string(font), codepoint, std::lround(pixelSize * 64)};
  GlyphCache& cache = Glyphs();
  {
    std::lock_guard lock(cache.mutex);
    if (auto it = cache.glyphs.find(key); it != cache.glyphs.end()) return it->second;
  }
  auto bitmap = std::make_shared<GlyphBitmap>();
  std::shared_ptr<const GlyphBitmap> result;
  if (TextLayout::RasterizeGlyph(font, codepoint, static_cast<float>(key.size) / 64, *bitmap))
    result = std::move(bitmap);
  std::lock_guard lock(cache.mutex);
  if (cache.glyphs.size() >= kMaxCachedGlyphs) cache.glyphs.clear();
  cache.glyphs.emplace(std::move(key), result);
  return result;
}

// Per-pixel conversions: a whole-screen capture runs them tens of millions of times, so no libm
// rounding and no division.
float Channel(std::uint8_t v) {
  return static_cast<float>(v) * (1.0f / 255.0f);
}

std::uint8_t Byte(float v) {
  // NOLINTNEXTLINE(bugprone-incorrect-roundings): clamped, never negative; std::lround costs a call
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

struct Premultiplied {
  float r = 0, g = 0, b = 0, a = 0;
};

Premultiplied Texel(const Image& picture, int x, int y) {
  const std::uint8_t* p =
      picture.pixels().data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width()) +
                                 static_cast<std::size_t>(x)) *
                                    4;
  const float a = Channel(p[3]);
  return {Channel(p[0]) * a, Channel(p[1]) * a, Channel(p[2]) * a, a};
}

// Bilinear, at a point in picture pixels (texel centres at +0.5), clamped to the texels of
// [xMin, xMax) x [yMin, yMax).
Premultiplied Sample(const Image& picture, float x, float y, int xMin, int yMin, int xMax, int yMax) {
  const float fx = std::clamp(x - 0.5f, static_cast<float>(xMin), static_cast<float>(xMax - 1));
  const float fy = std::clamp(y - 0.5f, static_cast<float>(yMin), static_cast<float>(yMax - 1));
  // Both are clamped to non-negative texels, where truncation is the floor.
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  const int x1 = std::min(x0 + 1, xMax - 1), y1 = std::min(y0 + 1, yMax - 1);
  const float wx = fx - static_cast<float>(x0), wy = fy - static_cast<float>(y0);
  const Premultiplied p00 = Texel(picture, x0, y0), p10 = Texel(picture, x1, y0);
  const Premultiplied p01 = Texel(picture, x0, y1), p11 = Texel(picture, x1, y1);
  auto mix = [&](float Premultiplied::*c) {
    const float top = p00.*c + (p10.*c - p00.*c) * wx;
    const float bottom = p01.*c + (p11.*c - p01.*c) * wx;
    return top + (bottom - top) * wy;
  };
  return {mix(&Premultiplied::r), mix(&Premultiplied::g), mix(&Premultiplied::b), mix(&Premultiplied::a)};
}

// Bilinear coverage of an 8-bit mask; outside reads 0.
float Coverage(const GlyphBitmap& g, float x, float y) {
  const float fx = x - 0.5f, fy = y - 0.5f;
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const float wx = fx - static_cast<float>(x0), wy = fy - static_cast<float>(y0);
  auto at = [&](int cx, int cy) {
    if (cx < 0 || cy < 0 || cx >= g.width || cy >= g.height) return 0.0f;
    return Channel(g.coverage[static_cast<std::size_t>(cy) * static_cast<std::size_t>(g.width) +
                              static_cast<std::size_t>(cx)]);
  };
  const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * wx;
  const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * wx;
  return top + (bottom - top) * wy;
}

// Calls `shade(x, y, source point)` for every canvas pixel whose centre maps into `area`.
template <typename Shade>
void ForEachPixel(const Affine& map, const Area& area, const PixelBox& clip, const Canvas& canvas,
                  Shade&& shade) {
  Affine inverse;
  if (!map.Invert(inverse)) return;
  const float ax0 = std::min(area.x0, area.x1), ax1 = std::max(area.x0, area.x1);
  const float ay0 = std::min(area.y0, area.y1), ay1 = std::max(area.y0, area.y1);
  if (!(ax1 > ax0) || !(ay1 > ay0)) return;
  float xMin = 1e30f, yMin = 1e30f, xMax = -1e30f, yMax = -1e30f;
  for (Vector2 corner : {Vector2{ax0, ay0}, Vector2{ax1, ay0}, Vector2{ax0, ay1}, Vector2{ax1, ay1}}) {
    const Vector2 p = map.Apply(corner);
    xMin = std::min(xMin, p.x);
    yMin = std::min(yMin, p.y);
    xMax = std::max(xMax, p.x);
    yMax = std::max(yMax, p.y);
  }
  // The box only bounds the search, a pixel wider each way; the half-open test below alone decides.
  // Cut at the mapped corners, it gave a pixel centre on a shared edge to the cell whose test
  // refuses it (a flipped axis turns the open side), so neither cell drew it: a seam.
  PixelBox box = PixelBox::Covering(xMin, yMin, xMax, yMax);
  box = PixelBox{box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1}.Intersect(clip).Intersect(canvas.bounds());
  for (int y = box.y0; y < box.y1; ++y) {
    // Each point mapped afresh (not stepped), so cells that share an edge agree on every pixel.
    for (int x = box.x0; x < box.x1; ++x) {
      const Vector2 p = inverse.Apply({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
      // Half-open, so shapes that share an edge (nine-slice cells) never both draw a pixel.
      if (p.x < ax0 || p.x >= ax1 || p.y < ay0 || p.y >= ay1) continue;
      shade(x, y, p);
    }
  }
}

}  // namespace

Affine Affine::After(const Affine& f) const {
  return {a * f.a + c * f.b, b * f.a + d * f.b,        a * f.c + c * f.d,
          b * f.c + d * f.d, a * f.tx + c * f.ty + tx, b * f.tx + d * f.ty + ty};
}

bool Affine::Invert(Affine& out) const {
  const float det = a * d - b * c;
  if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return false;
  const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  out = {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  return true;
}

PixelBox PixelBox::Intersect(const PixelBox& o) const {
  return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

PixelBox PixelBox::Covering(float xMin, float yMin, float xMax, float yMax) {
  auto lo = [](float v) { return static_cast<int>(std::clamp(std::ceil(v - 0.5f), -1e6f, 1e6f)); };
  return {lo(xMin), lo(yMin), lo(xMax), lo(yMax)};
}

Canvas::Canvas(int width, int height, Rgba background, int firstRow, int rows)
    : width_(width), height_(height), firstRow_(firstRow), image_(width, rows) {
  std::uint8_t* p = image_.pixels().data();
  for (std::size_t i = 0; i < image_.pixels().size(); i += 4) {
    p[i] = background.r;
    p[i + 1] = background.g;
    p[i + 2] = background.b;
    p[i + 3] = background.a;
  }
}

void Canvas::Blend(int x, int y, float r, float g, float b, float a) {
  if (a <= 0) return;
  std::uint8_t* p =
      image_.pixels().data() + (static_cast<std::size_t>(y - firstRow_) * static_cast<std::size_t>(width_) +
                                static_cast<std::size_t>(x)) *
                                   4;
  const float keep = 1 - a;
  if (p[3] == 255) {
    // The usual case: an opaque canvas stays opaque and needs no division.
    p[0] = Byte(r + Channel(p[0]) * keep);
    p[1] = Byte(g + Channel(p[1]) * keep);
    p[2] = Byte(b + Channel(p[2]) * keep);
    return;
  }
  const float da = Channel(p[3]);
  const float outA = a + da * keep;
  auto mix = [&](std::uint8_t& channel, float premultiplied) {
    const float dst = Channel(channel) * da;
    channel = Byte(outA > 0 ? (premultiplied + dst * keep) / outA : 0);
  };
  mix(p[0], r);
  mix(p[1], g);
  mix(p[2], b);
  p[3] = Byte(outA);
}

void Canvas::Fill(const Affine& map, const Area& area, Color color, const PixelBox& clip,
                  const ShapeMask* mask) {
  const float a = std::clamp(color.a, 0.0f, 1.0f);
  if (a <= 0) return;
  const float w = area.x1 - area.x0, h = area.y1 - area.y0;
  ForEachPixel(map, area, clip, *this, [&](int x, int y, Vector2 p) {
    if (mask && !(*mask)((p.x - area.x0) / w, (p.y - area.y0) / h)) return;
    Blend(x, y, color.r * a, color.g * a, color.b * a, a);
  });
}

void Canvas::DrawPicture(const Affine& map, const Area& area, const Image& picture, const Area& from,
                         Color tint, const PixelBox& clip, const ShapeMask* mask) {
  if (picture.empty()) return;
  const float ta = std::clamp(tint.a, 0.0f, 1.0f);
  if (ta <= 0) return;
  const int xMin =
      std::clamp(static_cast<int>(std::floor(std::min(from.x0, from.x1))), 0, picture.width() - 1);
  const int yMin =
      std::clamp(static_cast<int>(std::floor(std::min(from.y0, from.y1))), 0, picture.height() - 1);
  const int xMax =
      std::clamp(static_cast<int>(std::ceil(std::max(from.x0, from.x1))), xMin + 1, picture.width());
  const int yMax =
      std::clamp(static_cast<int>(std::ceil(std::max(from.y0, from.y1))), yMin + 1, picture.height());
  const float w = area.x1 - area.x0, h = area.y1 - area.y0;
  ForEachPixel(map, area, clip, *this, [&](int x, int y, Vector2 p) {
    const float u = (p.x - area.x0) / w, v = (p.y - area.y0) / h;
    if (mask && !(*mask)(u, v)) return;
    const Premultiplied s = Sample(picture, from.x0 + u * (from.x1 - from.x0),
                                   from.y0 + v * (from.y1 - from.y0), xMin, yMin, xMax, yMax);
    Blend(x, y, s.r * tint.r * ta, s.g * tint.g * ta, s.b * tint.b * ta, s.a * ta);
  });
}

bool Canvas::DrawGlyph(std::string_view font, std::uint32_t codepoint, float pixelSize,
                       const Affine& glyphToCanvas, Color top, Color bottom, float rampTop, float rampBottom,
                       const PixelBox& clip) {
  const std::shared_ptr<const GlyphBitmap> glyph = Glyph(font, codepoint, pixelSize);
  if (!glyph) return false;
  if (glyph->width == 0 || glyph->height == 0) return true;  // a space
  const GlyphBitmap& g = *glyph;
  // Mask pixels (x right, y down from the bitmap's top-left) into glyph space, then the canvas.
  Affine map = glyphToCanvas.After({1, 0, 0, -1, static_cast<float>(g.left), static_cast<float>(g.top)});
  // Upright at one pixel per pixel: land on whole pixels so the coverage stays crisp.
  if (map.b == 0 && map.c == 0 && std::fabs(map.a - 1) < 1e-3f && std::fabs(map.d - 1) < 1e-3f) {
    map.tx = std::round(map.tx);
    map.ty = std::round(map.ty);
  }
  const float span = rampTop - rampBottom;
  // Sampling reaches half a pixel past the bitmap's edge.
  const Area area{-0.5f, -0.5f, static_cast<float>(g.width) + 0.5f, static_cast<float>(g.height) + 0.5f};
  ForEachPixel(map, area, clip, *this, [&](int x, int y, Vector2 p) {
    const float cover = Coverage(g, p.x, p.y);
    if (cover <= 0) return;
    const float glyphY = static_cast<float>(g.top) - p.y;
    const float t = span != 0 ? std::clamp((rampTop - glyphY) / span, 0.0f, 1.0f) : 0;
    const Color c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                  top.b + (bottom.b - top.b) * t, top.a + (bottom.a - top.a) * t};
    const float a = std::clamp(c.a, 0.0f, 1.0f) * cover;
    Blend(x, y, c.r * a, c.g * a, c.b * a, a);
  });
  return true;
}

void Canvas::Line(Vector2 from, Vector2 to, Color color, const PixelBox& clip) {
  const float a = std::clamp(color.a, 0.0f, 1.0f);
  if (a <= 0) return;
  const PixelBox box = clip.Intersect(bounds());
  const float dx = to.x - from.x, dy = to.y - from.y;
  const int steps = std::max(1, static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy)))));
  if (steps > 100000) return;
  int lastX = INT32_MIN, lastY = INT32_MIN;
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    const int x = static_cast<int>(std::floor(from.x + dx * t)),
              y = static_cast<int>(std::floor(from.y + dy * t));
    if ((x == lastX && y == lastY) || x < box.x0 || x >= box.x1 || y < box.y0 || y >= box.y1) continue;
    lastX = x;
    lastY = y;
    Blend(x, y, color.r * a, color.g * a, color.b * a, a);
  }
}

}  // namespace platform
