#include "platform/text/ArabicShaper.h"

#include <fribidi.h>

#include <algorithm>
#include <vector>

#include "platform/text/Utf8.h"

namespace platform {

namespace {

// The ligature placeholder fribidi leaves where a lam-alef's alef was.
constexpr char32_t kLigaturePlaceholder = 0xFEFF;

std::u32string Decode(std::string_view s) {
  std::u32string out;
  std::size_t i = 0;
  while (i < s.size()) out.push_back(DecodeUtf8(s, i));
  return out;
}

std::string Encode(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) AppendUtf8(out, c);
  return out;
}

bool IsArabic(char32_t c) {
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
         (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC);
}

// Shapes in place and, when `reorder`, reorders to visual order. Placeholders are dropped only
// at the end so that levels and characters stay aligned while fribidi works.
std::u32string Run(std::u32string_view logical, bool reorder, bool rightToLeft) {
  const auto len = static_cast<FriBidiStrIndex>(logical.size());
  if (len == 0) return {};
  std::vector<FriBidiChar> text(logical.begin(), logical.end());
  std::vector<FriBidiCharType> types(logical.size());
  std::vector<FriBidiBracketType> brackets(logical.size());
  std::vector<FriBidiLevel> levels(logical.size());
  std::vector<FriBidiArabicProp> joining(logical.size());
  fribidi_get_bidi_types(text.data(), len, types.data());
  fribidi_get_bracket_types(text.data(), len, types.data(), brackets.data());
  FriBidiParType direction = rightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &direction, levels.data()) ==
      0) {
    return std::u32string(logical);
  }
  fribidi_get_joining_types(text.data(), len, joining.data());
  fribidi_join_arabic(types.data(), len, levels.data(), joining.data());
  const FriBidiFlags flags = FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC;
  fribidi_shape(flags, levels.data(), len, joining.data(), text.data());
  if (reorder) {
    if (fribidi_reorder_line(flags, types.data(), len, 0, direction, levels.data(), text.data(), nullptr) ==
        0) {
      return std::u32string(logical);
    }
  }
  std::u32string out;
  out.reserve(text.size());
  for (FriBidiChar c : text) {
    if (c != kLigaturePlaceholder) out.push_back(static_cast<char32_t>(c));
  }
  return out;
}

}  // namespace

std::u32string ArabicShaper::Shape(std::u32string_view logical) {
  return Run(logical, false, true);
}

std::string ArabicShaper::Shape(std::string_view logicalUtf8) {
  return Encode(Shape(std::u32string_view(Decode(logicalUtf8))));
}

std::u32string ArabicShaper::ToVisual(std::u32string_view logical, bool rightToLeft) {
  return Run(logical, true, rightToLeft);
}

std::string ArabicShaper::ToVisual(std::string_view logicalUtf8, bool rightToLeft) {
  return Encode(ToVisual(std::u32string_view(Decode(logicalUtf8)), rightToLeft));
}

bool ArabicShaper::ContainsArabic(std::string_view utf8) {
  auto text = Decode(utf8);
  return std::any_of(text.begin(), text.end(), IsArabic);
}

}  // namespace platform
