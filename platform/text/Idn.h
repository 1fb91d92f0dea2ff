// International domain names to their ASCII (punycode) form, on libidn2.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The ASCII form of a UTF-8 domain name; nothing, with a log line, for a name that is not valid.
std::optional<std::string> IdnToAscii(std::string_view domainUtf8);

}  // namespace platform
