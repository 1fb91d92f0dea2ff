// Materials: the colours, picture and render queue a renderer draws with.
//
// A material is shared by every renderer given it (a resource loaded by path is one instance for
// all its users); Renderer::material() makes the renderer's own copy, as game engines do.
// Named properties follow the shader convention: "_Color" is the main colour, "_TintColor" the
// tint of particle and additive shaders, "_MainTex" the main picture.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/Math.h"

namespace platform {

class Image;

class Material {
 public:
  static constexpr int kOpaqueQueue = 2000;
  static constexpr int kTransparentQueue = 3000;
  static constexpr int kMaxQueue = 5000;
  // As a render queue: the default of the material's kind.
  static constexpr int kDefaultQueue = -1;

  Material() = default;
  explicit Material(std::string name, bool transparent = false)
      : name_(std::move(name)), transparent_(transparent) {}

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // Transparent materials draw after opaque ones: it decides the default render queue.
  bool transparent() const { return transparent_; }
  void SetTransparent(bool transparent) { transparent_ = transparent; }

  Color color() const { return GetColor("_Color"); }
  void SetColor(Color c) { SetColor("_Color", c); }
  Color tintColor() const { return GetColor("_TintColor"); }
  void SetTintColor(Color c) { SetColor("_TintColor", c); }

  // An unset colour reads white, an unset number 0.
  Color GetColor(std::string_view property) const;
  void SetColor(std::string_view property, Color c);
  float GetFloat(std::string_view property) const;
  void SetFloat(std::string_view property, float value);
  bool HasProperty(std::string_view property) const;

  // The main picture's name is the last part of its resource path ("Cards/2H" is "2H").
  const std::string& mainTextureName() const { return textureName_; }
  const std::string& mainTexturePath() const { return texturePath_; }
  std::shared_ptr<const Image> mainTexture() const { return texture_; }
  // Loads the picture at a resource path. A missing picture is logged; the material keeps the
  // name without pixels, so what the game reads from it does not depend on the art being there.
  void SetMainTexture(std::string_view resourcePath);
  void SetMainTexture(std::shared_ptr<const Image> image, std::string name);
  void ClearMainTexture();

  // The queue set, or the default of the kind (2000 opaque, 3000 transparent).
  int renderQueue() const;
  bool hasCustomRenderQueue() const { return renderQueue_ != kDefaultQueue; }
  // kDefaultQueue goes back to the kind's default; values beyond -1..5000 are clamped and logged.
  void SetRenderQueue(int queue);

  // A material resource: "Materials/CardBack" reads resources/Materials/CardBack.material.json
  // (the keys of an inline layout material). Every caller gets the same instance. Missing or
  // malformed files are logged and give null.
  static std::shared_ptr<Material> Load(std::string_view path);
  // A layout value: a resource path (text) or an inline material (object) with the keys "name",
  // "color", "tintColor", "texture", "renderQueue", "transparent", "colors" and "floats".
  // Throws LayoutError for a malformed value; a missing resource is logged and gives null.
  static std::shared_ptr<Material> FromLayout(const nlohmann::json& value);

 private:
  std::string name_;
  bool transparent_ = false;
  int renderQueue_ = kDefaultQueue;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, float, std::less<>> floats_;
  std::string texturePath_;
  std::string textureName_;
  std::shared_ptr<const Image> texture_;
};

}  // namespace platform
