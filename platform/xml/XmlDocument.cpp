/*
 * Wraps pugixml so that callers see only elements and plain strings. Parse loads the text, applies
 * stricter checks than the parser's own and empties the document on failure; Root then hands out
 * an XmlElement, a bare node pointer from which the other reads go. The elements own nothing, so
 * they become stale when the document is parsed again or destroyed.
 */
#include "platform/xml/XmlDocument.h"

#include <pugixml.hpp>

#include "platform/engine/Console.h"

namespace platform {

std::string XmlElement::Name() const {
  return node_ ? pugi::xml_node(node_).name() : std::string();
}

// An absent attribute gives nullopt, while one present with no content gives an empty string. The
// loop compares views because the name need not end in a null, which pugixml's lookup by C string
// expects.
std::optional<std::string> XmlElement::Attribute(std::string_view name) const {
  if (!node_) return std::nullopt;
  for (auto a : pugi::xml_node(node_).attributes()) {
    if (name == a.name()) return std::string(a.value());
  }
  return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> XmlElement::Attributes() const {
  std::vector<std::pair<std::string, std::string>> out;
  if (!node_) return out;
  for (auto a : pugi::xml_node(node_).attributes()) out.emplace_back(a.name(), a.value());
  return out;
}

std::vector<XmlElement> XmlElement::Children(std::string_view name) const {
  std::vector<XmlElement> out;
  if (!node_) return out;
  for (auto c : pugi::xml_node(node_).children()) {
    if (c.type() == pugi::node_element && (name.empty() || name == c.name())) {
      out.push_back(XmlElement(c.internal_object()));
    }
  }
  return out;
}

// A missing child gives an empty element whose reads are empty too, so calls can be chained
// without a check at each step.
XmlElement XmlElement::Child(std::string_view name) const {
  auto all = Children(name);
  return all.empty() ? XmlElement() : all.front();
}

// An element holding x, then a child element with y, then z gives "xz".
std::string XmlElement::Text() const {
  std::string out;
  if (!node_) return out;
  for (auto c : pugi::xml_node(node_).children()) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
  }
  return out;
}

std::vector<XmlNode> XmlElement::Nodes() const {
  std::vector<XmlNode> out;
  if (!node_) return out;
  for (auto c : pugi::xml_node(node_).children()) {
    switch (c.type()) {
      case pugi::node_element:
        out.push_back({XmlNodeKind::Element, {}, XmlElement(c.internal_object())});
        break;
      case pugi::node_pcdata:
        out.push_back({XmlNodeKind::Text, c.value(), {}});
        break;
      case pugi::node_cdata:
        out.push_back({XmlNodeKind::CData, c.value(), {}});
        break;
      case pugi::node_comment:
        out.push_back({XmlNodeKind::Comment, c.value(), {}});
        break;
      case pugi::node_pi:
        out.push_back({XmlNodeKind::ProcessingInstruction, c.value(), {}});
        break;
      default:
        break;
    }
  }
  return out;
}

namespace {

// The parser accepts a repeated attribute name, which is not well-formed XML.
bool RepeatsAnAttribute(pugi::xml_node root) {
  // An explicit stack instead of recursion, so deeply nested input cannot exhaust the call stack
  // here.
  std::vector<pugi::xml_node> pending{root};
  while (!pending.empty()) {
    const pugi::xml_node node = pending.back();
    pending.pop_back();
    for (auto a = node.first_attribute(); a; a = a.next_attribute())
      for (auto b = a.next_attribute(); b; b = b.next_attribute())
        if (std::string_view(a.name()) == b.name()) return true;
    for (auto c = node.first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_element) pending.push_back(c);
  }
  return false;
}

}  // namespace

// The special members are defined here, where pugi::xml_document is complete; the header only
// declares it, and unique_ptr needs the full type to delete it.
XmlDocument::XmlDocument() : doc_(std::make_unique<pugi::xml_document>()) {}
XmlDocument::~XmlDocument() = default;
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

bool XmlDocument::Parse(std::string_view text, bool quiet) {
  // A moved-from document has no doc_, so parsing into it makes a new one.
  if (!doc_) doc_ = std::make_unique<pugi::xml_document>();
  error_.clear();
  // Fragment mode keeps text beside the root, which is refused below, instead of dropping it
  // unseen; comments and instructions are kept as nodes.
  const auto result =
      doc_->load_buffer(text.data(), text.size(),
                        pugi::parse_default | pugi::parse_fragment | pugi::parse_comments | pugi::parse_pi,
                        pugi::encoding_utf8);
  if (!result) {
    error_ = std::string(result.description()) + " at offset " + std::to_string(result.offset);
  } else {
    int roots = 0;
    for (auto c : doc_->children()) {
      if (c.type() == pugi::node_element) ++roots;
      // The first fault found is the one reported. White space alone makes no node under these
      // flags, so line breaks around the root pass.
      if (error_.empty() && (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata))
        error_ = "text outside the root element";
    }
    if (error_.empty() && roots != 1) error_ = roots == 0 ? "no root element" : "more than one root element";
    // Runs only once a single root is certain, as the walk starts from that element.
    if (error_.empty() && RepeatsAnAttribute(doc_->document_element())) error_ = "a repeated attribute name";
  }
  if (!error_.empty()) {
    if (!quiet) Console::Error("XmlDocument: not well-formed: " + error_);
    // Drops what was loaded, so that Root gives an empty element after a failure.
    doc_->reset();
    return false;
  }
  return true;
}

XmlElement XmlDocument::Root() const {
  if (!doc_) return {};
  return XmlElement(doc_->document_element().internal_object());
}

}  // namespace platform
