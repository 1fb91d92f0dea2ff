// An RGBA picture, 8 bits a channel, rows top to bottom.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

class Image {
 public:
  // Larger pictures are refused: their buffers would not fit comfortably in memory.
  static constexpr int kMaxSide = 16384;
  static constexpr long long kMaxPixels = 64LL * 1024 * 1024;

  Image() = default;
  Image(int width, int height)
      : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height * 4) {}

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return pixels_.empty(); }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  std::vector<std::uint8_t>& pixels() { return pixels_; }

  // Outside the picture reads as transparent black and writes nothing.
  Rgba Pixel(int x, int y) const;
  void SetPixel(int x, int y, Rgba colour);

  // Bilinear resampling to the given size; an empty picture for a size that is not positive or too large.
  Image Scaled(int width, int height) const;

  // Decodes a PNG file's bytes; nothing for bytes that are not a readable PNG (`error` says why).
  static std::optional<Image> DecodePng(std::string_view bytes, std::string* error = nullptr);
  static std::optional<Image> DecodeJpeg(std::string_view bytes, std::string* error = nullptr);
  // PNG or JPEG, told apart by the file's signature.
  static std::optional<Image> Decode(std::string_view bytes, std::string* error = nullptr);
  // The file of a picture resource: "Pictures/Avatar" is resources/Pictures/Avatar.png, .jpg or
  // .jpeg, the first that exists.
  static std::optional<std::filesystem::path> ResourceFile(std::string_view resourcePath);

  // The bytes of a PNG file; nothing for an empty picture.
  std::optional<std::string> EncodePng(std::string* error = nullptr) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace platform
