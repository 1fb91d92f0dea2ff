// Outside text (a server's frame, a title, a file name) shown in a log line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The text kept on one line and bounded: line feed, carriage return and tab as \n, \r and \t,
// every other control character and every byte that is not part of a valid UTF-8 sequence as
// \xNN (C1 controls as \u00NN); cut at a character boundary within the first `shown` bytes,
// with "..." when cut. Nothing of the text reaches a terminal raw.
std::string OneLine(std::string_view text, std::size_t shown = 160);

}  // namespace platform
