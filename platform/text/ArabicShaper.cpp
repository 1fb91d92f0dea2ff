/*
 * Puts text into the form and order in which it is drawn, with fribidi doing the work. The UTF-8
 * overloads decode, call their UTF-32 twins and encode the result; both Shape and ToVisual end in
 * Run, which joins letters and, for ToVisual, also reorders them. ToDisplayLines does no joining,
 * so its text should have been through Shape first; it resolves levels over the paragraph and
 * gives back an index map instead of reordered text. No state is kept between calls, and where
 * fribidi reports failure the text or line keeps its reading order.
 */
#include "platform/text/ArabicShaper.h"

#include <fribidi.h>

#include <algorithm>
#include <numeric>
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

// Counts the presentation forms too, so text that Shape has already converted still reads as
// Arabic. The last range stops at U+FEFC, which leaves out the placeholder U+FEFF.
bool IsArabic(char32_t c) {
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
         (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC);
}

// Shapes and, when `reorder`, mirrors and reorders to visual order as one line. Placeholders are
// dropped only at the end so that levels and characters stay aligned while fribidi works. Shaping
// alone leaves brackets as they are: mirroring depends on the line a bracket ends up in.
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
  // Zero means failure, and the text goes back unshaped. The levels have to be ready before the
  // joining step below, which takes them along with the character types.
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &direction, levels.data()) ==
      0) {
    return std::u32string(logical);
  }
  fribidi_get_joining_types(text.data(), len, joining.data());
  // Turns the joining types, in place, into the form each letter takes beside its neighbours.
  // fribidi_shape picks its glyphs from this array, so the two calls cannot change places.
  fribidi_join_arabic(types.data(), len, levels.data(), joining.data());
  const FriBidiFlags flags = reorder ? FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC : FRIBIDI_FLAGS_ARABIC;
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
    // Lam and alef, two characters, come out as one ligature, so the result can be shorter than
    // the input and its indices need not match. A U+FEFF that was in the input is dropped as well.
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

bool ArabicShaper::NeedsReordering(std::u32string_view logical) {
  return std::any_of(logical.begin(), logical.end(), [](char32_t c) {
    const FriBidiCharType type = fribidi_get_bidi_type(static_cast<FriBidiChar>(c));
    return FRIBIDI_IS_RTL(type) || FRIBIDI_IS_ARABIC(type) || FRIBIDI_IS_EXPLICIT(type) ||
           FRIBIDI_IS_ISOLATE(type);
  });
}

ArabicShaper::DisplayLines ArabicShaper::ToDisplayLines(
    std::u32string_view paragraph, const std::vector<std::pair<std::size_t, std::size_t>>& lines) {
  DisplayLines out;
  out.order.resize(paragraph.size());
  // Starts as the identity so that an early return, or a position no line covers, still points at
  // a valid character.
  std::iota(out.order.begin(), out.order.end(), std::size_t{0});
  out.glyphs = std::u32string(paragraph);
  const auto len = static_cast<FriBidiStrIndex>(paragraph.size());
  if (len == 0) return out;
  std::vector<FriBidiChar> text(paragraph.begin(), paragraph.end());
  std::vector<FriBidiCharType> types(paragraph.size());
  std::vector<FriBidiBracketType> brackets(paragraph.size());
  std::vector<FriBidiLevel> levels(paragraph.size());
  fribidi_get_bidi_types(text.data(), len, types.data());
  fribidi_get_bracket_types(text.data(), len, types.data(), brackets.data());
  // A neutral direction asks fribidi to find the paragraph's own; the call writes the one it
  // resolved back here.
  FriBidiParType direction = FRIBIDI_PAR_ON;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &direction, levels.data()) ==
      0) {
    return out;
  }
  out.rightToLeft = FRIBIDI_IS_RTL(direction);
  fribidi_shape_mirroring(levels.data(), len, text.data());
  out.glyphs.assign(text.begin(), text.end());
  std::vector<FriBidiStrIndex> map(paragraph.size());
  std::iota(map.begin(), map.end(), FriBidiStrIndex{0});
  for (const auto& [begin, end] : lines) {
    if (begin >= end || end > paragraph.size()) continue;
    const auto offset = static_cast<FriBidiStrIndex>(begin);
    const auto length = static_cast<FriBidiStrIndex>(end - begin);
    // With no text passed, only the index map is permuted: a wholly right-to-left line [3, 6)
    // turns 3, 4, 5 into 5, 4, 3. The arrays are passed whole, and the offset picks the line.
    if (fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, types.data(), length, offset, direction, levels.data(),
                             nullptr, map.data()) == 0) {
      std::iota(map.begin() + offset, map.begin() + offset + length, offset);
    }
  }
  for (std::size_t i = 0; i < map.size(); ++i) out.order[i] = static_cast<std::size_t>(map[i]);
  return out;
}

}  // namespace platform
