// Read-only XML documents on pugixml: well-formedness, elements, attributes and text.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pugi {
struct xml_node_struct;
class xml_document;
}  // namespace pugi

namespace platform {

// A view of one element; it reads as empty (false) when no such element exists, and is only
// valid while its document lives.
struct XmlNode;

class XmlElement {
 public:
  XmlElement() = default;
  explicit operator bool() const { return node_ != nullptr; }
  std::string Name() const;
  std::optional<std::string> Attribute(std::string_view name) const;
  // In document order.
  std::vector<std::pair<std::string, std::string>> Attributes() const;
  // Child elements only, in document order; with a name, only those of that name.
  std::vector<XmlElement> Children(std::string_view name = {}) const;
  XmlElement Child(std::string_view name) const;
  // The element's own text and CDATA nodes joined, entities decoded; not its descendants'.
  std::string Text() const;
  // Every child node in document order: elements, texts, CDATA sections, comments and
  // processing instructions.
  std::vector<XmlNode> Nodes() const;

 private:
  friend class XmlDocument;
  explicit XmlElement(pugi::xml_node_struct* node) : node_(node) {}
  pugi::xml_node_struct* node_ = nullptr;
};

enum class XmlNodeKind { Element, Text, CData, Comment, ProcessingInstruction };

struct XmlNode {
  XmlNodeKind kind = XmlNodeKind::Text;
  std::string value;   // the text, CDATA, comment or instruction; empty for an element
  XmlElement element;  // for an element
};

class XmlDocument {
 public:
  XmlDocument();
  ~XmlDocument();
  XmlDocument(XmlDocument&&) noexcept;
  XmlDocument& operator=(XmlDocument&&) noexcept;

  // False, with a log line naming the fault and its byte offset, unless the text is well-formed
  // with exactly one root element, no text beside it and no repeated attribute name; the
  // document is then empty. `quiet` leaves the log line to the caller (text that may or may not
  // be XML).
  bool Parse(std::string_view text, bool quiet = false);
  XmlElement Root() const;
  const std::string& Error() const { return error_; }

 private:
  std::unique_ptr<pugi::xml_document> doc_;
  std::string error_;
};

}  // namespace platform
