#include "net/socket/FrameText.h"

#include <cstddef>
#include <vector>

#include "net/socket/FrameDecoders.h"

namespace {

// The field that holds the table password in a lobby frame, or -1. Stray spaces and leading
// zeros are tolerated so a frame the server would still read cannot slip through unmasked.
int PasswordField(const std::vector<std::string_view>& fields) {
  if (fields.size() < 2 || ParseFrameInt(FrameText::Trim(fields[0])) != -10) return -1;
  switch (ParseFrameInt(FrameText::Trim(fields[1])).value_or(0)) {
    case 800:  // InstantPlayFFA
    case 802:  // NewFriendlyGame, laid out as 800
    case 805:  // JoinPremiumGame
    case 806:  // NewQuorinFriendChallenge
      return 6;
    case 803:  // JoinFriendlyGame
      return 4;
    default:
      return -1;
  }
}

void AppendMasked(std::string& out, std::string_view frame) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t comma = frame.find(',', start);
    fields.push_back(
        frame.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  const int masked = PasswordField(fields);
  if (masked < 0 || static_cast<std::size_t>(masked) >= fields.size()) {
    out += frame;
    return;
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    out += i == static_cast<std::size_t>(masked) ? std::string_view("***") : fields[i];
  }
}

}  // namespace

std::string_view FrameText::Trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\v\f\r\n";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::string FrameText::Field(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes of multi-byte UTF-8 sequences are all 0x80 or above, so they pass untouched.
    if (c == ',' || c == '*' || c == ';' || byte < 0x20 || byte == 0x7F) c = ' ';
  }
  return out;
}

std::string FrameText::Loggable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find_first_of("*;", start);
    AppendMasked(out,
                 text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    out += text[end];
    start = end + 1;
  }
  return out;
}
