// The member photos' memory cache: one picture per address for the run, nothing on disk.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "core/SingletonBase.h"

namespace platform {
class Image;
}

class TextureCacheManager : public SingletonBase<TextureCacheManager> {
 public:
  static constexpr bool kCreatedOnFirstUse = true;

  // True, with the picture, when the address has one.
  bool TryGetTexture(const std::string& url, std::shared_ptr<const platform::Image>& out) const;
  // Adds the entry, or replaces the picture of the address.
  void SaveTexture(const std::string& url, std::shared_ptr<const platform::Image> picture);

 private:
  std::unordered_map<std::string, std::shared_ptr<const platform::Image>> _cahcedTextures;
};
