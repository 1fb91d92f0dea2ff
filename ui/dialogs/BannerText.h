// The colour markup that makes a member's name or an amount stand out in a banner text.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace banner_text {

// The text wrapped whole in the highlight colour.
std::string Highlight(std::string_view text);
// Each occurrence of a term in the text wrapped in the highlight colour; where two terms start at
// the same place the first given wins, and a wrapped occurrence is not looked into again.
std::string HighlightEach(std::string_view text, std::initializer_list<std::string_view> terms);

}  // namespace banner_text
