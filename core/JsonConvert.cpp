/*
 * Writes an XML tree as JSON by appending to one string. The text overload of XmlToJSON parses and
 * checks the depth, then WriteElement groups attributes, texts and children by name and hands each
 * value to WriteValue, which calls back into WriteElement for an element kept whole. WriteValue
 * ends its output with a comma and a space and the enclosing WriteElement cuts the last pair, so
 * the two must change together.
 */
#include "core/JsonConvert.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <variant>
#include <vector>

#include "platform/engine/Console.h"
#include "platform/xml/XmlDocument.h"

namespace {

// Approximates the invariant culture's order: punctuation before digits before letters, letters
// without regard to case, lower case first on a tie, then byte order.
int CharClass(unsigned char c) {
  if (c >= '0' && c <= '9') return 1;
  // Bytes from 0x80 up, the parts of multi-byte UTF-8 characters, count as letters; Fold leaves
  // them alone, so they sort after z.
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80) return 2;
  return 0;
}

unsigned char Fold(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

// Only identical strings are equivalent here, so names differing just in case stay separate map
// keys. "Id" and "ID" tie in the first loop and in length; the last loop puts "Id" first.
struct CultureLess {
  bool operator()(const std::string& a, const std::string& b) const {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
      const auto ca = static_cast<unsigned char>(a[i]);
      const auto cb = static_cast<unsigned char>(b[i]);
      if (CharClass(ca) != CharClass(cb)) return CharClass(ca) < CharClass(cb);
      if (Fold(ca) != Fold(cb)) return Fold(ca) < Fold(cb);
    }
    if (a.size() != b.size()) return a.size() < b.size();
    for (std::size_t i = 0; i < n; ++i) {
      const auto ca = static_cast<unsigned char>(a[i]);
      const auto cb = static_cast<unsigned char>(b[i]);
      if (ca != cb) return ca > cb;  // lower case ('a' > 'A' in bytes) sorts first
    }
    return false;
  }
};

// Null, a text, or an element kept whole.
using Value = std::variant<std::monostate, std::string, platform::XmlElement>;

std::string Trim(std::string_view s) {
  const auto ws = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  std::size_t b = 0, e = s.size();
  while (b < e && ws(s[b])) ++b;
  while (e > b && ws(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

// Reduces a child without attributes: no nodes gives null, a single text gives that text. The root
// does not pass through here, so a root holding only the text 5 becomes an object with the member
// "value".
Value Contract(const platform::XmlElement& element) {
  if (!element.Attributes().empty()) return element;
  const auto nodes = element.Nodes();
  if (nodes.empty()) return std::monostate{};
  if (nodes.size() == 1 && nodes.front().kind == platform::XmlNodeKind::Text) return nodes.front().value;
  return element;
}

void WriteElement(std::string& out, const platform::XmlElement& element, bool withName);

void WriteNamePrefix(std::string& out, const std::string& name) {
  out += '"';
  out += JsonConvert::SafeJSON(name);
  out += "\": ";
}

void WriteValue(std::string& out, const std::string* name, const Value& value) {
  if (std::holds_alternative<std::monostate>(value)) {
    if (name) WriteNamePrefix(out, *name);
    out += "null";
  } else if (const auto* text = std::get_if<std::string>(&value)) {
    if (name) WriteNamePrefix(out, *name);
    out += '"';
    out += JsonConvert::SafeJSON(Trim(*text));
    out += '"';
  } else {
    WriteElement(out, std::get<platform::XmlElement>(value), name != nullptr);
  }
  out += ", ";
}

void DropLast2(std::string& out) {
  out.erase(out.size() - std::min<std::size_t>(2, out.size()));
}

void WriteElement(std::string& out, const platform::XmlElement& element, bool withName) {
  if (withName) WriteNamePrefix(out, element.Name());
  out += '{';
  // Members come out in name order, not document order. An attribute and a child of one name share
  // a list, attribute first, and text nodes join the list "value".
  std::map<std::string, std::vector<Value>, CultureLess> entries;
  for (auto& [name, value] : element.Attributes()) entries[name].emplace_back(value);
  for (const platform::XmlNode& c : element.Nodes()) {
    if (c.kind == platform::XmlNodeKind::Text) {
      entries["value"].emplace_back(c.value);
    } else if (c.kind == platform::XmlNodeKind::Element) {
      entries[c.element.Name()].push_back(Contract(c.element));
    }
  }
  for (const auto& [name, values] : entries) {
    // A name seen once is written plainly, a repeated one as an array: attribute a with 1 and
    // child a with 2 give "a": [ "1", "2" ].
    if (values.size() == 1) {
      WriteValue(out, &name, values.front());
      continue;
    }
    out += " \"";
    out += JsonConvert::SafeJSON(name);
    out += "\": [ ";
    for (const auto& v : values) WriteValue(out, nullptr, v);
    DropLast2(out);
    out += " ], ";
  }
  // Without entries the last two characters are a space and the opening brace, which must stay.
  if (!entries.empty()) DropLast2(out);
  out += " }";
}

// Code point of the UTF-8 sequence at `i`, advancing `i`; a broken sequence's first byte stands
// for itself.
std::uint32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  const std::size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (extra == 0 || i + extra >= s.size()) {
    ++i;
    return c;
  }
  // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three further
  // bytes. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
  std::uint32_t cp = c & (0x3Fu >> extra);
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) {
      ++i;
      return c;
    }
    cp = (cp << 6) | (next & 0x3Fu);
  }
  i += extra + 1;
  return cp;
}

// Nesting beyond this would exhaust the stack of the recursive writer.
constexpr std::size_t kMaxDepth = 256;

// Keeps its own stack on the heap, so the check does not recurse itself. The root counts as 1: 256
// levels pass, 257 do not.
bool TooDeep(const platform::XmlElement& root) {
  std::vector<std::pair<platform::XmlElement, std::size_t>> pending{{root, 1}};
  while (!pending.empty()) {
    // This must be a copy, because pop_back destroys the entry.
    const auto [element, depth] = pending.back();
    pending.pop_back();
    if (depth > kMaxDepth) return true;
    for (const platform::XmlElement& c : element.Children()) pending.emplace_back(c, depth + 1);
  }
  return false;
}

}  // namespace

std::string JsonConvert::SafeJSON(std::string_view sIn) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(sIn.size());
  std::size_t i = 0;
  while (i < sIn.size()) {
    const std::size_t start = i;
    const std::uint32_t cp = NextCodePoint(sIn, i);
    if (cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F) || cp == '\'') {
      out += "\\u00";
      out += kHex[(cp >> 4) & 0xF];
      out += kHex[cp & 0xF];
    } else {
      if (cp == '"' || cp == '\\' || cp == '/') out += '\\';
      out.append(sIn.substr(start, i - start));
    }
  }
  return out;
}

std::string JsonConvert::XmlToJSON(const platform::XmlDocument& document) {
  std::string out = "{ ";
  WriteElement(out, document.Root(), true);
  out += '}';
  return out;
}

std::string JsonConvert::XmlToJSON(std::string_view xml) {
  if (xml.empty()) return {};
  platform::XmlDocument document;
  std::string fault;
  if (!document.Parse(xml, true))
    fault = document.Error();
  else if (TooDeep(document.Root()))
    fault = "nested too deeply";
  if (!fault.empty()) {
    // JSON replies pass through here all the time; only text that meant to be XML is news.
    const auto first = xml.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && xml[first] == '<')
      platform::Console::Warning("JsonConvert: not XML, passed through (" + fault + ")");
    return std::string(xml);
  }
  return XmlToJSON(document);
}
