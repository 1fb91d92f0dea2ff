/*
 * Keeps a history of paragraphs, wraps them into lines and writes the window of lines at the
 * scroll position into a label. paragraphs_ is the source and lines_ is derived from it by
 * Rebuild; scroll_ is a fraction from 0 to 1 of the lines that do not fit. Show must follow a
 * change to the lines or to scroll_, or the label keeps its old text.
 */
#include "platform/widgets/TextList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/text/TextLayout.h"
#include "platform/text/Utf8.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/WidgetFields.h"

namespace platform {

KOLVISA_NAMED_ENUM_FIELD(TextListStyle, "Text", "Chat");

namespace {

std::string ColorTag(Color c) {
  auto byte = [](float v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  // Ten characters and the terminator fit; opaque red becomes [ff0000ff].
  char tag[12];
  std::snprintf(tag, sizeof tag, "[%02x%02x%02x%02x]", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
  return tag;
}

// The wrapped lines of one paragraph, with colour markup written back around coloured runs. The
// lines stay in reading order: the label puts each into display order when it draws it.
void WrappedLines(const std::string& paragraph, TextStyle style, std::vector<std::string>& out) {
  style.displayOrder = false;
  LaidOutText t = TextLayout::Layout(paragraph, style);
  // An empty paragraph still takes up one blank line.
  if (t.lines.empty()) {
    out.emplace_back();
    return;
  }
  if (!style.markup) {
    out.insert(out.end(), t.lines.begin(), t.lines.end());
    return;
  }
  // Colour state is kept per line and closed at each line's end, so a line still shows its colours
  // when the line that began the run is scrolled out of view.
  std::vector<std::string> lines(t.lines.size());
  std::vector<bool> open(t.lines.size(), false);
  std::vector<Color> current(t.lines.size());
  for (const GlyphPlacement& g : t.glyphs) {
    auto l = static_cast<std::size_t>(g.line);
    // A change from one colour to another closes the old run here and opens the new one just
    // below.
    if (open[l] && (!g.hasColor || !(g.color == current[l]))) {
      lines[l] += "[-]";
      open[l] = false;
    }
    if (g.hasColor && !open[l]) {
      lines[l] += ColorTag(g.color);
      open[l] = true;
      current[l] = g.color;
    }
    AppendUtf8(lines[l], g.codepoint);
  }
  for (std::size_t l = 0; l < lines.size(); ++l)
    if (open[l]) lines[l] += "[-]";
  out.insert(out.end(), lines.begin(), lines.end());
}

}  // namespace

void TextList::Add(std::string text) {
  if (!textLabel && !warned_) {
    Console::Warning("TextList " + object().Path() + " has no label; its lines are kept but not shown");
    warned_ = true;
  }
  // Both values must be read before the paragraphs change, because Rebuild alters the scroll
  // height they depend on.
  const bool atEnd = scroll_ >= 1 || scrollHeight() == 0;
  const int first = firstVisibleLine();
  paragraphs_.push_back(std::move(text));
  if (paragraphHistory > 0)
    while (paragraphs_.size() > static_cast<std::size_t>(paragraphHistory)) paragraphs_.pop_front();
  Rebuild();
  int height = scrollHeight();
  if (style == TextListStyle::Chat && atEnd)
    scroll_ = height > 0 ? 1 : 0;
  else
    scroll_ = height > 0 ? std::clamp(static_cast<float>(first) / static_cast<float>(height), 0.0f, 1.0f) : 0;
  Show();
}

void TextList::Clear() {
  paragraphs_.clear();
  lines_.clear();
  scroll_ = 0;
  Show();
}

void TextList::SetScrollValue(float value) {
  // Clamping would let a NaN through, and it would then reach the line index.
  if (!std::isfinite(value)) return;
  scroll_ = std::clamp(value, 0.0f, 1.0f);
  Show();
}

void TextList::Scroll(float lines) {
  int height = scrollHeight();
  if (height == 0 || !std::isfinite(lines)) return;
  // With a scroll height of 20, 3 lines add 0.15; fractions of a line add up in scroll_ between
  // calls.
  SetScrollValue(scroll_ + lines / static_cast<float>(height));
}

int TextList::visibleLineCount() const {
  const Label* l = textLabel.get();
  if (!l || lineStep_ <= 0) return lineCount();
  // The last line needs no spacing after it, hence the added spacingY. Five lines of 20 with
  // spacing 4 fill 116: (116 + 4.01) / 24 gives 5, where 116 / 24 would give 4. The 0.01 absorbs
  // rounding.
  float fits = (static_cast<float>(l->height()) + l->spacingY() + 0.01f) / lineStep_;
  return std::max(1, static_cast<int>(std::floor(fits)));
}

int TextList::scrollHeight() const {
  return std::max(0, lineCount() - visibleLineCount());
}

int TextList::firstVisibleLine() const {
  return static_cast<int>(std::lround(scroll_ * static_cast<float>(scrollHeight())));
}

std::vector<std::string> TextList::VisibleLines() const {
  int first = firstVisibleLine();
  // The first line is at most the scroll height, so the count cannot go negative, and an empty
  // list gives an empty range.
  int count = std::min(visibleLineCount(), lineCount() - first);
  return {lines_.begin() + first, lines_.begin() + first + count};
}

void TextList::OnPointerDrag(Vector2 delta) {
  if (lineStep_ > 0) Scroll(delta.y / lineStep_);
}

void TextList::Awake() {
  Rebuild();
  Show();
}

void TextList::Update() {
  // Wrapping depends on the label's width, so a new width needs new lines. scroll_ stays the same
  // fraction, so the view keeps its relative place.
  if (const Label* l = textLabel.get(); l && l->style().maxWidth != builtWidth_) {
    Rebuild();
    Show();
  }
}

void TextList::Rebuild() {
  lines_.clear();
  Label* l = textLabel.get();
  if (!l) {
    // Without a label there is no style to wrap with: each paragraph becomes one line, stripped of
    // markup.
    for (const std::string& p : paragraphs_) lines_.push_back(Markup::Strip(p));
    return;
  }
  // A label that sizes itself to its text does not wrap, so its lines do not chase its width.
  TextStyle s = l->style();
  builtWidth_ = s.maxWidth;
  s.maxLines = 0;
  // Laying out empty text yields the line height even when there are no paragraphs; a height of 20
  // with spacing 4 makes a step of 24.
  LaidOutText metrics = TextLayout::Layout("", s);
  lineStep_ = metrics.lineHeight + s.spacingY;
  for (const std::string& p : paragraphs_) WrappedLines(p, s, lines_);
}

void TextList::Show() {
  Label* l = textLabel.get();
  if (!l) return;
  std::string text;
  std::vector<std::string> shown = VisibleLines();
  for (std::size_t i = 0; i < shown.size(); ++i) text += (i ? "\n" : "") + shown[i];
  l->SetText(std::move(text));
}

REGISTER_COMPONENT_CUSTOM(TextList) {
  builder.Field("textLabel", &TextList::textLabel);
  builder.Field("style", &TextList::style);
  builder.Field("paragraphHistory", &TextList::paragraphHistory);
}

}  // namespace platform
