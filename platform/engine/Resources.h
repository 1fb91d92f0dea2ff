// Resources by path under the resources folder: layouts ("MenusPrefab/LoginScreen" reads
// resources/MenusPrefab/LoginScreen.json), text resources ("AppVersion" reads
// resources/AppVersion.txt) and any asset type with a registered loader. Loaded assets are
// cached until UnloadUnused finds nothing else holding them; of the assets whose loader tells
// their size, those that nothing else holds are also kept only up to kUnusedBytesKept together,
// the least recently asked for dropped first as others load.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

namespace platform {

class SceneObject;
class Layout;

class Resources {
 public:
  // What sized assets that nothing outside the cache holds may weigh together.
  static constexpr std::size_t kUnusedBytesKept = std::size_t{4} << 20;

  // The folder: KOLVISA_RESOURCES_DIR, else "resources" beside the executable, else the
  // source tree's.
  static std::filesystem::path Root();
  static void SetRoot(std::filesystem::path root);

  // A missing or malformed layout is logged and gives null.
  static std::shared_ptr<const Layout> LoadLayout(std::string_view path);
  // Builds a copy of the layout under `parent` (or at the root); its name gets "(Clone)".
  // Awake runs for the whole tree once it is built. Null, with a log line, on any layout error.
  static SceneObject* Instantiate(std::string_view layoutPath, SceneObject* parent = nullptr);
  static SceneObject* Instantiate(const std::shared_ptr<const Layout>& layout, SceneObject* parent = nullptr);
  // Builds a scene file ({"roots": [...]}) with the names as written. False on any error, and
  // then nothing of it is left in the scene.
  static bool LoadScene(std::string_view path);

  static std::optional<std::string> LoadText(std::string_view name);

  template <typename T>
  static std::shared_ptr<const T> Load(std::string_view path) {
    return std::static_pointer_cast<const T>(LoadAny(typeid(T), path));
  }
  // `bytes`, when given, tells the memory a loaded asset keeps alive.
  template <typename T>
  static void RegisterLoader(std::function<std::shared_ptr<const T>(std::string_view path)> loader,
                             std::function<std::size_t(const T&)> bytes = {}) {
    AnyBytes anyBytes;
    if (bytes)
      anyBytes = [bytes = std::move(bytes)](const void* asset) {
        return bytes(*static_cast<const T*>(asset));
      };
    RegisterAnyLoader(
        typeid(T),
        [loader = std::move(loader)](std::string_view p) -> std::shared_ptr<const void> { return loader(p); },
        std::move(anyBytes));
  }

  // Full file path of a resource, or nothing for a path that would leave the folder.
  static std::optional<std::filesystem::path> FilePath(std::string_view path, std::string_view extension);
  static std::size_t CachedCount();
  static void UnloadUnused();
  static void ClearCache();

 private:
  using AnyLoader = std::function<std::shared_ptr<const void>(std::string_view)>;
  using AnyBytes = std::function<std::size_t(const void*)>;
  static std::shared_ptr<const void> LoadAny(std::type_index type, std::string_view path);
  static void RegisterAnyLoader(std::type_index type, AnyLoader loader, AnyBytes bytes);
};

// A layout field that names a resource; loads it on first use.
template <typename T>
class ResourceRef {
 public:
  ResourceRef() = default;
  explicit ResourceRef(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }
  bool empty() const { return path_.empty(); }
  std::shared_ptr<const T> Get() const {
    if (!value_ && !path_.empty()) value_ = Resources::Load<T>(path_);
    return value_;
  }

 private:
  std::string path_;
  mutable std::shared_ptr<const T> value_;
};

}  // namespace platform
