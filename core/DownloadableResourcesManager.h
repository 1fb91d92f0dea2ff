// The picture cache of league artwork, table themes and dialog backgrounds: pictures kept in
// memory for the run and as PNG files in the "textures" folder of the data directory. A fresh
// download goes to disk only; the next request reads that file and keeps the copy in memory.
// Entries never expire; a file that no longer decodes is deleted and fetched again.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/SingletonBase.h"
#include "platform/engine/Routine.h"

namespace platform {
class Image;
}

class DownloadableResourcesManager : public SingletonBase<DownloadableResourcesManager> {
 public:
  static constexpr bool kCreatedOnFirstUse = true;

  using PictureCallback = std::function<void(bool success, std::shared_ptr<const platform::Image>)>;

  // Calls back once: at once from memory or disk, else when the download ends. An empty address
  // is (false, none) at once.
  void LoadOrDownloadTexture2D(const std::string& url, PictureCallback callback);
  // Puts the picture on disk unless memory or disk already holds it.
  platform::Routine PreDownload(std::string url);
  // Memory, then the disk file (kept in memory once read); null when neither has it.
  std::shared_ptr<const platform::Image> GetLocalTexture(const std::string& url);
  // Downloads and writes the file; only http(s) addresses are fetched. `callback` may be empty.
  platform::Routine DownloadTexture(std::string url, PictureCallback callback);
  // The SHA-256 of the whole address in lower-case hex: always one safe file name.
  static std::string GetFileName(std::string_view url);
  // Writes the PNG file of the address, making the folder when missing.
  void Save(const std::string& url, const platform::Image& picture);
  // The disk file of the address.
  static std::string LocalPath(std::string_view url);

 private:
  std::unordered_map<std::string, std::shared_ptr<const platform::Image>> _localTextures;
};
