#include "platform/image/Image.h"

#include <png.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/StaticReset.h"

namespace platform {

std::optional<Image> Image::DecodePng(std::string_view bytes, std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    if (error) *error = png.message;
    return std::nullopt;
  }
  png.format = PNG_FORMAT_RGBA;
  // Refuse sizes whose buffer would not fit comfortably in memory.
  if (png.width == 0 || png.height == 0 || png.width > 16384 || png.height > 16384) {
    if (error) *error = "picture size out of range";
    png_image_free(&png);
    return std::nullopt;
  }
  Image out(static_cast<int>(png.width), static_cast<int>(png.height));
  if (!png_image_finish_read(&png, nullptr, out.pixels_.data(), 0, nullptr)) {
    if (error) *error = png.message;
    png_image_free(&png);
    return std::nullopt;
  }
  return out;
}

namespace {
// Pictures in layouts: resources/<path>.png.
const bool kPictureLoader = [] {
  Resources::RegisterLoader<Image>([](std::string_view path) -> std::shared_ptr<const Image> {
    auto file = Resources::FilePath(path, ".png");
    std::ifstream in(file ? *file : std::filesystem::path(), std::ios::binary);
    if (!file || !in) {
      Console::Error("picture \"" + std::string(path) + "\" not found");
      return nullptr;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string why;
    auto image = Image::DecodePng(bytes.str(), &why);
    if (!image) {
      Console::Error("picture \"" + std::string(path) + "\" could not be read: " + why);
      return nullptr;
    }
    return std::make_shared<const Image>(std::move(*image));
  });
  return true;
}();
}  // namespace

}  // namespace platform
