// The device gallery: its read permission, picking a picture, and loading a picked picture at a
// bounded size.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/image/Image.h"

namespace platform {

enum class GalleryPermission { Denied, Granted, ShouldAsk };

class GalleryPicker {
 public:
  using PermissionAnswered = std::function<void(GalleryPermission)>;
  // The picked file's path; empty when the player cancelled.
  using Picked = std::function<void(const std::string& path)>;

  virtual ~GalleryPicker() = default;
  virtual GalleryPermission ReadPermission() = 0;
  // Callbacks run on the main thread, never inside the call: the picker's activity answers on the
  // UI thread and hands the result to the game's main loop, as engine plugins do.
  virtual void RequestReadPermission(PermissionAnswered answered) = 0;
  // `mimeType` as "image/*", "image/png" or "image/jpeg"; `title` heads the picker.
  virtual void PickImage(std::string mimeType, std::string title, Picked picked) = 0;
  // A picked picture scaled down, keeping its aspect ratio, so that neither side exceeds
  // `maxSide` (smaller pictures keep their size); nothing, with a console line, when it cannot be
  // read or is no picture of the gallery.
  virtual std::optional<Image> LoadImage(std::string path, int maxSide) = 0;

  // The gallery is the GalleryFolder setting's folder (only its own files, none of its
  // subfolders), the picked picture its first by name; GalleryPermission gives the permission
  // and GalleryPermissionAnswer what a request answers.
  static std::shared_ptr<GalleryPicker> MakeLocal();
};

}  // namespace platform
