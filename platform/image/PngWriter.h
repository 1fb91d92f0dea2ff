// Writes an RGBA PNG file a band of rows at a time, so a large picture need never be whole in
// memory.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace platform {

class Image;

class PngWriter {
 public:
  // Creates `file` for a picture of `width` x `height`; ok() tells whether that worked.
  PngWriter(std::filesystem::path file, int width, int height);
  // A file left unfinished is removed.
  ~PngWriter();
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  bool ok() const;
  // Why the file cannot be written; empty while it can.
  const std::string& error() const;
  // The next rows, top to bottom, as wide as the picture. False once anything has failed.
  bool WriteRows(const Image& rows);
  // Ends the file; false when it is not whole (rows missing, a failed write).
  bool Finish();

  struct State;  // the file and libpng's state

 private:
  std::unique_ptr<State> state_;
};

}  // namespace platform
