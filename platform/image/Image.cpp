/*
 * Turns PNG and JPEG bytes into RGBA pixel buffers, writes such buffers out as PNG, and edits and
 * resamples them. Decode picks a format by the leading bytes and hands over to DecodeJpeg or
 * DecodePng, and both test the size named in the picture's header with SizeAllowed before a pixel
 * buffer is allocated. Failures come back as an empty optional, with the reason in the caller's
 * string if one was passed. During static initialisation a loader is registered with Resources,
 * which finds the file by ResourceFile and runs it through Decode.
 */
#include "platform/image/Image.h"

// jpeglib.h needs FILE declared before it.
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/StaticReset.h"

namespace platform {

namespace {

// The sides are tested first, so the product is at most 16384 * 16384 and cannot overflow. A
// picture of 16384 x 4096 is exactly 64 * 1024 * 1024 pixels and passes; one more row fails.
bool SizeAllowed(unsigned long long width, unsigned long long height) {
  return width > 0 && height > 0 && width <= Image::kMaxSide && height <= Image::kMaxSide &&
         width * height <= static_cast<unsigned long long>(Image::kMaxPixels);
}

// libjpeg's default error handler ends the process; this one jumps back to the decoder instead.
struct JpegError {
  // Must stay the first member: libjpeg knows only this part, and JpegFail casts its address back
  // to the whole JpegError.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Formats the text while libjpeg still holds the error's details, then makes the setjmp in
// ReadJpeg return 1. It must not return, because libjpeg does not expect to go on after
// error_exit.
[[noreturn]] void JpegFail(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  info->err->format_message(info, error->message);
  std::longjmp(error->jump, 1);
}

// A warning (level -1) means damaged data, such as a file cut short; such a picture is refused too.
void JpegMessage(j_common_ptr info, int level) {
  // Levels of 0 and above are trace messages and are dropped.
  if (level < 0) JpegFail(info);
}

// The error jump lands in this frame, which holds no object with a destructor to skip.
bool ReadJpeg(jpeg_decompress_struct& info, JpegError& error, std::string_view bytes,
              std::vector<std::uint8_t>& rgb, int& width, int& height, std::string& why) {
  // The first pass returns 0 and goes on; a libjpeg error from the calls below comes back here
  // with 1. The text waits in the caller's JpegError, so it outlives the jump.
  if (setjmp(error.jump)) {
    why = error.message;
    return false;
  }
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&info, TRUE);
  // Only the header has been read here, so an oversized picture is refused before libjpeg or the
  // resize below reserves memory for it.
  if (!SizeAllowed(info.image_width, info.image_height)) {
    why = "picture size out of range";
    return false;
  }
  // Has to be set between reading the header and starting. It makes libjpeg deliver three bytes a
  // pixel, which the buffer size and row offsets rely on.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  width = static_cast<int>(info.output_width);
  height = static_cast<int>(info.output_height);
  rgb.resize(static_cast<std::size_t>(width) * height * 3);
  // jpeg_read_scanlines advances output_scanline, which both ends the loop and places the next
  // row: at width 100, row 2 starts at byte 600.
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rgb.data() + static_cast<std::size_t>(info.output_scanline) * width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  return true;
}

}  // namespace

// Rows are packed without padding, four bytes a pixel: in a picture 10 wide, pixel (3, 2) starts
// at byte (2 * 10 + 3) * 4 = 92.
Rgba Image::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Overwrites all four channels, alpha included, without blending.
void Image::SetPixel(int x, int y, Rgba colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  p[0] = colour.r;
  p[1] = colour.g;
  p[2] = colour.b;
  p[3] = colour.a;
}

// Each output pixel mixes the four source pixels around its mapped position, first along x, then
// along y, each channel by itself. Strong shrinking skips source pixels: from 8 wide to 2, output
// 0 maps to 1.5 and mixes pixels 1 and 2, leaving out 0 and 3.
Image Image::Scaled(int width, int height) const {
  // The signs are tested before SizeAllowed, whose parameters are unsigned.
  if (empty() || width <= 0 || height <= 0 || !SizeAllowed(width, height)) return {};
  Image out(width, height);
  // Pixel centres map onto pixel centres, so scaling by a whole factor keeps the picture centred.
  double sx = static_cast<double>(width_) / width;
  double sy = static_cast<double>(height_) / height;
  for (int y = 0; y < height; ++y) {
    // Going from 2 rows to 4, sy is 0.5 and rows 0 to 3 map to -0.25, 0.25, 0.75 and 1.25; the
    // clamp pulls the outer two to 0 and 1, so the edges repeat instead of reading outside.
    double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, height_ - 1.0);
    int y0 = static_cast<int>(fy);
    // On the last row y1 equals y0, which keeps the read inside the buffer.
    int y1 = std::min(y0 + 1, height_ - 1);
    double ty = fy - y0;
    for (int x = 0; x < width; ++x) {
      double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, width_ - 1.0);
      int x0 = static_cast<int>(fx);
      int x1 = std::min(x0 + 1, width_ - 1);
      double tx = fx - x0;
      const std::uint8_t* p00 = &pixels_[(static_cast<std::size_t>(y0) * width_ + x0) * 4];
      const std::uint8_t* p10 = &pixels_[(static_cast<std::size_t>(y0) * width_ + x1) * 4];
      const std::uint8_t* p01 = &pixels_[(static_cast<std::size_t>(y1) * width_ + x0) * 4];
      const std::uint8_t* p11 = &pixels_[(static_cast<std::size_t>(y1) * width_ + x1) * 4];
      std::uint8_t* q = &out.pixels_[(static_cast<std::size_t>(y) * width + x) * 4];
      for (int c = 0; c < 4; ++c) {
        double top = p00[c] + (p10[c] - p00[c]) * tx;
        double bottom = p01[c] + (p11[c] - p01[c]) * tx;
        // Both weights lie in 0..1, so the mix stays within 0..255 and fits a byte after rounding.
        q[c] = static_cast<std::uint8_t>(std::lround(top + (bottom - top) * ty));
      }
    }
  }
  return out;
}

// Has ReadJpeg fill a packed RGB buffer, then widens it to RGBA. The libjpeg object is created and
// destroyed here, around the call that may jump, so one cleanup serves success and failure.
std::optional<Image> Image::DecodeJpeg(std::string_view bytes, std::string* error) {
  jpeg_decompress_struct info;
  JpegError failure;
  std::memset(&info, 0, sizeof info);
  std::memset(&failure, 0, sizeof failure);
  // jpeg_std_error fills in the default handlers, so the two replacements must come after it, and
  // err must be set before jpeg_create_decompress.
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = JpegFail;
  failure.manager.emit_message = JpegMessage;
  jpeg_create_decompress(&info);
  std::vector<std::uint8_t> rgb;
  int width = 0;
  int height = 0;
  std::string why;
  bool ok = !bytes.empty() && ReadJpeg(info, failure, bytes, rgb, width, height, why);
  if (bytes.empty()) why = "no bytes";
  jpeg_destroy_decompress(&info);
  if (!ok) {
    if (error) *error = why;
    return std::nullopt;
  }
  Image out(width, height);
  // Pixel 5 moves from bytes 15..17 to bytes 20..22, with byte 23 as opaque alpha.
  for (std::size_t i = 0, n = static_cast<std::size_t>(width) * height; i < n; ++i) {
    out.pixels_[i * 4] = rgb[i * 3];
    out.pixels_[i * 4 + 1] = rgb[i * 3 + 1];
    out.pixels_[i * 4 + 2] = rgb[i * 3 + 2];
    out.pixels_[i * 4 + 3] = 255;
  }
  return out;
}

// The contents decide, not a file extension, so a JPEG stored under a .png name still decodes.
// Input shorter than a signature falls through to the error.
std::optional<Image> Image::Decode(std::string_view bytes, std::string* error) {
  if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF) {
    return DecodeJpeg(bytes, error);
  }
  if (bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8))
    return DecodePng(bytes, error);
  if (error) *error = "neither a PNG nor a JPEG";
  return std::nullopt;
}

// Runs the encoder twice: with no buffer to learn the size needed, then into a string of that
// size.
std::optional<std::string> Image::EncodePng(std::string* error) const {
  if (empty()) {
    if (error) *error = "empty picture";
    return std::nullopt;
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width_);
  png.height = static_cast<png_uint_32>(height_);
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // The 0 before the pixels keeps 8-bit data as it is; the 0 after them is the row stride, meaning
  // rows without padding.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels_.data(), 0, nullptr)) {
    if (error) *error = png.message;
    return std::nullopt;
  }
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels_.data(), 0, nullptr)) {
    if (error) *error = png.message;
    return std::nullopt;
  }
  // The second call sets size to the bytes really written, so the string is trimmed to them.
  out.resize(size);
  return out;
}

std::optional<Image> Image::DecodePng(std::string_view bytes, std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    if (error) *error = png.message;
    return std::nullopt;
  }
  // Asks libpng to convert whatever the file holds to RGBA, matching Image's four bytes a pixel;
  // it has to be set before png_image_finish_read.
  png.format = PNG_FORMAT_RGBA;
  if (!SizeAllowed(png.width, png.height)) {
    if (error) *error = "picture size out of range";
    // png_image_begin_read_from_memory leaves libpng holding memory, which must be given back when
    // the read stops early.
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

// The order of the list matters: with both Avatar.png and Avatar.jpg present, the PNG wins. The
// error_code overload reports a failed lookup as no file instead of throwing.
std::optional<std::filesystem::path> Image::ResourceFile(std::string_view resourcePath) {
  for (std::string_view extension : {".png", ".jpg", ".jpeg"}) {
    auto file = Resources::FilePath(resourcePath, extension);
    std::error_code ec;
    if (file && std::filesystem::is_regular_file(*file, ec)) return file;
  }
  return std::nullopt;
}

namespace {
// The lambda runs for its side effect and the constant only gives it a place to run. The second
// function registered gives a picture's size in bytes: 100 x 50 pixels count as 20000.
const bool kPictureLoader = [] {
  Resources::RegisterLoader<Image>(
      [](std::string_view path) -> std::shared_ptr<const Image> {
        auto file = Image::ResourceFile(path);
        std::ifstream in(file ? *file : std::filesystem::path(), std::ios::binary);
        if (!file || !in) {
          Console::Error("picture \"" + std::string(path) + "\" not found");
          return nullptr;
        }
        std::ostringstream bytes;
        bytes << in.rdbuf();
        std::string why;
        auto image = Image::Decode(bytes.str(), &why);
        if (!image) {
          Console::Error("picture \"" + std::string(path) + "\" could not be read: " + why);
          return nullptr;
        }
        // Moves the pixel buffer into the shared object instead of copying it.
        return std::make_shared<const Image>(std::move(*image));
      },
      [](const Image& image) { return image.pixels().size(); });
  return true;
}();
}  // namespace

}  // namespace platform
