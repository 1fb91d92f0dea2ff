// The popup and promotion pictures' disk cache: one file per address in the data directory,
// holding the bytes as downloaded. A request is handed back at once and loads on the long-lived
// app-events object, so it outlives the screen that asked. Only http(s) addresses are fetched;
// a file that does not decode is deleted and nothing calls back.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Routine.h"
#include "platform/net/Http.h"

namespace platform {
class Image;
}

// One load through the cache.
class CachedPictureRequest {
 public:
  CachedPictureRequest(std::string url, bool isCacheLoad, platform::HttpRequest request);

  // The address asked for.
  std::string url;
  // True when it reads the cache file rather than the network.
  bool isCacheLoad = false;

  // True once the load ended in any way.
  bool done() const { return finished_; }
  // The picture of a successful load; null otherwise.
  std::shared_ptr<const platform::Image> image() const { return picture_; }
  // Empty unless the load failed.
  const std::string& error() const { return error_; }
  // The bytes read or downloaded.
  const std::string& bytes() const { return request_.body(); }

 private:
  friend class ImageLoaderUtils;
  platform::HttpRequest request_;
  std::shared_ptr<const platform::Image> picture_;
  std::string error_;
  bool finished_ = false;
};

class ImageLoaderUtils {
 public:
  // The request handed back at once; `callback` only on success, with the finished request
  // (its image() holds the picture).
  static std::shared_ptr<CachedPictureRequest> getCachedWWW(
      std::string url, std::function<void(const CachedPictureRequest&)> callback);
  // The cache file of the address: the data directory and the SHA-256 hex of the address.
  static std::string CachePath(std::string_view url);

 private:
  static platform::Routine Load(std::shared_ptr<CachedPictureRequest> request, std::string path,
                                std::function<void(const CachedPictureRequest&)> callback);
};
