/*
 * Measures laid-out text and places its box by the anchor; size() keeps the last pixel size with
 * the inputs that gave it, and localBounds() builds on size().
 */
#include "platform/engine/TextMesh.h"

#include "platform/engine/Registry.h"
#include "platform/widgets/WidgetFields.h"

namespace platform {

Vector2 TextMesh::size() const {
  const int px = fontSize > 0 ? fontSize : kDefaultFontSize;
  Measured& m = measured_;
  // Layout is costly and the game reads the size every frame; the text rarely changes.
  if (m.text != text || m.font != font || m.fontSize != px || m.lineSpacing != lineSpacing ||
      m.alignment != alignment || m.richText != richText) {
    TextStyle style;
    style.font = font;
    style.size = px;
    style.alignment = alignment;
    style.markup = richText;
    LaidOutText laid = TextLayout::Layout(text, style);
    if (lineSpacing != 1 && laid.lines.size() > 1) {
      style.spacingY = (lineSpacing - 1) * laid.lineHeight;
      laid = TextLayout::Layout(text, style);
    }
    m = {text, font, px, lineSpacing, alignment, richText, laid.size};
  }
  // characterSize only scales the result, so changing it needs no new layout.
  return m.pixels * (characterSize / 10.0f);
}

Bounds TextMesh::localBounds() const {
  const Vector2 s = size();
  const int column = static_cast<int>(anchor) % 3;  // left, centre, right
  const int row = static_cast<int>(anchor) / 3;     // upper, middle, lower
  // MiddleLeft is 3, so column 0 and row 1: the centre lies half a width right, at height 0.
  const float x = static_cast<float>(1 - column) * s.x / 2;
  const float y = static_cast<float>(row - 1) * s.y / 2;
  return {{x, y, offsetZ}, {s.x, s.y, 0}};
}

REGISTER_COMPONENT(TextMesh, text, font, fontSize, characterSize, lineSpacing, anchor, alignment, color,
                   richText, offsetZ);

}  // namespace platform
