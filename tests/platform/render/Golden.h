// Golden pictures of the renderer tests: tests/fixtures/golden/NAME.png.
//
// KOLVISA_UPDATE_GOLDEN=1 writes the pictures the tests draw as the new goldens (look at each one
// before committing it). A mismatch writes the picture drawn into render-actual/ beside the test
// binary and names the file in the failure.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/image/Image.h"
#include "tests/support/TestEngine.h"

namespace render_tests {

// Encodes the picture a test drew once and uses those bytes for whichever outcome needs them: the
// new golden in update mode, or the copy kept for a person to look at when the comparison fails. A
// comparison decodes the stored picture, requires equal sizes, then counts the pixels that are too
// far off. Every problem ends as a failure of the running test, but only this helper returns
// early, so the caller still goes on to its own pixel checks.
inline std::filesystem::path GoldenFile(const std::string& name) {
  return testing_support::TestEngine::FixtureResources().parent_path() / "golden" / (name + ".png");
}

inline std::filesystem::path ActualFile(const std::string& name) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // The link's error picks the folder here, before the next call overwrites ec. An error in making
  // the folder is dropped; it shows up later, when WriteFile returns false.
  std::filesystem::path dir = (ec ? std::filesystem::current_path() : exe.parent_path()) / "render-actual";
  std::filesystem::create_directories(dir, ec);
  return dir / (name + ".png");
}

// A file that cannot be opened leaves the stream failed, so the write does nothing and the result
// is false.
inline bool WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Channels may differ by a little anywhere (rounding); a few pixels may differ by more
// (antialiased edges).
inline void ExpectGolden(const platform::Image& actual, const std::string& name) {
  // The largest of the four channel differences counts: 24 still passes, 25 makes the pixel odd.
  constexpr int kChannelTolerance = 24;
  constexpr double kOddPixelShare = 0.005;
  const auto png = actual.EncodePng();
  ASSERT_TRUE(png.has_value()) << name << ": the capture is empty";
  const std::filesystem::path golden = GoldenFile(name);
  if (const char* update = std::getenv("KOLVISA_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    ASSERT_TRUE(WriteFile(golden, *png)) << "cannot write " << golden;
    std::cout << "[golden] wrote " << golden << "\n";
    return;
  }
  std::ifstream in(golden, std::ios::binary);
  std::ostringstream bytes;
  // A missing file adds nothing to bytes, so the decoder gets an empty string and the test fails
  // through the same branch as for a damaged picture.
  bytes << in.rdbuf();
  std::string why;
  const auto expected = platform::Image::DecodePng(bytes.str(), &why);
  const std::filesystem::path actualFile = ActualFile(name);
  auto keep = [&] {
    return WriteFile(actualFile, *png) ? actualFile.string() : std::string("(not written)");
  };
  if (!expected) {
    ADD_FAILURE() << name << ": no readable golden at " << golden << " (" << why << "); drawn picture in "
                  << keep() << "; KOLVISA_UPDATE_GOLDEN=1 writes it";
    return;
  }
  // The loop below reads both pictures at the same x and y, so the sizes must agree first.
  if (expected->width() != actual.width() || expected->height() != actual.height()) {
    ADD_FAILURE() << name << ": golden is " << expected->width() << " x " << expected->height() << ", drawn "
                  << actual.width() << " x " << actual.height() << "; drawn picture in " << keep();
    return;
  }
  int odd = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < actual.height(); ++y)
    for (int x = 0; x < actual.width(); ++x) {
      const platform::Rgba a = actual.Pixel(x, y), e = expected->Pixel(x, y);
      const int diff =
          std::max({std::abs(a.r - e.r), std::abs(a.g - e.g), std::abs(a.b - e.b), std::abs(a.a - e.a)});
      if (diff > kChannelTolerance) {
        if (odd++ == 0) {
          firstX = x;
          firstY = y;
        }
      }
    }
  // Rounded down: 0.005 of 64 x 48 pixels is 15.36, so 15 odd pixels pass and 16 fail.
  const int allowed = static_cast<int>(kOddPixelShare * actual.width() * actual.height());
  if (odd > allowed)
    ADD_FAILURE() << name << ": " << odd << " pixels differ from " << golden << " (first at " << firstX
                  << ", " << firstY << "); drawn picture in " << keep();
}

}  // namespace render_tests
