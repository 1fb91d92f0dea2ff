/*
 * Streams a PNG to disk through libpng in bands of rows. The constructor opens the file and writes
 * the header, WriteRows appends bands until the height is reached, and Finish ends the PNG and
 * closes the file. The first failure puts a text in State::error, after which ok() is false and
 * WriteRows and Finish refuse to go on. The destructor frees libpng's state and removes a file
 * that was not finished.
 */
#include "platform/image/PngWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/image/Image.h"

namespace platform {

// libpng keeps a pointer to this struct for its error handler, so it must not move while png
// exists; PngWriter holds it through a unique_ptr.
struct PngWriter::State {
  std::filesystem::path file;
  int width = 0;
  int height = 0;
  // Rows accepted so far; WriteRows keeps it at or below height, and Finish requires it to equal
  // height.
  int written = 0;
  bool finished = false;
  std::FILE* out = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::jmp_buf jump;
  char message[256] = {};
  std::string error;
};

namespace {

using State = PngWriter::State;

// libpng's errors jump back to the call that made them.
[[noreturn]] void Fail(png_structp png, png_const_charp message) {
  auto* s = static_cast<State*>(png_get_error_ptr(png));
  // Copied into a fixed buffer, because the jump below would skip a string's destructor.
  std::snprintf(s->message, sizeof s->message, "%s", message ? message : "libpng error");
  std::longjmp(s->jump, 1);
}

// Warnings are dropped; without a handler libpng would print them to stderr.
void Warn(png_structp, png_const_charp) {}

// The error jump lands in these frames, which hold no object with a destructor to skip.
bool Start(State& s) {
  // A jump target is valid only while the function that set it is running, so Start, Rows and End
  // each set their own.
  if (setjmp(s.jump)) return false;
  png_init_io(s.png, s.out);
  png_set_IHDR(s.png, s.info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_set_sRGB(s.png, s.info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(s.png, s.info);
  return true;
}

// Expects rows packed at four bytes a pixel and as wide as the picture, which WriteRows checks
// first: at width 1000, row 2 starts at byte 8000.
bool Rows(State& s, const std::uint8_t* pixels, int rows) {
  if (setjmp(s.jump)) return false;
  const std::size_t stride = static_cast<std::size_t>(s.width) * 4;
  for (int r = 0; r < rows; ++r) png_write_row(s.png, pixels + static_cast<std::size_t>(r) * stride);
  return true;
}

bool End(State& s) {
  if (setjmp(s.jump)) return false;
  png_write_end(s.png, nullptr);
  return true;
}

}  // namespace

// Each failure leaves its text in error and returns, with the destructor clearing up what was
// opened by then. Just the sides are limited, not the pixel count, since the picture is never held
// whole. An existing file of that name is emptied by the open.
PngWriter::PngWriter(std::filesystem::path file, int width, int height) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.file = std::move(file);
  s.width = width;
  s.height = height;
  if (width <= 0 || height <= 0 || width > Image::kMaxSide || height > Image::kMaxSide) {
    s.error = "empty picture";
    return;
  }
  s.out = std::fopen(s.file.c_str(), "wb");
  if (!s.out) {
    s.error = "cannot write " + s.file.string();
    return;
  }
  s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s, Fail, Warn);
  if (s.png) s.info = png_create_info_struct(s.png);
  if (!s.png || !s.info) {
    s.error = "cannot start a PNG";
    return;
  }
  if (!Start(s)) s.error = "cannot write " + s.file.string() + ": " + s.message;
}

PngWriter::~PngWriter() {
  State& s = *state_;
  // info may be null if its creation failed, and then libpng must get no pointer to it.
  if (s.png) png_destroy_write_struct(&s.png, s.info ? &s.info : nullptr);
  // out is null when the open failed or Finish has taken the file over, so there is nothing left
  // to close or remove.
  if (!s.out) return;
  std::fclose(s.out);
  if (!s.finished) {
    std::error_code ec;
    std::filesystem::remove(s.file, ec);
  }
}

bool PngWriter::ok() const {
  return state_->error.empty();
}

const std::string& PngWriter::error() const {
  return state_->error;
}

// A band that does not fit spoils the whole writer, not just this call: with height 100 and 90
// rows written, a band of 20 sets error and Finish then fails too.
bool PngWriter::WriteRows(const Image& rows) {
  State& s = *state_;
  if (!ok()) return false;
  if (rows.width() != s.width || rows.height() > s.height - s.written) {
    s.error = "rows of " + std::to_string(rows.width()) + " pixels do not fit a " + std::to_string(s.width) +
              " x " + std::to_string(s.height) + " picture";
    return false;
  }
  if (!Rows(s, rows.pixels().data(), rows.height())) {
    s.error = "cannot write " + s.file.string() + ": " + s.message;
    return false;
  }
  s.written += rows.height();
  return true;
}

bool PngWriter::Finish() {
  State& s = *state_;
  if (!ok()) return false;
  if (s.written != s.height) {
    s.error = std::to_string(s.height - s.written) + " rows missing";
    return false;
  }
  if (!End(s)) {
    s.error = "cannot write " + s.file.string() + ": " + s.message;
    return false;
  }
  // Cleared before the close, so that the destructor does not close the file a second time.
  // Closing flushes buffered bytes, so a write error may show up only then.
  std::FILE* out = s.out;
  s.out = nullptr;
  if (std::ferror(out) || std::fclose(out) != 0) {
    s.error = "cannot write " + s.file.string();
    std::error_code ec;
    std::filesystem::remove(s.file, ec);
    return false;
  }
  s.finished = true;
  return true;
}

}  // namespace platform
