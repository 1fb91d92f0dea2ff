// A scrolling list of text paragraphs shown in a label: chat logs and message lists.
//
// Paragraphs wrap at the label's width; as many lines as the label's height holds are shown,
// from the scroll position. Markup colours survive the wrapping.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/widgets/PointerEvents.h"

namespace platform {

class Label;

enum class TextListStyle {
  Text,  // the first lines show first; adding keeps the view where it is
  Chat,  // the newest lines show at the bottom; adding while at the bottom stays at the bottom
};

class TextList : public Component, public PointerHandler {
 public:
  Ref<Label> textLabel;
  TextListStyle style = TextListStyle::Text;
  // Paragraphs kept; the oldest go first. 0 keeps every one.
  int paragraphHistory = 100;

  void Add(std::string text);
  void Clear();
  const std::deque<std::string>& paragraphs() const { return paragraphs_; }

  // 0 shows the first lines, 1 the last ones.
  float scrollValue() const { return scroll_; }
  void SetScrollValue(float value);
  // Moves by whole lines (positive: towards the end).
  void Scroll(float lines);
  // Lines in all, lines the label shows, and lines beyond what it shows.
  int lineCount() const { return static_cast<int>(lines_.size()); }
  int visibleLineCount() const;
  int scrollHeight() const;
  // The lines on show, markup kept.
  std::vector<std::string> VisibleLines() const;

  // Dragging up shows later lines.
  void OnPointerDrag(Vector2 delta) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  void Rebuild();
  void Show();
  int firstVisibleLine() const;

  std::deque<std::string> paragraphs_;
  std::vector<std::string> lines_;
  float scroll_ = 0;
  float lineStep_ = 0;   // line height plus line spacing of the label
  int builtWidth_ = -1;  // the wrap width of the lines
  bool warned_ = false;
};

}  // namespace platform
