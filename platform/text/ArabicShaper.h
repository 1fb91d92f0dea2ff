// Arabic joining, shaping to presentation forms (with lam-alef ligatures) and right-to-left
// reordering for display, on fribidi.
//
// Shaping and display order are separate steps: a text is shaped once, in reading order, and put
// into display order only when it is laid out, line by line, so that a wrapped right-to-left text
// keeps its first words on its first line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class ArabicShaper {
 public:
  // Joined and shaped letters, still in logical (reading) order. Malformed UTF-8 reads as U+FFFD.
  // Shaped text shapes to itself, so a second pass changes nothing.
  static std::u32string Shape(std::u32string_view logical);
  static std::string Shape(std::string_view logicalUtf8);
  // Shaped and reordered left to right as one line of a right-to-left paragraph (or a
  // left-to-right one when `rightToLeft` is false); embedded Latin and digits keep their order.
  // Not for a label: it reorders its lines itself, and reordering twice reads backwards.
  static std::u32string ToVisual(std::u32string_view logical, bool rightToLeft = true);
  static std::string ToVisual(std::string_view logicalUtf8, bool rightToLeft = true);
  static bool ContainsArabic(std::string_view utf8);

  // True when some character of the text can change the order it is drawn in (right-to-left
  // letters, Arabic digits or direction controls); other text is drawn as stored.
  static bool NeedsReordering(std::u32string_view logical);

  // One paragraph broken into lines, [begin, end) ranges of `paragraph`, put into display order:
  // levels over the whole paragraph, each line reordered on its own.
  struct DisplayLines {
    bool rightToLeft = false;  // the paragraph's direction: that of its first strong letter
    // For each character position, the paragraph index drawn there: inside a line's range, its
    // characters from left to right. Positions outside every line keep their own index.
    std::vector<std::size_t> order;
    std::u32string glyphs;  // the paragraph with brackets mirrored where they run right to left
  };
  static DisplayLines ToDisplayLines(std::u32string_view paragraph,
                                     const std::vector<std::pair<std::size_t, std::size_t>>& lines);
};

}  // namespace platform
