// Arabic joining, shaping to presentation forms (with lam-alef ligatures) and right-to-left
// reordering for display, on fribidi.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class ArabicShaper {
 public:
  // Joined and shaped letters, still in logical (reading) order. Malformed UTF-8 reads as U+FFFD.
  static std::u32string Shape(std::u32string_view logical);
  static std::string Shape(std::string_view logicalUtf8);
  // Shaped and reordered left to right for display in a right-to-left paragraph (or a
  // left-to-right one when `rightToLeft` is false); embedded Latin and digits keep their order.
  static std::u32string ToVisual(std::u32string_view logical, bool rightToLeft = true);
  static std::string ToVisual(std::string_view logicalUtf8, bool rightToLeft = true);
  static bool ContainsArabic(std::string_view utf8);
};

}  // namespace platform
