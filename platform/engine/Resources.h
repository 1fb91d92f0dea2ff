// Resources by path under the resources folder: layouts ("MenusPrefab/LoginScreen" reads
// resources/MenusPrefab/LoginScreen.json), text resources ("AppVersion" reads
// resources/AppVersion.txt) and any asset type with a registered loader. Loaded assets are
// cached until UnloadUnused finds nothing else holding them.
#pragma once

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
  template <typename T>
  static void RegisterLoader(std::function<std::shared_ptr<const T>(std::string_view path)> loader) {
    RegisterAnyLoader(typeid(T),
                      [loader = std::move(loader)](std::string_view p) -> std::shared_ptr<const void> {
                        return loader(p);
                      });
  }

  // Full file path of a resource, or nothing for a path that would leave the folder.
  static std::optional<std::filesystem::path> FilePath(std::string_view path, std::string_view extension);
  static std::size_t CachedCount();
  static void UnloadUnused();
  static void ClearCache();

 private:
  using AnyLoader = std::function<std::shared_ptr<const void>(std::string_view)>;
  static std::shared_ptr<const void> LoadAny(std::type_index type, std::string_view path);
  static void RegisterAnyLoader(std::type_index type, AnyLoader loader);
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
