// The software rasteriser behind screen captures: flat fills, pictures and glyph coverage drawn
// onto an RGBA picture through 2D affine maps, clipped to a pixel box and blended source-over.
//
// Canvas space: pixels from the top-left corner, x right, y down; pixel (x, y) covers
// [x, x + 1) x [y, y + 1) and is drawn when its centre falls inside a shape. Pictures are
// sampled bilinearly with premultiplied alpha, so transparent texels leave no dark fringe.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/engine/Math.h"
#include "platform/image/Image.h"

namespace platform {

// x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // `this` after `first`.
  Affine After(const Affine& first) const;
  // False when the map squashes the plane to a line or a point.
  bool Invert(Affine& out) const;
  static Affine Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static Affine Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
};

// A half-open box of canvas pixels.
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  PixelBox Intersect(const PixelBox& o) const;
  // The pixels whose centres lie in the float box.
  static PixelBox Covering(float xMin, float yMin, float xMax, float yMax);
};

// An axis-aligned area of a source space (x0 <= x1 and y0 <= y1 not required for `from` areas).
struct Area {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Which points of a shape are drawn, by their place in it (0..1 from its x0/y0 corner).
using ShapeMask = std::function<bool(float u, float v)>;

class Canvas {
 public:
  Canvas(int width, int height, Rgba background) : Canvas(width, height, background, 0, height) {}
  // Only the rows [firstRow, firstRow + rows) of a width x height canvas, so a large picture can
  // be drawn a band at a time: what falls outside them is left out.
  Canvas(int width, int height, Rgba background, int firstRow, int rows);

  int width() const { return width_; }
  int height() const { return height_; }
  // The pixels held.
  PixelBox bounds() const { return {0, firstRow_, width_, firstRow_ + image_.height()}; }
  // The rows held, from firstRow down.
  const Image& image() const { return image_; }
  Image TakeImage() { return std::move(image_); }

  // `area` of a source space, mapped onto the canvas by `map`, in one colour.
  void Fill(const Affine& map, const Area& area, Color color, const PixelBox& clip,
            const ShapeMask* mask = nullptr);
  // `area` showing the picture pixels `from` (x right, y down; from.x0 lands on area.x0 and
  // from.y0 on area.y0, so swapped ends flip), multiplied by `tint`. Sampling stays inside
  // `from`, so neighbours in an atlas do not bleed in.
  void DrawPicture(const Affine& map, const Area& area, const Image& picture, const Area& from, Color tint,
                   const PixelBox& clip, const ShapeMask* mask = nullptr);
  // A glyph of `font` at `pixelSize` pixels per em. `glyphToCanvas` maps the glyph's own space
  // (origin at the pen on the baseline, y up, in pixels at that size) onto the canvas. Its colour
  // runs from `top` at y = rampTop to `bottom` at y = rampBottom of that space. False when the
  // face cannot draw (the glyph is then left out).
  bool DrawGlyph(std::string_view font, std::uint32_t codepoint, float pixelSize, const Affine& glyphToCanvas,
                 Color top, Color bottom, float rampTop, float rampBottom, const PixelBox& clip);
  // A line about one pixel wide between two canvas points.
  void Line(Vector2 from, Vector2 to, Color color, const PixelBox& clip);

 private:
  void Blend(int x, int y, float r, float g, float b, float a);

  int width_ = 0;
  int height_ = 0;
  int firstRow_ = 0;
  Image image_;
};

}  // namespace platform
