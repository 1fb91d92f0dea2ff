// Text in the 3D scene: what it says and how it is set, with its size from the font's metrics
// (the same layout the renderer will draw) so code can place things beside it.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Renderer.h"
#include "platform/text/TextLayout.h"

namespace platform {

// Which point of the text box lies at the object's position.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

class TextMesh : public Component {
 public:
  static constexpr int kDefaultFontSize = 24;

  std::string text;
  std::string font = "NotoSans-Regular";
  int fontSize = 0;  // pixels per em; 0 or less: kDefaultFontSize
  // World units per em are fontSize x characterSize / 10.
  float characterSize = 1;
  float lineSpacing = 1;  // times the face's line height
  TextAnchor anchor = TextAnchor::UpperLeft;
  TextAlignment alignment = TextAlignment::Left;
  Color color;
  bool richText = true;  // reads the "[rrggbb]...[-]" colour markup instead of showing it
  float offsetZ = 0;

  // Width and height of the text in the object's own units.
  Vector2 size() const;
  // The text's box in the object's own space, placed by the anchor.
  Bounds localBounds() const;
  // The text without markup.
  std::string plainText() const { return richText ? Markup::Strip(text) : text; }

 private:
  struct Measured {
    std::string text, font;
    int fontSize = -1;
    float lineSpacing = 0;
    TextAlignment alignment = TextAlignment::Left;
    bool richText = false;
    Vector2 pixels;
  };
  mutable Measured measured_;
};

}  // namespace platform
