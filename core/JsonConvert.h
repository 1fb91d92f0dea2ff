// Turns XML replies of the REST service into JSON text the JSON reader accepts; other text passes
// through unchanged.
#pragma once

#include <string>
#include <string_view>

namespace platform {
class XmlDocument;
}

class JsonConvert {
 public:
  // Empty for empty input; the input itself when it is not well-formed XML.
  static std::string XmlToJSON(std::string_view xml);
  static std::string XmlToJSON(const platform::XmlDocument& document);
  // Escapes text for use inside a JSON string.
  static std::string SafeJSON(std::string_view sIn);
};
