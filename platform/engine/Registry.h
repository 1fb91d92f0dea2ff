// Component types by name, with the fields a layout may set.
//
//   struct Spinner : platform::Component { float speed = 90; std::string label; ... };
//   REGISTER_COMPONENT(Spinner, speed, label)     // in the .cpp, at namespace scope
//
// Registered fields must be public. A field's C++ type decides how its layout value reads:
// numbers, texts, flags, enums (as numbers), colours ("#rrggbb", "#rrggbbaa" or [r, g, b, a]
// in 0..1), vectors ([x, y] or [x, y, z]), rotations (Euler degrees [x, y, z]), lists of these
// (JSON arrays), `Ref<SceneObject>` and `Ref<SomeComponent>` (a "/"-path from the layout's
// root, resolved once the whole layout is built) and `ResourceRef<T>` (a resource path).
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Preprocessor.h"
#include "platform/engine/Resources.h"

namespace platform {

class LayoutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a field reader needs while a layout is built.
class LayoutContext {
 public:
  LayoutContext(std::string layoutPath, SceneObject* root) : path_(std::move(layoutPath)), root_(root) {}
  const std::string& path() const { return path_; }
  SceneObject* root() const { return root_; }
  void SetRoot(SceneObject* root) { root_ = root; }
  // References resolve after the whole tree exists, so they may point forward. Their errors
  // name the field that was being read when they were deferred.
  void Defer(std::function<void()> resolve);
  void SetField(std::string where) { field_ = std::move(where); }
  SceneObject* Resolve(std::string_view path) const;
  void RunDeferred();

 private:
  std::string path_;
  SceneObject* root_;
  std::vector<std::function<void()>> deferred_;
  std::string field_;
};

using FieldReader = std::function<void(Component&, const nlohmann::json&, LayoutContext&)>;

struct ComponentType {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::vector<std::pair<std::string, FieldReader>> fields;  // in declaration order

  const FieldReader* FindField(std::string_view fieldName) const;
};

template <typename T>
struct FieldCodec;

// Values whose reading finishes in LayoutContext::RunDeferred.
template <typename T>
struct ResolvesLater : std::false_type {};
template <typename T>
struct ResolvesLater<Ref<T>> : std::true_type {};
template <typename T>
struct ResolvesLater<std::vector<T>> : ResolvesLater<T> {};

template <typename T>
class ComponentTypeBuilder {
 public:
  explicit ComponentTypeBuilder(ComponentType& type) : type_(type) {}
  template <typename F, typename C>
  void Field(const char* name, F C::*member) {
    static_assert(std::is_base_of_v<C, T>, "the field belongs to another class");
    type_.fields.emplace_back(name, [member](Component& c, const nlohmann::json& v, LayoutContext& ctx) {
      FieldCodec<F>::Read(v, static_cast<T&>(c).*member, ctx);
    });
  }
  // A settable value with behaviour: the layout value goes through the setter.
  template <typename V, typename C>
  void Property(const char* name, void (C::*setter)(V)) {
    static_assert(std::is_base_of_v<C, T>, "the setter belongs to another class");
    using Value = std::decay_t<V>;
    type_.fields.emplace_back(name, [setter](Component& c, const nlohmann::json& v, LayoutContext& ctx) {
      T& self = static_cast<T&>(c);
      if constexpr (ResolvesLater<Value>::value) {
        // The references fill the value once the tree is built; the setter runs after them.
        auto value = std::make_shared<Value>();
        FieldCodec<Value>::Read(v, *value, ctx);
        ctx.Defer([&self, setter, value] { (self.*setter)(std::move(*value)); });
      } else {
        Value value{};
        FieldCodec<Value>::Read(v, value, ctx);
        (self.*setter)(std::move(value));
      }
    });
  }

 private:
  ComponentType& type_;
};

class ComponentRegistry {
 public:
  template <typename T>
  static bool Register(const char* name, void (*describe)(ComponentTypeBuilder<T>&)) {
    static_assert(std::is_base_of_v<Component, T>);
    ComponentType type;
    type.name = name;
    type.type = typeid(T);
    type.create = [] { return std::unique_ptr<Component>(new T()); };
    ComponentTypeBuilder<T> builder(type);
    describe(builder);
    return Add(std::move(type));
  }
  static const ComponentType* Find(std::string_view name);
  static const ComponentType* Find(std::type_index type);
  static std::vector<std::string> Names();

 private:
  static bool Add(ComponentType type);
};

// ---- Field readers ---------------------------------------------------------------------------

namespace detail {
[[noreturn]] void ThrowFieldType(const nlohmann::json& v, const char* expected);
bool ReadBool(const nlohmann::json& v);
long long ReadInteger(const nlohmann::json& v, long long min, long long max);
// Beyond `maxMagnitude` is out of range (a float field cannot hold every JSON number).
double ReadNumber(const nlohmann::json& v, double maxMagnitude = std::numeric_limits<double>::max());
std::string ReadString(const nlohmann::json& v);
std::vector<float> ReadFloats(const nlohmann::json& v, std::size_t minCount, std::size_t maxCount);
Color ReadColor(const nlohmann::json& v);
std::size_t ArraySize(const nlohmann::json& v);
const nlohmann::json& ArrayItem(const nlohmann::json& v, std::size_t i);
}  // namespace detail

template <>
struct FieldCodec<bool> {
  static void Read(const nlohmann::json& v, bool& out, LayoutContext&) { out = detail::ReadBool(v); }
};

template <typename T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct FieldCodec<T> {
  static void Read(const nlohmann::json& v, T& out, LayoutContext&) {
    out = static_cast<T>(detail::ReadInteger(v, static_cast<long long>(std::numeric_limits<T>::min()),
                                             std::is_unsigned_v<T> && sizeof(T) >= sizeof(long long)
                                                 ? std::numeric_limits<long long>::max()
                                                 : static_cast<long long>(std::numeric_limits<T>::max())));
  }
};

template <typename T>
requires std::is_floating_point_v<T>
struct FieldCodec<T> {
  static void Read(const nlohmann::json& v, T& out, LayoutContext&) {
    out = static_cast<T>(detail::ReadNumber(v, static_cast<double>(std::numeric_limits<T>::max())));
  }
};

template <typename T>
requires std::is_enum_v<T>
struct FieldCodec<T> {
  static void Read(const nlohmann::json& v, T& out, LayoutContext& ctx) {
    std::underlying_type_t<T> raw{};
    FieldCodec<std::underlying_type_t<T>>::Read(v, raw, ctx);
    out = static_cast<T>(raw);
  }
};

template <>
struct FieldCodec<std::string> {
  static void Read(const nlohmann::json& v, std::string& out, LayoutContext&) { out = detail::ReadString(v); }
};

template <>
struct FieldCodec<Vector2> {
  static void Read(const nlohmann::json& v, Vector2& out, LayoutContext&) {
    auto f = detail::ReadFloats(v, 2, 2);
    out = {f[0], f[1]};
  }
};

template <>
struct FieldCodec<Vector3> {
  static void Read(const nlohmann::json& v, Vector3& out, LayoutContext&) {
    auto f = detail::ReadFloats(v, 2, 3);
    out = {f[0], f[1], f.size() > 2 ? f[2] : 0.0f};
  }
};

template <>
struct FieldCodec<Vector4> {
  static void Read(const nlohmann::json& v, Vector4& out, LayoutContext&) {
    auto f = detail::ReadFloats(v, 4, 4);
    out = {f[0], f[1], f[2], f[3]};
  }
};

template <>
struct FieldCodec<Quaternion> {
  static void Read(const nlohmann::json& v, Quaternion& out, LayoutContext&) {
    auto f = detail::ReadFloats(v, 3, 3);
    out = Quaternion::Euler({f[0], f[1], f[2]});
  }
};

template <>
struct FieldCodec<Color> {
  static void Read(const nlohmann::json& v, Color& out, LayoutContext&) { out = detail::ReadColor(v); }
};

template <typename T>
struct FieldCodec<std::vector<T>> {
  static void Read(const nlohmann::json& v, std::vector<T>& out, LayoutContext& ctx) {
    std::size_t n = detail::ArraySize(v);
    // References resolve later into the elements: size the list once so they stay put.
    out.assign(n, T{});
    for (std::size_t i = 0; i < n; ++i) {
      try {
        if constexpr (std::is_same_v<T, bool>)
          out[i] = detail::ReadBool(detail::ArrayItem(v, i));  // vector<bool> has no bool& to read into
        else
          FieldCodec<T>::Read(detail::ArrayItem(v, i), out[i], ctx);
      } catch (const LayoutError& e) {
        throw LayoutError("item " + std::to_string(i) + ": " + e.what());
      }
    }
  }
};

template <>
struct FieldCodec<Ref<SceneObject>> {
  static void Read(const nlohmann::json& v, Ref<SceneObject>& out, LayoutContext& ctx) {
    std::string path = detail::ReadString(v);
    ctx.Defer([&out, path, &ctx] {
      SceneObject* o = ctx.Resolve(path);
      if (!o) throw LayoutError("no object at \"" + path + "\"");
      out = Ref<SceneObject>(o);
    });
  }
};

template <typename T>
requires std::is_base_of_v<Component, T>
struct FieldCodec<Ref<T>> {
  static void Read(const nlohmann::json& v, Ref<T>& out, LayoutContext& ctx) {
    std::string path = detail::ReadString(v);
    ctx.Defer([&out, path, &ctx] {
      SceneObject* o = ctx.Resolve(path);
      if (!o) throw LayoutError("no object at \"" + path + "\"");
      T* c = o->GetComponent<T>();
      if (!c) throw LayoutError("the object at \"" + path + "\" has no component of the field's type");
      out = Ref<T>(c);
    });
  }
};

// A missing resource is logged and leaves the field empty; the layout still builds.
template <typename T>
struct FieldCodec<ResourceRef<T>> {
  static void Read(const nlohmann::json& v, ResourceRef<T>& out, LayoutContext&) {
    out = ResourceRef<T>(detail::ReadString(v));
  }
};

}  // namespace platform

#define PLATFORM_REGISTER_FIELD(field) builder.Field(#field, &Self::field);

#define REGISTER_COMPONENT_AS(Name, Type, ...)                        \
  static const bool PLATFORM_CONCAT(kolvisaRegistered_, __LINE__) =   \
      ::platform::ComponentRegistry::Register<Type>(                  \
          Name, [](::platform::ComponentTypeBuilder<Type>& builder) { \
            using Self [[maybe_unused]] = Type;                       \
            (void)builder;                                            \
            PLATFORM_FOR_EACH(PLATFORM_REGISTER_FIELD, __VA_ARGS__)   \
          })

// For types whose settable values need more than plain fields:
//   REGISTER_COMPONENT_CUSTOM(Label) { builder.Property("text", &Label::SetText); }
#define REGISTER_COMPONENT_CUSTOM(Type)                                                                   \
  static void PLATFORM_CONCAT(kolvisaDescribe_, __LINE__)(::platform::ComponentTypeBuilder<Type>&);       \
  static const bool PLATFORM_CONCAT(kolvisaRegistered_, __LINE__) =                                       \
      ::platform::ComponentRegistry::Register<Type>(#Type, &PLATFORM_CONCAT(kolvisaDescribe_, __LINE__)); \
  static void PLATFORM_CONCAT(kolvisaDescribe_, __LINE__)(::platform::ComponentTypeBuilder<Type> & builder)

#define REGISTER_COMPONENT(Type, ...) REGISTER_COMPONENT_AS(#Type, Type __VA_OPT__(, ) __VA_ARGS__)
