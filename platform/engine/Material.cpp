/*
 * Stores a material's colours and numbers by property name, its picture and its render queue, and
 * builds materials from JSON. Load reads a resource file and caches the result by path; FromLayout
 * passes a text value to Load and turns an object into a new, uncached material. Both rely on
 * Describe to apply the keys, and it throws LayoutError on a fault: Load logs that and gives null,
 * FromLayout lets it through.
 */
#include "platform/engine/Material.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/StaticReset.h"
#include "platform/image/Image.h"

namespace platform {
namespace {

using nlohmann::json;

// The map owns its materials, so one stays loaded even when no renderer uses it. std::less<>
// allows lookup by string_view without building a string.
struct MaterialData {
  std::map<std::string, std::shared_ptr<Material>, std::less<>> shared;
  std::set<std::string, std::less<>> missingPictures;
};
MaterialData& Data() {
  static MaterialData data;
  return data;
}
// Materials already handed out survive the reset through their shared_ptr, but the next Load of
// their path builds a new instance.
const bool kReset = StaticReset::Register("Materials", [] { Data() = {}; });

std::string LastSegment(std::string_view path) {
  std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Puts the key's name in front of a reader's LayoutError. The key must exist: at() throws json's
// own exception, which is not caught here.
template <typename F>
auto Key(const json& desc, const char* key, F read) {
  try {
    return read(desc.at(key));
  } catch (const LayoutError& e) {
    throw LayoutError(std::string("\"") + key + "\": " + e.what());
  }
}

void Describe(Material& m, const json& desc) {
  static const std::set<std::string, std::less<>> kKeys = {
      "name", "color", "tintColor", "texture", "renderQueue", "transparent", "colors", "floats"};
  // Unknown keys are refused before anything is set, so a misspelt key is reported instead of
  // ignored.
  for (const auto& [key, value] : desc.items())
    if (!kKeys.count(key)) throw LayoutError("a material has no key \"" + key + "\"");
  if (desc.contains("name")) m.SetName(Key(desc, "name", detail::ReadString));
  if (desc.contains("transparent")) m.SetTransparent(Key(desc, "transparent", detail::ReadBool));
  if (desc.contains("color")) m.SetColor(Key(desc, "color", detail::ReadColor));
  if (desc.contains("tintColor")) m.SetTintColor(Key(desc, "tintColor", detail::ReadColor));
  if (desc.contains("renderQueue"))
    m.SetRenderQueue(static_cast<int>(Key(desc, "renderQueue", [](const json& v) {
      return detail::ReadInteger(v, Material::kDefaultQueue, Material::kMaxQueue);
    })));
  // Applied after "color" and "tintColor", so a "_Color" or "_TintColor" given here wins.
  if (desc.contains("colors")) {
    const json& colors = desc["colors"];
    if (!colors.is_object()) throw LayoutError("\"colors\": expected an object of colours by property name");
    for (const auto& [property, value] : colors.items())
      m.SetColor(property, Key(colors, property.c_str(), detail::ReadColor));
  }
  if (desc.contains("floats")) {
    const json& floats = desc["floats"];
    if (!floats.is_object()) throw LayoutError("\"floats\": expected an object of numbers by property name");
    for (const auto& [property, value] : floats.items())
      m.SetFloat(property, static_cast<float>(Key(floats, property.c_str(), [](const json& v) {
                   return detail::ReadNumber(v, std::numeric_limits<float>::max());
                 })));
  }
  // Last: the picture's console line then follows any fault above.
  if (desc.contains("texture")) m.SetMainTexture(Key(desc, "texture", detail::ReadString));
}

}  // namespace

Color Material::GetColor(std::string_view property) const {
  auto it = colors_.find(property);
  return it == colors_.end() ? Color::White() : it->second;
}

void Material::SetColor(std::string_view property, Color c) {
  auto it = colors_.find(property);
  if (it == colors_.end())
    colors_.emplace(std::string(property), c);
  else
    it->second = c;
}

float Material::GetFloat(std::string_view property) const {
  auto it = floats_.find(property);
  return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetFloat(std::string_view property, float value) {
  auto it = floats_.find(property);
  if (it == floats_.end())
    floats_.emplace(std::string(property), value);
  else
    it->second = value;
}

// "_MainTex" goes by the picture's name, so a picture that was not found still counts.
bool Material::HasProperty(std::string_view property) const {
  return colors_.count(property) || floats_.count(property) ||
         (property == "_MainTex" && !textureName_.empty());
}

void Material::SetMainTexture(std::string_view resourcePath) {
  texturePath_ = std::string(resourcePath);
  textureName_ = LastSegment(resourcePath);
  // Dropped before the checks, so a missing picture or an empty path does not leave the old one in
  // place.
  texture_.reset();
  if (resourcePath.empty()) return;
  // Checked here so a missing picture is reported once, not at every card dealt.
  if (!Image::ResourceFile(resourcePath)) {
    // insert reports true just the first time a path is added, so several materials sharing a
    // missing picture give one warning.
    if (Data().missingPictures.insert(texturePath_).second)
      Console::Warning("material \"" + name_ + "\": picture \"" + texturePath_ + "\" not found; drawn blank");
    return;
  }
  texture_ = Resources::Load<Image>(resourcePath);
}

void Material::SetMainTexture(std::shared_ptr<const Image> image, std::string name) {
  texture_ = std::move(image);
  textureName_ = std::move(name);
  texturePath_.clear();
}

void Material::ClearMainTexture() {
  texture_.reset();
  textureName_.clear();
  texturePath_.clear();
}

// Worked out at each read, so a later SetTransparent(true) moves a material without a queue of its
// own from 2000 to 3000.
int Material::renderQueue() const {
  if (renderQueue_ != kDefaultQueue) return renderQueue_;
  return transparent_ ? kTransparentQueue : kOpaqueQueue;
}

void Material::SetRenderQueue(int queue) {
  // 6000 becomes 5000; -7 becomes -1, which means the kind's default again.
  int clamped = std::clamp(queue, kDefaultQueue, kMaxQueue);
  if (clamped != queue)
    Console::Warning("material \"" + name_ + "\": render queue " + std::to_string(queue) +
                     " is outside -1.." + std::to_string(kMaxQueue) + "; " + std::to_string(clamped) +
                     " is used");
  renderQueue_ = clamped;
}

std::shared_ptr<Material> Material::Load(std::string_view path) {
  auto& shared = Data().shared;
  if (auto it = shared.find(path); it != shared.end()) return it->second;
  const std::string where = "material \"" + std::string(path) + "\"";
  auto file = Resources::FilePath(path, ".material.json");
  std::ifstream in(file ? *file : std::filesystem::path());
  if (!file || !in) {
    Console::Error(where + " not found");
    return nullptr;
  }
  // With exceptions off, a syntax error gives a discarded value, tested next.
  json desc = json::parse(in, nullptr, false);
  if (desc.is_discarded() || !desc.is_object()) {
    Console::Error(where + ": expected a JSON object of material keys");
    return nullptr;
  }
  auto m = std::make_shared<Material>(LastSegment(path));
  try {
    Describe(*m, desc);
  } catch (const LayoutError& e) {
    Console::Error(where + ": " + e.what());
    return nullptr;
  }
  // Stored only once Describe has finished, so a half-filled material is never shared. Failures
  // are not cached: the next call reads the file and logs again.
  shared.emplace(std::string(path), m);
  return m;
}

std::shared_ptr<Material> Material::FromLayout(const json& value) {
  if (value.is_string()) return Load(value.get<std::string>());
  if (!value.is_object()) detail::ThrowFieldType(value, "a material path or an object of material keys");
  auto m = std::make_shared<Material>("Material");
  Describe(*m, value);
  return m;
}

}  // namespace platform
