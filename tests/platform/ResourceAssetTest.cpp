// Pictures and clips named by layouts, loaded through the resource cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/image/Image.h"
#include "platform/media/Clip.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Resources;

// The registered fields are filled from the layout by name. Each holds a reference to a resource,
// and the test asks for the loaded object through Get.
struct AssetHolder : platform::Component {
  platform::ResourceRef<platform::Image> picture;
  platform::ResourceRef<platform::AudioClip> sound;
  platform::ResourceRef<platform::Image> missing;
};
REGISTER_COMPONENT(AssetHolder, picture, sound, missing);

TEST(ResourceAsset, LayoutFieldsLoadPicturesAndClipsByPath) {
  testing_support::TestEngine t;
  platform::ConsoleCapture console;
  auto* root = Resources::Instantiate("AssetLayouts/WithAssets");
  ASSERT_NE(root, nullptr);
  auto* holder = root->GetComponent<AssetHolder>();
  auto picture = holder->picture.Get();
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(picture->width(), 2);
  ASSERT_EQ(picture->height(), 2);
  // Four bytes a pixel, in the order red, green, blue, alpha: a red, a green, a blue and a white
  // pixel, the last with alpha 128. That value shows that partial alpha survives loading.
  const std::vector<std::uint8_t> expected{255, 0, 0,   255, 0,   255, 0,   255,
                                           0,   0, 255, 255, 255, 255, 255, 128};
  EXPECT_EQ(picture->pixels(), expected);
  auto sound = holder->sound.Get();
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->name, "Click");
  EXPECT_DOUBLE_EQ(sound->length, 1.25);
  // A missing resource leaves only its field empty.
  EXPECT_EQ(holder->missing.Get(), nullptr);
  EXPECT_TRUE(console.Contains(platform::LogLevel::Error, "picture \"Pictures/Nowhere\" not found"));
}

TEST(ResourceAsset, JpegPicturesLoadByTheirPathToo) {
  testing_support::TestEngine t;
  auto picture = Resources::Load<platform::Image>("Pictures/Quadrants");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width(), 16);
  EXPECT_EQ(picture->height(), 16);
}

TEST(ResourceAsset, UnreadableFilesAreLoggedAndGiveNothing) {
  testing_support::TestEngine t;
  platform::ConsoleCapture console;
  // A file that exists but cannot be decoded gives null like a missing one, but is logged with
  // other words.
  EXPECT_EQ(Resources::Load<platform::Image>("Pictures/Broken"), nullptr);
  EXPECT_TRUE(console.Contains("picture \"Pictures/Broken\" could not be read"));
  EXPECT_EQ(Resources::Load<platform::VideoClip>("Clips/NoLength"), nullptr);
  EXPECT_TRUE(console.Contains("needs a \"length\""));
  // A path that climbs out of the resource folder gives null.
  EXPECT_EQ(Resources::Load<platform::Image>("../outside"), nullptr);
}

TEST(ResourceAsset, CachedUntilNothingHoldsIt) {
  testing_support::TestEngine t;
  auto first = Resources::Load<platform::Image>("Pictures/Checker");
  ASSERT_NE(first, nullptr);
  // Compares pointers, so the second load must return the same cached object and not an equal
  // copy.
  EXPECT_EQ(Resources::Load<platform::Image>("Pictures/Checker"), first);
  Resources::UnloadUnused();
  EXPECT_EQ(Resources::Load<platform::Image>("Pictures/Checker"), first) << "still held here";
  // Watches the picture without holding it. Once first is reset, no strong reference is left in
  // this test, and the unload must free it.
  std::weak_ptr<const platform::Image> watch = first;
  first.reset();
  Resources::UnloadUnused();
  EXPECT_TRUE(watch.expired());
}

// Pictures of a quarter of the budget each, written where the resources are read from.
class ResourceBudget : public testing::Test {
 protected:
  static constexpr int kWidth = 512;
  // A row takes 512 * 4 = 2048 bytes, and a quarter of the budget is divided by that. The division
  // rounds down, so four pictures never exceed the budget.
  static constexpr int kHeight = static_cast<int>(Resources::kUnusedBytesKept / 4 / (kWidth * 4));

  void SetUp() override {
    const std::filesystem::path root = engine.dataDir() / "resources";
    std::filesystem::create_directories(root / "Pictures");
    for (int i = 0; i < 8; ++i) {
      platform::Image picture(kWidth, kHeight);
      // The red value of one pixel carries the picture's number, so a test can tell which file it
      // got.
      picture.SetPixel(0, 0, {static_cast<std::uint8_t>(i), 0, 0, 255});
      // The stream is a temporary, so the file is flushed and closed when this statement ends,
      // before anything loads it.
      std::ofstream(root / "Pictures" / ("Quarter" + std::to_string(i) + ".png"), std::ios::binary)
          << *picture.EncodePng();
    }
    Resources::SetRoot(root);
  }

  static std::shared_ptr<const platform::Image> Quarter(int i) {
    return Resources::Load<platform::Image>("Pictures/Quarter" + std::to_string(i));
  }

  testing_support::TestEngine engine;
};

TEST_F(ResourceBudget, PicturesNothingHoldsAreKeptUpToTheBudgetTheLeastRecentlyAskedForDroppedFirst) {
  std::vector<std::weak_ptr<const platform::Image>> watch;
  // Only weak references are kept, so the cache alone decides how long these four live.
  for (int i = 0; i < 4; ++i) watch.push_back(Quarter(i));
  // Moves picture 0 to the recent end, which leaves the order 1, 2, 3, 0.
  ASSERT_FALSE(Quarter(0) == nullptr) << "asked for again: now the most recent";
  {
    // While held, picture 4 does not count against the budget for unheld pictures, so the first
    // four still fit.
    auto held = Quarter(4);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(watch[i].expired()) << i << ": the four fit the budget";
    watch.push_back(held);
  }
  // Picture 4 is no longer held, so five quarters compete for room for four. Picture 1 is the
  // oldest and goes.
  auto kept = Quarter(5);
  EXPECT_TRUE(watch[1].expired()) << "the least recently asked for goes first";
  for (int i : {0, 2, 3, 4}) EXPECT_FALSE(watch[i].expired()) << i;

  // More unheld pictures put pressure on the cache, which must not cost it the held picture 5.
  for (int i = 6; i < 8; ++i) Quarter(i);
  Quarter(0);
  EXPECT_EQ(Quarter(5), kept) << "a picture still held is never dropped";
  auto again = Quarter(1);
  ASSERT_NE(again, nullptr) << "a dropped picture loads again";
  // Red is 1, so the reloaded picture came from file 1.
  EXPECT_EQ(again->Pixel(0, 0).r, 1);
}

}  // namespace
