// Small text and clock helpers of the development server.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devserver {

// A whole decimal number filling the text (an optional leading "-", no spaces), or none.
std::optional<int> ParseInt(std::string_view text);
std::optional<std::int64_t> ParseInt64(std::string_view text);

std::string Base64(std::string_view bytes);

std::string Join(const std::vector<std::string>& fields, std::size_t from, char separator);

// Unix milliseconds of the wall clock.
std::int64_t NowMs();

}  // namespace devserver
