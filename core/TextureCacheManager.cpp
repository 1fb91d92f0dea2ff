/*
 * Keeps pictures as shared pointers in a hash map, so replacing an entry leaves earlier holders
 * with a valid picture.
 */
#include "core/TextureCacheManager.h"

#include <utility>

#include "platform/image/Image.h"

bool TextureCacheManager::TryGetTexture(const std::string& url,
                                        std::shared_ptr<const platform::Image>& out) const {
  const auto found = _cahcedTextures.find(url);
  // On a miss, out keeps its old value.
  if (found == _cahcedTextures.end()) return false;
  out = found->second;
  return true;
}

void TextureCacheManager::SaveTexture(const std::string& url,
                                      std::shared_ptr<const platform::Image> picture) {
  _cahcedTextures[url] = std::move(picture);
}
