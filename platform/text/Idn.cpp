/*
 * Converts a UTF-8 domain name with libidn2 and turns each failure into a log line and an empty
 * result.
 */
#include "platform/text/Idn.h"

#include <idn2.h>

#include <cstdlib>

#include "platform/engine/Console.h"

namespace platform {

std::optional<std::string> IdnToAscii(std::string_view domainUtf8) {
  // The library reads a C string, so an embedded NUL would cut the name short and a different
  // domain would be converted.
  if (domainUtf8.find('\0') != std::string_view::npos) {
    Console::Error("IdnToAscii: the name holds a NUL byte");
    return std::nullopt;
  }
  const std::string input(domainUtf8);
  char* output = nullptr;
  const int rc = idn2_to_ascii_8z(input.c_str(), &output, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
  if (rc != IDN2_OK) {
    Console::Error("IdnToAscii: '" + input + "' is not a valid domain name: " + idn2_strerror(rc));
    return std::nullopt;
  }
  std::string result(output);
  idn2_free(output);
  return result;
}

}  // namespace platform
