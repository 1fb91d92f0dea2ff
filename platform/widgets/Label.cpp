/*
 * Lays out a label's text and reconciles it with the widget's size according to the overflow mode.
 * Most setters skip an unchanged value, store a new one and call Refresh, which runs Process once
 * Awake has set ready_, and then raises onChange. Process fills layout_ and finalFontSize_ and may
 * resize the widget. Gradient setters only raise onChange, since colours do not affect the layout.
 */
#include "platform/widgets/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Console.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Registry.h"
#include "platform/widgets/WidgetFields.h"

namespace platform {

KOLVISA_NAMED_ENUM_FIELD(Overflow, "ShrinkContent", "ClampContent", "ResizeFreely", "ResizeHeight");

namespace {

constexpr float kFitSlack = 0.01f;

int Ceil(float v) {
  // The slack absorbs rounding noise: 120.004 becomes 120 rather than 121, while 120.3 still
  // becomes 121.
  return static_cast<int>(std::ceil(v - kFitSlack));
}

Color Multiply(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace

void Label::SetText(std::string text) {
  KOLVISA_MAIN_THREAD_ONLY("Label::SetText");
  if (text == text_) return;
  text_ = std::move(text);
  // Comes before onTextChanged so that, once the label is awake, handlers read the layout of the
  // new text.
  Refresh();
  onTextChanged.Raise(text_);
}

void Label::SetFont(std::string font) {
  KOLVISA_MAIN_THREAD_ONLY("Label::SetFont");
  if (font == style_.font) return;
  style_.font = std::move(font);
  Refresh();
}

void Label::SetFontSize(int size) {
  KOLVISA_MAIN_THREAD_ONLY("Label::SetFontSize");
  int clamped = std::clamp(size, 1, kMaxFontSize);
  if (clamped != size)
    Console::Warning("Label " + object().Path() + ": font size " + std::to_string(size) + " is outside 1.." +
                     std::to_string(kMaxFontSize) + "; using " + std::to_string(clamped));
  // Compares the clamped size, so repeating an out-of-range request warns again but causes no new
  // layout.
  if (clamped == style_.size) return;
  style_.size = clamped;
  Refresh();
}

void Label::SetAlignment(TextAlignment a) {
  KOLVISA_MAIN_THREAD_ONLY("Label::SetAlignment");
  if (a == style_.alignment) return;
  style_.alignment = a;
  Refresh();
}

void Label::SetMaxLines(int lines) {
  KOLVISA_MAIN_THREAD_ONLY("Label::SetMaxLines");
  if (lines < 0) {
    Console::Warning("Label " + object().Path() + ": maxLines " + std::to_string(lines) +
                     " is negative; using 0");
    lines = 0;
  }
  if (lines == style_.maxLines) return;
  style_.maxLines = lines;
  Refresh();
}

void Label::SetSpacing(float x, float y) {
  KOLVISA_MAIN_THREAD_ONLY("Label::SetSpacing");
  // Checked before the comparison below, because NaN is unequal even to itself and would pass as a
  // change each time.
  if (!std::isfinite(x) || !std::isfinite(y)) {
    Console::Warning("Label " + object().Path() + ": spacing must be a finite number; kept");
    return;
  }
  if (x == style_.spacingX && y == style_.spacingY) return;
  style_.spacingX = x;
  style_.spacingY = y;
  Refresh();
}

void Label::SetOverflow(Overflow o) {
  KOLVISA_MAIN_THREAD_ONLY("Label::SetOverflow");
  if (o == overflow_) return;
  overflow_ = o;
  Refresh();
}

void Label::SetMarkup(bool on) {
  KOLVISA_MAIN_THREAD_ONLY("Label::SetMarkup");
  if (on == style_.markup) return;
  style_.markup = on;
  Refresh();
}

void Label::SetGradient(Color top, Color bottom) {
  KOLVISA_MAIN_THREAD_ONLY("Label::SetGradient");
  gradient_ = true;
  gradientTop_ = top;
  gradientBottom_ = bottom;
  onChange.Raise();
}

void Label::SetGradientEnabled(bool on) {
  KOLVISA_MAIN_THREAD_ONLY("Label::SetGradientEnabled");
  if (on == gradient_) return;
  gradient_ = on;
  onChange.Raise();
}

std::string Label::processedText() const {
  std::string out;
  // Joins the lines as laid out, so breaks made by wrapping appear as newlines too.
  for (std::size_t i = 0; i < layout_.lines.size(); ++i) out += (i ? "\n" : "") + layout_.lines[i];
  return out;
}

std::pair<Color, Color> Label::GlyphColors(const GlyphPlacement& glyph) const {
  Color base = color();
  base.a = finalAlpha();
  // A glyph's own colour replaces the label's, but its alpha is multiplied in so that fading still
  // works: 0.5 on a final alpha of 0.8 gives 0.4.
  if (glyph.hasColor) base = {glyph.color.r, glyph.color.g, glyph.color.b, glyph.color.a * base.a};
  if (!gradient_) return {base, base};
  return {Multiply(base, gradientTop_), Multiply(base, gradientBottom_)};
}

TextStyle Label::style() const {
  TextStyle s = style_;
  // A maxWidth of 0 tells Process to size the widget from the text. That covers ResizeFreely and,
  // in any mode, a label whose size is not set from outside.
  s.maxWidth = overflow_ == Overflow::ResizeFreely || !sizedFromOutside() ? 0 : width();
  return s;
}

void Label::Awake() {
  ready_ = true;
  Process();
}

void Label::OnDimensionsChanged() {
  if (ready_) Process();
}

void Label::Refresh() {
  // Layouts set many values before Awake; one pass then is enough.
  if (ready_) Process();
  // Raised before Awake as well, when the stored values have changed but the layout has not been
  // made yet.
  onChange.Raise();
}

void Label::Process() {
  // ResizeTo below can lead back here through OnDimensionsChanged; the flag turns that nested call
  // into a no-op.
  if (processing_) return;
  processing_ = true;
  TextStyle s = style();
  finalFontSize_ = style_.size;
  const bool natural = s.maxWidth == 0;
  if (natural) {
    layout_ = TextLayout::Layout(text_, s);
    ResizeTo(Ceil(layout_.size.x), Ceil(layout_.size.y));
  } else if (overflow_ == Overflow::ResizeHeight) {
    layout_ = TextLayout::Layout(text_, s);
    // The width stays as given and the text wraps to it; only the height follows the text.
    ResizeTo(width(), Ceil(layout_.size.y));
  } else if (overflow_ == Overflow::ShrinkContent) {
    const float w = static_cast<float>(width()) + kFitSlack, h = static_cast<float>(height()) + kFitSlack;
    // Text cut short by maxLines counts as not fitting, so the font shrinks until all of it shows.
    auto fits = [&](const LaidOutText& t) { return !t.truncated && t.size.x <= w && t.size.y <= h; };
    layout_ = TextLayout::Layout(text_, s);
    if (!fits(layout_)) {
      // The largest size that fits; the smallest when none does.
      int lo = 1, hi = style_.size - 1;
      LaidOutText best;
      int bestSize = 0;
      // Binary search, relying on smaller sizes fitting whenever a larger one does. With size 40
      // and 25 the largest that fits, it tries 20, 30, 25, 27 and 26, and keeps the layout made at
      // 25.
      while (lo <= hi) {
        int mid = (lo + hi) / 2;
        s.size = mid;
        LaidOutText t = TextLayout::Layout(text_, s);
        if (fits(t)) {
          best = std::move(t);
          bestSize = mid;
          lo = mid + 1;
        } else {
          hi = mid - 1;
        }
      }
      // Nothing fitted, or the style's size was already 1 and the loop never ran: size 1 is used
      // even though it overflows.
      if (bestSize == 0) {
        s.size = bestSize = 1;
        best = TextLayout::Layout(text_, s);
      }
      layout_ = std::move(best);
      // The shrunken size is kept apart from style_.size, so each pass starts from the requested
      // size and the text can grow back in a larger box.
      finalFontSize_ = bestSize;
    }
  } else {  // ClampContent
    layout_ = TextLayout::Layout(text_, s);
    const float step = layout_.lineHeight + s.spacingY;
    // Requiring a positive step protects the division below from a line height cancelled out by
    // negative spacing.
    if (layout_.size.y > static_cast<float>(height()) + kFitSlack && step > 0) {
      // n lines need only n - 1 gaps, so one spacing is added to the height first: height 100,
      // line height 30 and spacing 5 give 105 / 35 = 3 lines, which fill exactly 100.
      int fit = static_cast<int>(std::floor((static_cast<float>(height()) + s.spacingY + kFitSlack) / step));
      if (fit <= 0) {
        // Not even one line fits: no lines are left, but the line metrics are kept and the layout
        // is marked truncated.
        LaidOutText none;
        none.lineHeight = layout_.lineHeight;
        none.ascent = layout_.ascent;
        none.truncated = true;
        layout_ = std::move(none);
      } else {
        // The box can only tighten the caller's line limit, never loosen it; 0 means no limit, so
        // then the box alone decides.
        s.maxLines = s.maxLines > 0 ? std::min(s.maxLines, fit) : fit;
        layout_ = TextLayout::Layout(text_, s);
      }
    }
  }
  processing_ = false;
}

REGISTER_COMPONENT_CUSTOM(Label) {
  DescribeWidget(builder);
  builder.Property("text", &Label::SetText);
  builder.Property("font", &Label::SetFont);
  builder.Property("fontSize", &Label::SetFontSize);
  builder.Property("alignment", &Label::SetAlignment);
  builder.Property("maxLines", &Label::SetMaxLines);
  builder.Property("spacingX", &Label::SetSpacingX);
  builder.Property("spacingY", &Label::SetSpacingY);
  builder.Property("overflow", &Label::SetOverflow);
  builder.Property("markup", &Label::SetMarkup);
  builder.Property("gradient", &Label::SetGradientEnabled);
  builder.Property("gradientTop", &Label::SetGradientTop);
  builder.Property("gradientBottom", &Label::SetGradientBottom);
}

}  // namespace platform
