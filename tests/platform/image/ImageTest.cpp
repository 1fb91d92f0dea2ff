/*
 * Checks decoding PNG and JPEG, encoding PNG, pixel access and scaling. Small fixture pictures
 * give the known pixels, and their bytes are also cut short or given false sizes in the header to
 * make input that must be refused. Refused decoding and encoding give an empty optional with a
 * reason in the string passed along, while scaling reports a bad size by returning an empty
 * picture.
 */
#include "platform/image/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/TestEngine.h"

namespace {

using platform::Image;
using platform::Rgba;

// Opened as binary so line-ending bytes inside the picture stay as they are. A file that cannot be
// opened gives an empty string, which then shows up as a failed decode.
std::string ReadFixture(const char* name) {
  std::ifstream in(testing_support::TestEngine::FixtureResources() / "Pictures" / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Colours may differ by the tolerance, but alpha must match exactly, since JPEG carries none and
// nothing can blur it.
void ExpectNear(Rgba actual, Rgba expected, int tolerance) {
  EXPECT_NEAR(actual.r, expected.r, tolerance);
  EXPECT_NEAR(actual.g, expected.g, tolerance);
  EXPECT_NEAR(actual.b, expected.b, tolerance);
  EXPECT_EQ(actual.a, expected.a);
}

TEST(ImageDecode, PngFixtureGivesItsPixels) {
  auto image = Image::DecodePng(ReadFixture("Checker.png"));
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width(), 2);
  ASSERT_EQ(image->height(), 2);
  // Four different pixels fix the order: x runs to the right and y runs down. The last one also
  // checks that partial alpha is kept.
  EXPECT_EQ(image->Pixel(0, 0), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(image->Pixel(1, 0), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(image->Pixel(0, 1), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(image->Pixel(1, 1), (Rgba{255, 255, 255, 128}));
}

TEST(ImageDecode, JpegFixtureGivesItsQuadrantColours) {
  std::string why;
  auto image = Image::DecodeJpeg(ReadFixture("Quadrants.jpg"), &why);
  ASSERT_TRUE(image) << why;
  ASSERT_EQ(image->width(), 16);
  ASSERT_EQ(image->height(), 16);
  // Lossy coding blurs the edges between quadrants, so only their middles are exact enough.
  ExpectNear(image->Pixel(3, 3), {255, 0, 0, 255}, 6);
  ExpectNear(image->Pixel(12, 3), {0, 255, 0, 255}, 6);
  ExpectNear(image->Pixel(3, 12), {0, 0, 255, 255}, 6);
  ExpectNear(image->Pixel(12, 12), {255, 255, 255, 255}, 6);
}

TEST(ImageDecode, SignatureChoosesTheDecoder) {
  auto jpeg = Image::Decode(ReadFixture("Quadrants.jpg"));
  auto png = Image::Decode(ReadFixture("Checker.png"));
  ASSERT_TRUE(jpeg);
  ASSERT_TRUE(png);
  EXPECT_EQ(jpeg->width(), 16);
  EXPECT_EQ(png->width(), 2);
  std::string why;
  EXPECT_FALSE(Image::Decode("GIF89a......", &why));
  EXPECT_EQ(why, "neither a PNG nor a JPEG");
}

TEST(ImageDecode, BrokenInputIsRefusedWithAReason) {
  const std::string jpeg = ReadFixture("Quadrants.jpg");
  const std::string png = ReadFixture("Checker.png");
  struct Case {
    const char* name;
    std::string bytes;
    bool as_jpeg;
  };
  // The JPEG cut by only 40 bytes still has its header and most of its data. It must be refused
  // and not returned with part of the picture made up.
  const Case cases[] = {
      {"empty jpeg", "", true},
      {"empty png", "", false},
      {"jpeg cut in half", jpeg.substr(0, jpeg.size() / 2), true},
      {"jpeg header only", jpeg.substr(0, 20), true},
      {"jpeg missing its last bytes", jpeg.substr(0, jpeg.size() - 40), true},
      {"png cut short", png.substr(0, png.size() - 20), false},
      {"png bytes as jpeg", png, true},
      {"jpeg bytes as png", jpeg, false},
      {"random text", "not a picture at all", true},
  };
  for (const auto& c : cases) {
    // Declared inside the loop, so a reason left by an earlier case cannot satisfy the check.
    std::string why;
    auto image = c.as_jpeg ? Image::DecodeJpeg(c.bytes, &why) : Image::DecodePng(c.bytes, &why);
    EXPECT_FALSE(image) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
  }
}

// Rewrites the size fields of a header, leaving the data as it was.
std::string WithJpegSize(std::string jpeg, int width, int height) {
  // Looks for FF followed by C0, C1 or C2, the start of a frame header. After the marker come two
  // length bytes and one for precision, so height is at i + 5 and width at i + 7, high byte first:
  // 60000 is stored as EA 60. The loop bound keeps the last write, at i + 8, inside the string.
  for (std::size_t i = 0; i + 9 < jpeg.size(); ++i) {
    auto marker = static_cast<unsigned char>(jpeg[i + 1]);
    if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC1 || marker == 0xC2)) {
      jpeg[i + 5] = static_cast<char>(height >> 8);
      jpeg[i + 6] = static_cast<char>(height & 0xFF);
      jpeg[i + 7] = static_cast<char>(width >> 8);
      jpeg[i + 8] = static_cast<char>(width & 0xFF);
      return jpeg;
    }
  }
  // Marks the test as failed but lets it go on with the bytes unchanged.
  ADD_FAILURE() << "no frame header";
  return jpeg;
}

// The CRC that PNG uses, worked out bit by bit without a table; speed does not matter for 17
// bytes.
std::uint32_t Crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in only in the first case, without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// Rewrites the IHDR size fields and its checksum, so only the size is wrong.
std::string WithPngSize(std::string png, std::uint32_t width, std::uint32_t height) {
  auto put = [&](std::size_t at, std::uint32_t v) {
    // Writes the highest byte first, as PNG stores numbers: 16000 becomes 00 00 3E 80.
    for (int k = 0; k < 4; ++k) png[at + k] = static_cast<char>(v >> (24 - 8 * k));
  };
  put(16, width);
  put(20, height);
  // The checksum covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and is
  // stored right after them at 29. It must come after both sizes are written, or it would belong
  // to the old header.
  put(29, Crc32(std::string_view(png).substr(12, 17)));
  return png;
}

TEST(ImageDecode, HugeDeclaredSizesAreRefusedBeforeDecoding) {
  std::string why;
  EXPECT_FALSE(Image::DecodeJpeg(WithJpegSize(ReadFixture("Quadrants.jpg"), 60000, 60000), &why));
  EXPECT_EQ(why, "picture size out of range");
  // Cleared so the message of the call before cannot pass for the answer to the next.
  why.clear();
  EXPECT_FALSE(Image::DecodeJpeg(WithJpegSize(ReadFixture("Quadrants.jpg"), 16000, 16000), &why))
      << "each side fits but the total does not";
  EXPECT_EQ(why, "picture size out of range");

  ASSERT_TRUE(Image::DecodePng(WithPngSize(*Image(2, 1).EncodePng(), 2, 1)))
      << "the rewrite alone is harmless";
  why.clear();
  EXPECT_FALSE(Image::DecodePng(WithPngSize(*Image(2, 1).EncodePng(), 16000, 16000), &why));
  EXPECT_EQ(why, "picture size out of range");
}

TEST(ImageEncode, PngRoundTripKeepsEveryPixelAndAlpha) {
  // The sides differ, so mixing up width and height would show.
  Image image(5, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      // The largest values are 200, 200 and 136, and alpha falls from 255 to 95, so the casts lose
      // nothing. Colours under partial alpha must come back unchanged.
      image.SetPixel(x, y,
                     {static_cast<std::uint8_t>(x * 50), static_cast<std::uint8_t>(y * 100),
                      static_cast<std::uint8_t>(x * y * 17), static_cast<std::uint8_t>(255 - x * 40)});
    }
  }
  std::string why;
  auto bytes = image.EncodePng(&why);
  ASSERT_TRUE(bytes) << why;
  // The signature starts with a byte that is not text, so the letters begin at index 1.
  EXPECT_EQ(bytes->substr(1, 3), "PNG");
  auto back = Image::DecodePng(*bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width(), 5);
  EXPECT_EQ(back->height(), 3);
  EXPECT_EQ(back->pixels(), image.pixels());
  EXPECT_FALSE(Image().EncodePng(&why));
  EXPECT_EQ(why, "empty picture");
}

TEST(ImagePixels, OutsideReadsTransparentAndIgnoresWrites) {
  Image image(2, 2);
  image.SetPixel(1, 1, {1, 2, 3, 4});
  EXPECT_EQ(image.Pixel(1, 1), (Rgba{1, 2, 3, 4}));
  // Pixel (1, 1) is number 1 * 2 + 1 = 3, so its red byte is at 3 * 4 = 12.
  EXPECT_EQ(image.pixels()[12], 1) << "rows top to bottom, four bytes a pixel";
  // One point just past each edge.
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}}) {
    image.SetPixel(x, y, {9, 9, 9, 9});
    EXPECT_EQ(image.Pixel(x, y), Rgba{});
  }
  // Catches a write that wraps round: without a bounds check, (2, 0) would land at byte 8, which
  // belongs to pixel (0, 1).
  for (int i = 0; i < 12; ++i) EXPECT_EQ(image.pixels()[i], 0);
}

TEST(ImageScale, BilinearBlendsNeighboursAndKeepsFlatAreas) {
  Image ramp(2, 1);
  ramp.SetPixel(0, 0, {0, 0, 0, 255});
  ramp.SetPixel(1, 0, {200, 100, 40, 255});
  auto wide = ramp.Scaled(4, 1);
  ASSERT_EQ(wide.width(), 4);
  // Centres at source x = -0.25, 0.25, 0.75, 1.25: the ends clamp, the middle two blend.
  EXPECT_EQ(wide.Pixel(0, 0), (Rgba{0, 0, 0, 255}));
  // At 0.25 the right pixel counts for a quarter: 200 / 4 = 50, 100 / 4 = 25 and 40 / 4 = 10.
  EXPECT_EQ(wide.Pixel(1, 0), (Rgba{50, 25, 10, 255}));
  EXPECT_EQ(wide.Pixel(2, 0), (Rgba{150, 75, 30, 255}));
  EXPECT_EQ(wide.Pixel(3, 0), (Rgba{200, 100, 40, 255}));

  auto square = *Image::DecodePng(ReadFixture("Checker.png"));
  auto half = square.Scaled(1, 1);
  // Each colour channel adds up to 510, and 127.5 rounds up to 128. Alpha is 893 / 4 = 223.25,
  // giving 223. The colours are averaged without weighting them by alpha.
  EXPECT_EQ(half.Pixel(0, 0), (Rgba{128, 128, 128, 223})) << "the mean of the four";
  auto same = square.Scaled(2, 2);
  EXPECT_EQ(same.pixels(), square.pixels());

  Image flat(3, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) flat.SetPixel(x, y, {10, 20, 30, 40});
  // Neither 7 nor 5 is a multiple of 3, so the blend weights are uneven, yet mixing equal values
  // must not drift by even one step.
  auto big = flat.Scaled(7, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) ASSERT_EQ(big.Pixel(x, y), (Rgba{10, 20, 30, 40}));
}

TEST(ImageScale, BadSizesGiveAnEmptyPicture) {
  Image image(2, 2);
  // Covers zero and negative sides, one side over the limit, and a pair where only the total is
  // too large.
  for (auto [w, h] : {std::pair{0, 2}, {2, 0}, {-1, 5}, {Image::kMaxSide + 1, 1}, {16000, 16000}}) {
    EXPECT_TRUE(image.Scaled(w, h).empty()) << w << "x" << h;
  }
  EXPECT_TRUE(Image().Scaled(4, 4).empty());
}

}  // namespace
