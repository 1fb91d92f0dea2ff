/*
 * Keeps the table of component types that a layout can name, and turns JSON values into checked
 * C++ values. Types are stored by name, with a second map from C++ type to name, so a lookup by
 * type ends in a lookup by name. The readers in `detail` throw LayoutError when a value has the
 * wrong kind or range. LayoutContext queues reference lookups during reading and runs them
 * together in RunDeferred.
 */
#include "platform/engine/Registry.h"
#include "platform/engine/TypeName.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/engine/Console.h"

namespace platform {
namespace {
struct RegistryData {
  std::map<std::string, ComponentType, std::less<>> byName;
  std::map<std::type_index, std::string> names;
};
// Registrations run in static initialisers, whose order across source files is not fixed; building
// the table on first use makes it ready for whichever comes first.
RegistryData& Data() {
  static RegistryData data;
  return data;
}

}  // namespace

std::string FullTypeName(const std::type_info& type) {
  int status = 0;
  // The demangler allocates its result with malloc, so it must be released with free, not delete.
  // If it fails, the raw type name is returned.
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                             std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(type.name());
}

std::string ShortTypeName(const std::type_info& type) {
  std::string full = FullTypeName(type);
  // Template arguments may hold colons of their own; cut only before the outermost name.
  const std::size_t open = full.find('<');
  // "ui::List<app::Item>" becomes "List<app::Item>": the search runs backwards from the "<", so
  // the colons inside the argument are not seen.
  const std::size_t colon = full.rfind("::", open == std::string::npos ? std::string::npos : open);
  return colon == std::string::npos ? full : full.substr(colon + 2);
}

// The pointer leads into `fields` and holds only while that list is unchanged. If a name occurs
// twice, the first entry wins.
const FieldReader* ComponentType::FindField(std::string_view fieldName) const {
  for (const auto& [n, reader] : fields)
    if (n == fieldName) return &reader;
  return nullptr;
}

bool ComponentRegistry::Add(ComponentType type) {
  auto& d = Data();
  if (d.byName.count(type.name)) {
    Console::Error("component type \"" + type.name + "\" is registered twice; the first stays");
    return false;
  }
  // A C++ type registered under two names stays findable by both, but a lookup by type gives the
  // later one.
  d.names[type.type] = type.name;
  // The key needs its own copy, because `type` is moved from in the same call.
  std::string name = type.name;
  d.byName.emplace(std::move(name), std::move(type));
  return true;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
  auto& d = Data();
  auto it = d.byName.find(name);
  // Map entries do not move when others are added, so this pointer stays valid through later
  // registrations.
  return it == d.byName.end() ? nullptr : &it->second;
}

const ComponentType* ComponentRegistry::Find(std::type_index type) {
  auto& d = Data();
  auto it = d.names.find(type);
  return it == d.names.end() ? nullptr : Find(it->second);
}

std::vector<std::string> ComponentRegistry::Names() {
  std::vector<std::string> out;
  for (const auto& [name, type] : Data().byName) out.push_back(name);
  return out;
}

std::string Component::TypeName() const {
  // `typeid(*this)` gives the object's most derived type, so a component gets its own registered
  // name even when called through the base.
  if (const ComponentType* t = ComponentRegistry::Find(std::type_index(typeid(*this)))) return t->name;
  return ShortTypeName(typeid(*this));
}

// ---- LayoutContext --------------------------------------------------------------------------

SceneObject* LayoutContext::Resolve(std::string_view path) const {
  if (!root_) return nullptr;
  return root_->Find(path);
}

void LayoutContext::Defer(std::function<void()> resolve) {
  if (field_.empty()) {
    deferred_.push_back(std::move(resolve));
    return;
  }
  // Copies `field_` now, because SetField may have replaced it by the time the lookup runs.
  deferred_.push_back([resolve = std::move(resolve), where = field_] {
    try {
      resolve();
    } catch (const LayoutError& e) {
      throw LayoutError(where + ": " + e.what());
    }
  });
}

void LayoutContext::RunDeferred() {
  // The queue is moved out first, so a callback may call Defer without disturbing this loop; its
  // entry waits for the next RunDeferred. If a callback throws, the remaining ones are discarded.
  auto pending = std::move(deferred_);
  deferred_.clear();
  for (auto& resolve : pending) resolve();
}

// ---- Field value readers --------------------------------------------------------------------

namespace detail {

void ThrowFieldType(const nlohmann::json& v, const char* expected) {
  throw LayoutError(std::string("expected ") + expected + ", found " + v.type_name());
}

bool ReadBool(const nlohmann::json& v) {
  if (!v.is_boolean()) ThrowFieldType(v, "true or false");
  return v.get<bool>();
}

long long ReadInteger(const nlohmann::json& v, long long min, long long max) {
  long long value = 0;
  if (v.is_number_integer()) {
    // Checked while still unsigned, since a value above the long long range would turn negative in
    // the conversion below.
    if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(max))
      throw LayoutError("number " + v.dump() + " is too large");
    value = v.get<long long>();
  } else if (v.is_number_float()) {
    double d = v.get<double>();
    // 3.0 is accepted as 3, while 3.5 is refused rather than rounded.
    if (std::floor(d) != d) throw LayoutError("expected a whole number, found " + v.dump());
    if (d < static_cast<double>(min) || d > static_cast<double>(max))
      throw LayoutError("number " + v.dump() + " is out of range");
    value = static_cast<long long>(d);
  } else {
    ThrowFieldType(v, "a whole number");
  }
  if (value < min || value > max) throw LayoutError("number " + v.dump() + " is out of range");
  return value;
}

double ReadNumber(const nlohmann::json& v, double maxMagnitude) {
  if (!v.is_number()) ThrowFieldType(v, "a number");
  double d = v.get<double>();
  // Written as a negated comparison so that a NaN is refused too.
  if (!(std::fabs(d) <= maxMagnitude)) throw LayoutError("number " + v.dump() + " is out of range");
  return d;
}

std::string ReadString(const nlohmann::json& v) {
  if (!v.is_string()) ThrowFieldType(v, "a text");
  return v.get<std::string>();
}

std::vector<float> ReadFloats(const nlohmann::json& v, std::size_t minCount, std::size_t maxCount) {
  if (!v.is_array() || v.size() < minCount || v.size() > maxCount) {
    throw LayoutError("expected a list of " + std::to_string(minCount) +
                      (minCount == maxCount ? "" : " to " + std::to_string(maxCount)) + " numbers, found " +
                      (v.is_array() ? std::to_string(v.size()) + " items" : std::string(v.type_name())));
  }
  std::vector<float> out;
  for (const auto& item : v)
    out.push_back(static_cast<float>(ReadNumber(item, std::numeric_limits<float>::max())));
  return out;
}

Color ReadColor(const nlohmann::json& v) {
  if (v.is_array()) {
    auto f = ReadFloats(v, 3, 4);
    for (float channel : f)
      if (channel < 0 || channel > 1) throw LayoutError("colour channels are 0..1, found " + v.dump());
    return {f[0], f[1], f[2], f.size() > 3 ? f[3] : 1.0f};
  }
  std::string s = ReadString(v);
  if (s.size() == 7 || s.size() == 9) {
    if (s[0] == '#') {
      // Alpha starts at 255, so "#ff8000" is opaque: channels 255, 128, 0 and 255, or about 1,
      // 0.5, 0 and 1.
      unsigned channel[4] = {0, 0, 0, 255};
      bool ok = true;
      for (std::size_t i = 0; i * 2 + 1 < s.size() && ok; ++i) {
        char* end = nullptr;
        std::string pair = s.substr(1 + i * 2, 2);
        channel[i] = static_cast<unsigned>(std::strtoul(pair.c_str(), &end, 16));
        // strtoul alone would accept a pair such as "+f" or " f", so both characters must be hex
        // digits as well.
        ok = end && *end == '\0' && std::isxdigit(static_cast<unsigned char>(pair[0])) &&
             std::isxdigit(static_cast<unsigned char>(pair[1]));
      }
      if (ok)
        return {static_cast<float>(channel[0]) / 255.0f, static_cast<float>(channel[1]) / 255.0f,
                static_cast<float>(channel[2]) / 255.0f, static_cast<float>(channel[3]) / 255.0f};
    }
  }
  throw LayoutError("expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + s + "\"");
}

std::size_t ArraySize(const nlohmann::json& v) {
  if (!v.is_array()) ThrowFieldType(v, "a list");
  return v.size();
}

const nlohmann::json& ArrayItem(const nlohmann::json& v, std::size_t i) {
  // An index past the end raises the JSON library's own exception, not a LayoutError, so callers
  // keep `i` below ArraySize.
  return v.at(i);
}

}  // namespace detail
}  // namespace platform
