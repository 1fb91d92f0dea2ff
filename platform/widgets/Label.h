// A text on screen, laid out over real font metrics.
//
// Text() is the text as set, markup included; layout() is what the renderer draws (markup read,
// lines wrapped and cut, the final font size). The overflow decides how text and rectangle meet:
//   ShrinkContent  wraps at the width and scales the font down until the text fits the height;
//   ClampContent   wraps at the width and drops the lines that do not fit the height;
//   ResizeFreely   no wrapping; the rectangle takes the text's natural size;
//   ResizeHeight   wraps at the width; the height grows or shrinks to the text.
// A label that nothing sizes (no size set by code or layout, no anchors on two opposite sides)
// takes its natural size whatever the overflow.
#pragma once

#include <string>
#include <utility>

#include "platform/engine/Event.h"
#include "platform/text/TextLayout.h"
#include "platform/widgets/Widget.h"

namespace platform {

enum class Overflow { ShrinkContent, ClampContent, ResizeFreely, ResizeHeight };

class Label : public Widget {
 public:
  static constexpr int kMaxFontSize = 1000;

  const std::string& Text() const { return text_; }
  // Raises onTextChanged when the text differs.
  void SetText(std::string text);

  const std::string& font() const { return style_.font; }
  void SetFont(std::string font);
  // The size asked for; finalFontSize() is the one used after shrinking. Clamped to
  // 1..kMaxFontSize with a console line.
  int fontSize() const { return style_.size; }
  void SetFontSize(int size);
  int finalFontSize() const { return finalFontSize_; }
  TextAlignment alignment() const { return style_.alignment; }
  void SetAlignment(TextAlignment a);
  // 0: unlimited. Negative counts as 0, with a console line.
  int maxLines() const { return style_.maxLines; }
  void SetMaxLines(int lines);
  float spacingX() const { return style_.spacingX; }
  float spacingY() const { return style_.spacingY; }
  void SetSpacing(float x, float y);
  void SetSpacingX(float x) { SetSpacing(x, style_.spacingY); }
  void SetSpacingY(float y) { SetSpacing(style_.spacingX, y); }
  Overflow overflow() const { return overflow_; }
  void SetOverflow(Overflow o);
  // Off: brackets are shown as typed.
  bool markup() const { return style_.markup; }
  void SetMarkup(bool on);

  // A vertical two-colour gradient over each line, multiplied with the colour.
  bool hasGradient() const { return gradient_; }
  Color gradientTop() const { return gradientTop_; }
  Color gradientBottom() const { return gradientBottom_; }
  void SetGradient(Color top, Color bottom);
  void SetGradientEnabled(bool on);
  void SetGradientTop(Color c) { SetGradient(c, gradientBottom_); }
  void SetGradientBottom(Color c) { SetGradient(gradientTop_, c); }

  // The laid-out text, as drawn.
  const LaidOutText& layout() const { return layout_; }
  // Size of the drawn text at the final font size.
  Vector2 naturalSize() const { return layout_.size; }
  // The drawn lines joined by "\n", markup removed.
  std::string processedText() const;
  // What a glyph is drawn with at the top and bottom of its line: its markup colour (or the
  // label's), times the gradient, with the final alpha.
  std::pair<Color, Color> GlyphColors(const GlyphPlacement& glyph) const;
  // The layout style of this label at its requested size (wrap width included).
  TextStyle style() const;

  std::string material() const override { return "font:" + style_.font; }

  // (the new text)
  Event<const std::string&> onTextChanged;

 protected:
  void Awake() override;
  void OnDimensionsChanged() override;

 private:
  void Refresh();
  void Process();
  bool sizedFromOutside() const {
    return hasExplicitSize() || (leftAnchor.isSet() && rightAnchor.isSet()) ||
           (bottomAnchor.isSet() && topAnchor.isSet());
  }

  std::string text_;
  TextStyle style_;
  Overflow overflow_ = Overflow::ShrinkContent;
  bool gradient_ = false;
  Color gradientTop_ = Color::White();
  Color gradientBottom_{0.7f, 0.7f, 0.7f, 1};
  LaidOutText layout_;
  int finalFontSize_ = 24;
  bool ready_ = false;
  bool processing_ = false;
};

}  // namespace platform
