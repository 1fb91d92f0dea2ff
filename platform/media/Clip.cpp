/*
 * Loads sound and video clips from their JSON metadata. Static initialisation registers LoadClip
 * with Resources for both clip types, which need just a name and a length.
 */
#include "platform/media/Clip.h"

#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"

namespace platform {
namespace {

// Logs the problem and returns null for a missing file or a length that is absent, not a number or
// negative.
template <typename Clip>
std::shared_ptr<const Clip> LoadClip(std::string_view path) {
  auto file = Resources::FilePath(path, ".clip.json");
  std::ifstream in(file ? *file : std::filesystem::path());
  if (!file || !in) {
    Console::Error("clip \"" + std::string(path) + "\" not found");
    return nullptr;
  }
  // The false turns parse exceptions off; broken JSON gives a discarded value, tested next.
  auto meta = nlohmann::json::parse(in, nullptr, false);
  if (meta.is_discarded() || !meta.is_object() || !meta.contains("length") || !meta["length"].is_number() ||
      meta["length"].get<double>() < 0) {
    Console::Error("clip \"" + std::string(path) + "\": the metadata needs a \"length\" in seconds");
    return nullptr;
  }
  auto clip = std::make_shared<Clip>();
  std::string p(path);
  // "Audio/Click" gives "Click". Without a slash, npos + 1 wraps to 0 and the whole path is the
  // name.
  clip->name = p.substr(p.find_last_of('/') + 1);
  clip->length = meta["length"].get<double>();
  return clip;
}

const bool kClipLoaders = [] {
  Resources::RegisterLoader<AudioClip>(&LoadClip<AudioClip>);
  Resources::RegisterLoader<VideoClip>(&LoadClip<VideoClip>);
  return true;
}();

}  // namespace
}  // namespace platform
