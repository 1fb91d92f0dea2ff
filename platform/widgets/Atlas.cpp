/*
 * Loads sprite atlases from a JSON file with an optional PNG beside it and looks up their sprites
 * by name. Atlas::Load builds the path and asks Resources, which calls the loader registered here;
 * the loader reads the files and passes the text to Parse. Parse checks the sprites one by one
 * through ReadSprite and keeps those that read. Paths that failed are remembered until the static
 * reset, so that they are not tried again.
 */
#include "platform/widgets/Atlas.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/StaticReset.h"
#include "platform/image/Image.h"

namespace platform {
namespace {

using nlohmann::json;

// Reads exactly `count` whole numbers from 0 to 1000000. On failure `out` may be partly filled, so
// callers must not use it then.
bool ReadInts(const json& v, std::size_t count, int* out) {
  if (!v.is_array() || v.size() != count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (!v[i].is_number()) return false;
    double d = v[i].get<double>();
    // The range is tested first because converting a double too large for int is undefined. 8.0
    // passes, while 8.5 turns into 8, differs and is refused.
    if (d < 0 || d > 1e6 || d != static_cast<double>(static_cast<int>(d))) return false;
    out[i] = static_cast<int>(d);
  }
  return true;
}

// Why the entry is refused, or "" when it reads.
std::string ReadSprite(const json& v, AtlasSprite& s, const Image* picture) {
  if (!v.is_object()) return "must be an object with a \"rect\"";
  int r[4];
  // The presence check has to come first: operator[] on a const json object must not be given a
  // missing key.
  if (!v.contains("rect") || !ReadInts(v["rect"], 4, r))
    return "\"rect\" must be [x, y, width, height] in whole pixels";
  s.x = r[0];
  s.y = r[1];
  s.width = r[2];
  s.height = r[3];
  if (s.width == 0 || s.height == 0) return "has no area";
  // The sums cannot overflow an int, as ReadInts caps each number at 1000000. In a picture 64
  // wide, x 40 with width 24 just fits and width 25 is refused.
  if (picture && (s.x + s.width > picture->width() || s.y + s.height > picture->height()))
    return "lies outside the " + std::to_string(picture->width()) + " x " +
           std::to_string(picture->height()) + " picture";
  if (v.contains("border")) {
    int b[4];
    if (!ReadInts(v["border"], 4, b)) return "\"border\" must be [left, bottom, right, top] in whole pixels";
    // Opposite borders may meet but not overlap: on a sprite 40 wide, left 25 and right 15 pass,
    // left 25 and right 20 are refused.
    if (b[0] + b[2] > s.width || b[1] + b[3] > s.height) return "has borders wider than the sprite";
    s.borderLeft = b[0];
    s.borderBottom = b[1];
    s.borderRight = b[2];
    s.borderTop = b[3];
  }
  return {};
}

// Atlases that failed to load: asked again, they give null without another log line.
std::set<std::string, std::less<>>& Misses() {
  static std::set<std::string, std::less<>> misses;
  return misses;
}
const bool kReset = StaticReset::Register("Atlas misses", [] { Misses().clear(); });

// The constant exists for its initializer, which registers the loader during static
// initialization, before any call to Atlas::Load from main.
const bool kAtlasLoader = [] {
  Resources::RegisterLoader<Atlas>(
      [](std::string_view path) -> std::shared_ptr<const Atlas> {
        const std::string where = "atlas \"" + std::string(path) + "\"";
        auto file = Resources::FilePath(path, ".json");
        if (!file) {
          Console::Error(where + ": not a valid resource path");
          return nullptr;
        }
        std::ifstream in(*file, std::ios::binary);
        if (!in) {
          Console::Error(where + " not found (" + file->string() + ")");
          return nullptr;
        }
        std::ostringstream text;
        text << in.rdbuf();
        std::shared_ptr<const Image> picture;
        auto png = Resources::FilePath(path, ".png");
        std::error_code ec;
        // A missing picture is logged but does not fail the load. Parse then gets null and skips
        // the bounds check, so sprites of any position are accepted.
        if (png && std::filesystem::exists(*png, ec))
          picture = Resources::Load<Image>(path);
        else
          Console::Error(where + " has no picture (" + (png ? png->string() : std::string(path)) +
                         "); its sprites give sizes only");
        std::string error;
        // The atlas is named by the last part of its path: "atlases/ui/Common" becomes "Common".
        auto atlas = Atlas::Parse(std::filesystem::path(std::string(path)).filename().string(), text.str(),
                                  std::move(picture), &error);
        if (!atlas) Console::Error(where + ": " + error);
        return atlas;
      },
      // What the atlas keeps alive is its picture.
      [](const Atlas& atlas) { return atlas.picture() ? atlas.picture()->pixels().size() : std::size_t{0}; });
  return true;
}();

}  // namespace

Atlas::Atlas(std::string name, std::map<std::string, AtlasSprite, std::less<>> sprites,
             std::shared_ptr<const Image> picture)
    : name_(std::move(name)), sprites_(std::move(sprites)), picture_(std::move(picture)) {}

// The pointer belongs to the atlas and is valid only while the atlas lives. The map's transparent
// comparison finds a string_view without building a string.
const AtlasSprite* Atlas::Find(std::string_view sprite) const {
  auto it = sprites_.find(sprite);
  return it == sprites_.end() ? nullptr : &it->second;
}

// Names come in the map's sorted order, not in the order of the JSON file.
std::vector<std::string> Atlas::SpriteNames() const {
  std::vector<std::string> out;
  for (const auto& [name, sprite] : sprites_) out.push_back(name);
  return out;
}

std::shared_ptr<const Atlas> Atlas::Load(std::string_view name) {
  if (name.empty()) return nullptr;
  // "Common" and "atlases/Common" give the same path, so they share one resource and one entry
  // among the misses.
  std::string path = name.starts_with("atlases/") ? std::string(name) : "atlases/" + std::string(name);
  if (Misses().contains(path)) return nullptr;
  auto atlas = Resources::Load<Atlas>(path);
  if (!atlas) Misses().insert(path);
  return atlas;
}

std::shared_ptr<const Atlas> Atlas::Parse(std::string name, std::string_view text,
                                          std::shared_ptr<const Image> picture, std::string* error) {
  auto fail = [error](std::string why) -> std::shared_ptr<const Atlas> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  // The last argument turns parse exceptions off; bad text gives a discarded value instead, tested
  // next.
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) return fail("malformed JSON");
  // The order matters: root is not const, so root["sprites"] would add a null member if the key
  // were missing.
  if (!root.is_object() || !root.contains("sprites") || !root["sprites"].is_object())
    return fail("needs a \"sprites\" object of named rectangles");
  std::map<std::string, AtlasSprite, std::less<>> sprites;
  for (const auto& [key, value] : root["sprites"].items()) {
    AtlasSprite s;
    s.name = key;
    // A refused sprite may be half filled in; it is dropped with `s` and never reaches the map.
    std::string why = ReadSprite(value, s, picture.get());
    if (!why.empty()) {
      Console::Error("atlas \"" + name + "\": sprite \"" + key + "\" " + why + "; left out");
      continue;
    }
    sprites.emplace(key, std::move(s));
  }
  return std::make_shared<const Atlas>(std::move(name), std::move(sprites), std::move(picture));
}

}  // namespace platform
