/*
 * Finds files under a root folder, loads them into a typed cache and builds object trees from JSON
 * layouts. Load requests end in LoadAny, which looks in the cache, runs the type's loader without
 * the lock, stores the result and trims what nothing else holds. Instantiate and LoadScene pass a
 * layout to Construct, where a Builder creates objects recursively and pulls in templates through
 * the same cache. Errors in a layout travel up as LayoutError, gaining context on the way, until
 * Construct logs them and discards the build. The cache, root and loaders share one mutex, which
 * is not recursive, so code holding it must not call back into Resources.
 */
#include "platform/engine/Resources.h"

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Layout.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/World.h"

#ifndef KOLVISA_DEFAULT_RESOURCES
// Used when the build defines no path of its own; being relative, it is resolved against the
// working directory.
#define KOLVISA_DEFAULT_RESOURCES "resources"
#endif

namespace platform {
namespace {

using nlohmann::json;

// The outermost node has depth 0 and the test is depth > 64, so 65 levels pass. Counting starts
// again at 0 inside each template.
constexpr int kMaxNodeDepth = 64;
// The outermost layout counts as 0 and the test is templates >= 16, so sixteen templates may nest
// and the seventeenth throws.
constexpr int kMaxTemplateDepth = 16;

// The type-erased functions for one asset type. Both work on a pointer to the type the loader is
// registered under, so the pair must be stored and replaced together.
struct Loader {
  std::function<std::shared_ptr<const void>(std::string_view)> load;
  std::function<std::size_t(const void*)> bytes;  // empty: the asset's size is not told
};

struct CacheEntry {
  std::shared_ptr<const void> value;
  // Zero means the size is not known, and TrimUnused then leaves the entry alone.
  std::size_t bytes = 0;
  std::uint64_t lastUse = 0;
};

// State behind the static functions; hold mutex for any access to the other members.
struct ResourceData {
  std::mutex mutex;
  std::optional<std::filesystem::path> root;
  std::map<std::type_index, Loader> loaders;
  // Keyed by type and path, so one path loaded as two types gives two entries.
  std::map<std::pair<std::type_index, std::string>, CacheEntry> cache;
  // A counter used as a clock: each hit or store takes the next number as its lastUse, so a
  // smaller number means longer unused.
  std::uint64_t uses = 0;
};
// Built on the first call, so loaders can be registered from static initialisers in other files
// whatever order those run in.
ResourceData& Data() {
  static ResourceData data;
  return data;
}

// Drops the least recently used sized assets that only the cache holds until those left weigh at
// most kUnusedBytesKept. Dropping one can free another (an atlas holds its picture), so the
// holders are counted afresh each time. The dropped assets go to `dropped`, to be destroyed
// outside the lock.
void TrimUnused(ResourceData& d, std::vector<std::shared_ptr<const void>>& dropped) {
  // Each pass sums the unused sizes and drops at most one entry. With a limit of 4 MiB and three
  // unused 2 MiB assets last used at 5, 7 and 9, the first pass finds 6 MiB and drops 5; the
  // second finds 4 MiB, which is not over the limit, and returns.
  for (;;) {
    std::size_t unused = 0;
    auto oldest = d.cache.end();
    for (auto it = d.cache.begin(); it != d.cache.end(); ++it) {
      const CacheEntry& e = it->second;
      // A count of 1 is the cache's own pointer, so nothing outside holds the asset.
      if (e.bytes == 0 || e.value.use_count() != 1) continue;
      unused += e.bytes;
      if (oldest == d.cache.end() || e.lastUse < oldest->second.lastUse) oldest = it;
    }
    if (unused <= Resources::kUnusedBytesKept || oldest == d.cache.end()) return;
    dropped.push_back(std::move(oldest->second.value));
    d.cache.erase(oldest);
  }
}

std::filesystem::path DefaultRoot() {
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("KOLVISA_RESOURCES_DIR"); env && *env) return env;
  // The error_code overloads report failure without throwing, so an unreadable link or missing
  // folder just moves on to the next choice.
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    auto beside = exe.parent_path() / "resources";
    if (std::filesystem::is_directory(beside, ec)) return beside;
  }
  return KOLVISA_DEFAULT_RESOURCES;
}

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  // Only the input stream is tested: an empty file sets failbit on out, yet still gives an empty
  // string and not nullopt.
  if (in.bad()) return std::nullopt;
  return out.str();
}

std::shared_ptr<const Layout> ParseLayout(std::string_view path) {
  auto file = Resources::FilePath(path, ".json");
  if (!file) {
    Console::Error("layout \"" + std::string(path) + "\": not a valid resource path");
    return nullptr;
  }
  auto text = ReadFile(*file);
  if (!text) {
    Console::Error("layout \"" + std::string(path) + "\" not found (" + file->string() + ")");
    return nullptr;
  }
  json root = json::parse(*text, nullptr, false);
  if (root.is_discarded()) {
    // Parse again with exceptions for the position of the fault.
    std::string why = "malformed JSON";
    try {
      json again = json::parse(*text);
      (void)again;
    } catch (const json::parse_error& e) {
      why = e.what();
    }
    Console::Error("layout \"" + std::string(path) + "\": " + why);
    return nullptr;
  }
  if (!root.is_object()) {
    Console::Error("layout \"" + std::string(path) + "\": the top level must be an object");
    return nullptr;
  }
  return std::make_shared<const Layout>(std::string(path), std::move(root));
}

// Unknown keys only cause a warning. A key newly read by BuildNode must be added here too, or it
// will work and still be reported as ignored.
const std::vector<std::string_view> kNodeKeys = {
    "name",  "tag",        "layer",    "active", "position",           "rotation",
    "scale", "components", "children", "layout", "survivesSceneChange"};

// Reads one key and puts its name in front of any LayoutError. The key must be present: at()
// throws a json exception otherwise, which this does not catch, so callers test contains() first.
template <typename F>
auto Field(const json& node, const char* key, F read) {
  try {
    return read(node.at(key));
  } catch (const LayoutError& e) {
    throw LayoutError(std::string("\"") + key + "\": " + e.what());
  }
}

class Builder {
 public:
  // `within`: the layouts whose templates are being built around this one, outermost first.
  explicit Builder(std::string path, std::vector<std::string> within = {})
      : path_(std::move(path)), chain_(std::move(within)) {
    // The builder's own path is part of the chain, so a layout that names itself as a template is
    // caught at once.
    chain_.push_back(path_);
  }

  // Builds one node and, recursively, its children. A node with "layout" starts from the
  // template's finished tree, and its other keys then go on top: name, tag, layer and transform
  // replace the template's values, while components and children are added to those already there.
  SceneObject* BuildNode(const json& node, SceneObject* parent, LayoutContext& ctx, int depth,
                         int templates) {
    if (!node.is_object()) throw LayoutError("an object entry must be a JSON object");
    if (depth > kMaxNodeDepth)
      throw LayoutError("objects nested deeper than " + std::to_string(kMaxNodeDepth));
    for (const auto& [key, value] : node.items())
      if (std::find(kNodeKeys.begin(), kNodeKeys.end(), key) == kNodeKeys.end())
        Console::Warning("layout \"" + path_ + "\": unknown key \"" + key + "\" ignored");

    SceneObject* o = nullptr;
    if (node.contains("layout")) {
      o = BuildTemplate(Field(node, "layout", detail::ReadString), parent, templates);
    } else {
      std::string name =
          node.contains("name") ? Field(node, "name", detail::ReadString) : std::string("Object");
      o = &SceneObject::Create(std::move(name), parent);
      // Recorded before anything else can throw, so Discard can find it. Template objects are
      // recorded by BuildTemplate instead.
      created_.push_back(o);
    }
    // The first node built with a context becomes its root; children find it set and leave it.
    if (!ctx.root()) ctx.SetRoot(o);
    if (node.contains("name")) o->SetName(Field(node, "name", detail::ReadString));
    if (node.contains("tag")) o->SetTag(Field(node, "tag", detail::ReadString));
    if (node.contains("layer")) o->SetLayer(Field(node, "layer", ReadLayer));
    if (node.contains("survivesSceneChange"))
      o->SetSurvivesSceneChange(Field(node, "survivesSceneChange", detail::ReadBool));
    ApplyTransform(node, *o, ctx);
    if (node.contains("active")) o->SetActive(Field(node, "active", detail::ReadBool));

    if (node.contains("components")) {
      const json& comps = node["components"];
      if (!comps.is_array()) throw LayoutError(o->Path() + ": \"components\" must be a list");
      for (const json& c : comps) AddComponent(c, *o, ctx);
    }
    if (node.contains("children")) {
      const json& kids = node["children"];
      if (!kids.is_array()) throw LayoutError(o->Path() + ": \"children\" must be a list");
      for (const json& k : kids) BuildNode(k, o, ctx, depth + 1, templates);
    }
    return o;
  }

  // Destroys what was built after an error; nothing of it was awoken, so nothing is notified.
  void Discard() {
    // Parents are recorded before their children, so an object whose parent is already marked for
    // destruction is passed over.
    for (SceneObject* o : created_)
      if (!o->parent() || !o->parent()->IsMarkedForDestroy()) Scene::Destroy(o);
    created_.clear();
  }
  const std::vector<SceneObject*>& created() const { return created_; }

 private:
  // Takes a layer name or a number from 0 to Layers::Count - 1; a negative result from NameToLayer
  // means the name is unknown.
  static int ReadLayer(const json& v) {
    if (v.is_string()) {
      int layer = Layers::NameToLayer(v.get<std::string>());
      if (layer < 0) throw LayoutError("unknown layer \"" + v.get<std::string>() + "\"");
      return layer;
    }
    return static_cast<int>(detail::ReadInteger(v, 0, Layers::Count - 1));
  }

  static void ApplyTransform(const json& node, SceneObject& o, LayoutContext& ctx) {
    // The type of the default value picks the codec. Reading starts from that default, not from
    // the object's current transform, and an absent key leaves the current value, such as a
    // template's, untouched.
    auto read = [&]<typename V>(const char* key, V value) {
      return Field(node, key, [&](const json& v) {
        FieldCodec<V>::Read(v, value, ctx);
        return value;
      });
    };
    try {
      if (node.contains("position")) o.transform().SetLocalPosition(read("position", Vector3{}));
      if (node.contains("rotation")) o.transform().SetLocalRotation(read("rotation", Quaternion{}));
      if (node.contains("scale")) o.transform().SetLocalScale(read("scale", Vector3{}));
    } catch (const LayoutError& e) {
      throw LayoutError(o.Path() + ": " + e.what());
    }
  }

  SceneObject* BuildTemplate(const std::string& path, SceneObject* parent, int templates) {
    // With A using B and B using A, the chain is A, B when A comes up again, and the message reads
    // "A -> B -> A".
    if (std::find(chain_.begin(), chain_.end(), path) != chain_.end()) {
      std::string cycle;
      for (const auto& p : chain_) cycle += p + " -> ";
      throw LayoutError("templates nested in a cycle: " + cycle + path);
    }
    if (templates >= kMaxTemplateDepth)
      throw LayoutError("templates nested deeper than " + std::to_string(kMaxTemplateDepth) + " at \"" +
                        path + "\"");
    // The shared pointer keeps the JSON alive while its nodes are read, even if the cache lets go
    // of it meanwhile.
    auto layout = Resources::LoadLayout(path);
    if (!layout) throw LayoutError("template \"" + path + "\" could not be loaded");
    // References inside a template are relative to the template's own root.
    LayoutContext inner(path, nullptr);
    Builder nested(path, chain_);
    try {
      SceneObject* o = nested.BuildNode(layout->root(), parent, inner, 0, templates + 1);
      // nested ends with this call, so its objects are handed to this builder, whose Discard must
      // cover them if a later node fails.
      created_.insert(created_.end(), nested.created().begin(), nested.created().end());
      // Runs before the outer node applies its own name, components and children, so the
      // template's deferred work sees the template as written.
      inner.RunDeferred();
      return o;
    } catch (const LayoutError& e) {
      created_.insert(created_.end(), nested.created().begin(), nested.created().end());
      throw LayoutError("in template \"" + path + "\": " + e.what());
    }
  }

  // Attaches the component first and then fills its fields. An unknown type fails the whole build,
  // while an unknown field is only warned about.
  void AddComponent(const json& entry, SceneObject& o, LayoutContext& ctx) {
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
      throw LayoutError(o.Path() + ": a component entry needs a \"type\" text");
    const std::string typeName = entry["type"].get<std::string>();
    const ComponentType* type = ComponentRegistry::Find(typeName);
    if (!type) throw LayoutError(o.Path() + ": unknown component type \"" + typeName + "\"");
    Component& c = o.AddComponent(type->create());
    // nlohmann::json keeps object keys sorted by default, so fields are set in alphabetical order,
    // not in the order of the file. A property setter must not rely on another field having been
    // set before it.
    for (const auto& [key, value] : entry.items()) {
      if (key == "type") continue;
      if (key == "enabled") {
        c.SetEnabled(Field(entry, "enabled", detail::ReadBool));
        continue;
      }
      const FieldReader* reader = type->FindField(key);
      if (!reader) {
        Console::Warning("layout \"" + path_ + "\": " + typeName + " has no field \"" + key + "\"; ignored");
        continue;
      }
      const std::string where = o.Path() + ": " + typeName + "." + key;
      ctx.SetField(where);
      try {
        (*reader)(c, value, ctx);
      } catch (const LayoutError& e) {
        throw LayoutError(where + ": " + e.what());
      }
      ctx.SetField({});
    }
  }

  std::string path_;
  std::vector<std::string> chain_;
  std::vector<SceneObject*> created_;
};

// Builds under one open construction, so Awake waits for the whole tree.
template <typename Build>
bool Construct(const std::string& path, Build build) {
  World& world = Engine::Current().world();
  world.BeginConstruction();
  Builder builder(path);
  bool ok = true;
  try {
    build(builder);
  } catch (const LayoutError& e) {
    Console::Error("layout \"" + path + "\": " + e.what());
    ok = false;
  } catch (const std::exception& e) {
    Console::Error("layout \"" + path + "\" failed: " + e.what());
    ok = false;
  }
  // Discarding comes before EndConstruction, while Awake is still held back, so a failed tree is
  // marked for destruction before the construction closes.
  if (!ok) builder.Discard();
  world.EndConstruction();
  return ok;
}

}  // namespace

std::filesystem::path Resources::Root() {
  auto& d = Data();
  std::lock_guard lock(d.mutex);
  // Worked out once, on first need; a SetRoot made earlier means the default is never looked up.
  if (!d.root) d.root = DefaultRoot();
  return *d.root;
}

void Resources::SetRoot(std::filesystem::path root) {
  auto& d = Data();
  std::lock_guard lock(d.mutex);
  d.root = std::move(root);
  // Cache keys do not include the root, so old entries would answer for files of the new folder.
  d.cache.clear();
}

std::optional<std::filesystem::path> Resources::FilePath(std::string_view path, std::string_view extension) {
  // An absolute path would replace the root when joined with /, and a NUL would cut the name short
  // in the system call.
  if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos) return std::nullopt;
  std::filesystem::path rel(path);
  // Compares whole path components, so "a/../b" is refused but "a..b" is allowed.
  for (const auto& part : rel)
    if (part == "..") return std::nullopt;
  // The extension is appended as text, which keeps dots in the name: "v1.2" with ".txt" gives
  // "v1.2.txt".
  return Root() / (std::string(path) + std::string(extension));
}

std::shared_ptr<const Layout> Resources::LoadLayout(std::string_view path) {
  return Load<Layout>(path);
}

SceneObject* Resources::Instantiate(std::string_view layoutPath, SceneObject* parent) {
  return Instantiate(LoadLayout(layoutPath), parent);
}

SceneObject* Resources::Instantiate(const std::shared_ptr<const Layout>& layout, SceneObject* parent) {
  KOLVISA_MAIN_THREAD_ONLY("Resources::Instantiate");
  if (!layout) return nullptr;
  SceneObject* root = nullptr;
  bool ok = Construct(layout->path(), [&](Builder& b) {
    LayoutContext ctx(layout->path(), nullptr);
    root = b.BuildNode(layout->root(), parent, ctx, 0, 0);
    // Follows BuildNode, so the suffix lands on the final name: "Door" becomes "Door(Clone)".
    root->SetName(root->name() + "(Clone)");
    ctx.RunDeferred();
  });
  // root may already be set when deferred work fails, and then points to a discarded object, so ok
  // decides.
  return ok ? root : nullptr;
}

bool Resources::LoadScene(std::string_view path) {
  auto layout = LoadLayout(path);
  if (!layout) return false;
  return Construct(layout->path(), [&](Builder& b) {
    // A missing list becomes a null value, which fails the array test below with the same message.
    const json& roots = layout->root().contains("roots") ? layout->root()["roots"] : json();
    if (!roots.is_array()) throw LayoutError("a scene needs a \"roots\" list");
    for (const json& node : roots) {
      // Each root has its own context, so its references start from that root. The builder is
      // shared, so an error in a later root discards the earlier ones too.
      LayoutContext ctx(layout->path(), nullptr);
      b.BuildNode(node, nullptr, ctx, 0, 0);
      ctx.RunDeferred();
    }
  });
}

// Not cached: each call reads the file again and returns its content unchanged, including a final
// line break.
std::optional<std::string> Resources::LoadText(std::string_view name) {
  auto file = FilePath(name, ".txt");
  if (!file) {
    Console::Error("text resource \"" + std::string(name) + "\": not a valid resource path");
    return std::nullopt;
  }
  auto text = ReadFile(*file);
  if (!text) Console::Warning("text resource \"" + std::string(name) + "\" not found");
  return text;
}

void Resources::RegisterAnyLoader(std::type_index type, AnyLoader loader, AnyBytes bytes) {
  auto& d = Data();
  std::lock_guard lock(d.mutex);
  // A second registration for a type replaces the first; assets already cached stay.
  d.loaders[type] = {std::move(loader), std::move(bytes)};
}

std::shared_ptr<const void> Resources::LoadAny(std::type_index type, std::string_view path) {
  auto& d = Data();
  Loader loader;
  {
    // Held only to look up and to copy the loader. ParseLayout takes this mutex again through
    // FilePath and Root, so loading under it would deadlock.
    std::lock_guard lock(d.mutex);
    auto it = d.cache.find({type, std::string(path)});
    if (it != d.cache.end()) {
      it->second.lastUse = ++d.uses;
      return it->second.value;
    }
    // Layouts need no registration. They get no size function, so their bytes stay 0 and trimming
    // passes over them.
    if (type == std::type_index(typeid(Layout))) {
      loader.load = [](std::string_view p) -> std::shared_ptr<const void> { return ParseLayout(p); };
    } else {
      auto l = d.loaders.find(type);
      if (l == d.loaders.end()) {
        Console::Error("no loader for resource \"" + std::string(path) + "\"");
        return nullptr;
      }
      loader = l->second;
    }
  }
  // Loaded outside the lock: a loader may load other resources.
  auto value = loader.load(path);
  // Failures are not cached, so the next request tries again.
  if (!value) return value;
  const std::size_t bytes = loader.bytes ? loader.bytes(value.get()) : 0;
  // Declared before the lock, so it is destroyed after the lock is released, and asset destructors
  // run without the mutex.
  std::vector<std::shared_ptr<const void>> dropped;
  std::lock_guard lock(d.mutex);
  d.cache[{type, std::string(path)}] = {value, bytes, ++d.uses};
  // The local value still holds the new asset, so its count is above 1 and it cannot be trimmed
  // here.
  TrimUnused(d, dropped);
  return value;
}

std::size_t Resources::CachedCount() {
  auto& d = Data();
  std::lock_guard lock(d.mutex);
  return d.cache.size();
}

void Resources::UnloadUnused() {
  auto& d = Data();
  std::lock_guard lock(d.mutex);
  // Ignores size and age, unlike TrimUnused. It is one pass in key order, so an asset held by
  // another cached one goes along only if its holder was erased before it; a further call can take
  // more.
  std::erase_if(d.cache, [](const auto& entry) { return entry.second.value.use_count() == 1; });
}

void Resources::ClearCache() {
  auto& d = Data();
  std::lock_guard lock(d.mutex);
  // Assets in use live on with their holders, but the next load of the same path makes a separate
  // object.
  d.cache.clear();
}

}  // namespace platform
