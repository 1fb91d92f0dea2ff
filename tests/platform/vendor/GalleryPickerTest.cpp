// The device gallery: the read permission from the settings, picks from the gallery folder,
// pictures loaded within a bound keeping their aspect ratio, paths outside the folder refused;
// and the recording double in its place.
#include "platform/vendor/GalleryPicker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Console.h"
#include "platform/engine/MainThread.h"
#include "platform/settings/Settings.h"
#include "platform/storage/Files.h"
#include "platform/vendor/Vendor.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/RecordingGalleryPicker.h"

namespace {

namespace fs = std::filesystem;
using platform::GalleryPermission;
using platform::GalleryPicker;
using platform::Image;
using platform::Rgba;
using platform::Vendor;

// The tests build small gallery folders in the engine's data directory, point the settings at
// them, and drive the picker through permission, pick and load. Permission requests and picks
// answer on the main thread at a later frame, so the helper Pick runs one frame before returning,
// whereas LoadImage answers directly. The pictures are half red and half blue, which lets a test
// check the content of a scaled copy as well as its size. The settings must be in place before the
// picker is asked, and a granted permission is needed for a pick to give a path.
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

// Left half red, right half blue, so a scaled copy shows whether it was squeezed or cropped.
void WritePicture(const fs::path& file, int width, int height) {
  Image image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.SetPixel(x, y, x < width / 2 ? kRed : kBlue);
  // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper, not
  // the test that called it.
  ASSERT_TRUE(platform::Files::Write(file, image.EncodePng().value()));
}

void CopyFixture(const char* name, const fs::path& to) {
  fs::copy_file(testing_support::TestEngine::FixtureResources() / "Pictures" / name, to);
}

// A gallery folder in the test's data directory, set as the GalleryFolder, read permission granted.
fs::path MakeGallery(testing_support::TestEngine& engine) {
  // The folder lies below the data directory and does not fill it, which leaves room beside it for
  // files that must stay out of reach.
  fs::path gallery = engine.dataDir() / "Gallery";
  fs::create_directories(gallery);
  platform::Settings::Override("GalleryFolder", gallery.string());
  platform::Settings::Override("GalleryPermission", "granted");
  return gallery;
}

struct PickResult {
  // Three states: no value means that no answer has come yet, an empty string is a cancelled pick,
  // and anything else is the chosen path.
  std::optional<std::string> path;
  bool onMainThread = false;
};

// The callback writes into a local variable by reference, so the answer has to arrive within the
// single frame run before the return. The check ahead of that frame makes sure it was not given
// inside the call.
PickResult Pick(testing_support::TestEngine& engine, const std::string& mimeType) {
  PickResult result;
  Vendor<GalleryPicker>::Get()->PickImage(mimeType, "", [&result](const std::string& path) {
    result.path = path;
    result.onMainThread = platform::MainThread::IsCurrent();
  });
  EXPECT_FALSE(result.path) << "answered inside PickImage";
  engine.RunFrames(1);
  return result;
}

TEST(GalleryPicker, ThePermissionSettingsGiveTheStateAndWhatARequestAnswers) {
  struct Case {
    const char* setting;
    const char* answerSetting;
    GalleryPermission before;
    GalleryPermission answered;
    const char* logged;
  };
  // In the first two rows the state is already settled, so the opposite answer setting has no
  // effect. With "ask", the answer setting decides, and answering "ask" leaves the state open. Two
  // empty settings act like "ask" and "granted".
  for (const Case& c : {
           Case{"granted", "denied", GalleryPermission::Granted, GalleryPermission::Granted,
                "already granted"},
           Case{"denied", "granted", GalleryPermission::Denied, GalleryPermission::Denied, "already denied"},
           Case{"ask", "granted", GalleryPermission::ShouldAsk, GalleryPermission::Granted,
                "answered granted"},
           Case{"ask", "denied", GalleryPermission::ShouldAsk, GalleryPermission::Denied, "answered denied"},
           Case{"ask", "ask", GalleryPermission::ShouldAsk, GalleryPermission::ShouldAsk, "answered ask"},
           Case{"", "", GalleryPermission::ShouldAsk, GalleryPermission::Granted, "answered granted"},
       }) {
    // The device keeps an answer once given, so every row starts with a fresh engine.
    testing_support::TestEngine engine;
    platform::ConsoleCapture console;
    platform::Settings::Override("GalleryPermission", c.setting);
    platform::Settings::Override("GalleryPermissionAnswer", c.answerSetting);
    auto picker = Vendor<GalleryPicker>::Get();
    EXPECT_EQ(picker->ReadPermission(), c.before) << c.setting << " / " << c.answerSetting;
    std::optional<GalleryPermission> answer;
    bool onMainThread = false;
    picker->RequestReadPermission([&](GalleryPermission p) {
      answer = p;
      onMainThread = platform::MainThread::IsCurrent();
    });
    // The request only queues its answer; the callback runs in the frame below. Code that expects
    // the permission to be known on the next line would be wrong.
    EXPECT_FALSE(answer) << "answered inside the request";
    engine.RunFrames(1);
    EXPECT_EQ(answer, c.answered) << c.setting << " / " << c.answerSetting;
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(picker->ReadPermission(), c.answered) << "the device keeps the answer";
    EXPECT_TRUE(console.Contains(c.logged)) << c.setting << " / " << c.answerSetting;
  }
}

TEST(GalleryPicker, AnUnknownPermissionSettingIsTakenAsAskWithAReason) {
  testing_support::TestEngine engine;
  platform::ConsoleCapture console;
  platform::Settings::Override("GalleryPermission", "maybe");
  EXPECT_EQ(Vendor<GalleryPicker>::Get()->ReadPermission(), GalleryPermission::ShouldAsk);
  // The message quotes the bad value and lists the accepted ones. The state falls back to asking,
  // never to granted.
  EXPECT_TRUE(console.Contains("GalleryPermission \"maybe\" should be granted, denied or ask"));
}

TEST(GalleryPicker, APickGivesTheFirstPictureByNameAndItLoadsWithinTheBoundKeepingItsShape) {
  testing_support::TestEngine engine;
  platform::ConsoleCapture console;
  fs::path gallery = MakeGallery(engine);
  WritePicture(gallery / "b_photo.png", 1024, 768);
  CopyFixture("Quadrants.jpg", gallery / "c_quadrants.jpg");
  // This file and the two below are decoys that sort before "b_photo.png": a text file, a hidden
  // picture and a folder whose name ends in .png. Taking the first name without filtering would
  // return one of them.
  ASSERT_TRUE(platform::Files::Write(gallery / "a_notes.txt", "not a picture"));
  WritePicture(gallery / ".a_hidden.png", 4, 4);
  fs::create_directories(gallery / "a_album.png");

  PickResult picked = Pick(engine, "image/*");
  ASSERT_TRUE(picked.path);
  // The pick returns the canonical path, so the expected one is resolved too; otherwise a link
  // somewhere above the data directory would make them differ.
  EXPECT_EQ(fs::path(*picked.path), fs::canonical(gallery / "b_photo.png"));
  EXPECT_TRUE(picked.onMainThread);

  // The longer side goes from 1024 to 256, a quarter, so the height becomes 768 / 4 = 192.
  std::optional<Image> image = Vendor<GalleryPicker>::Get()->LoadImage(*picked.path, 256);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 256);
  EXPECT_EQ(image->height(), 192);
  // The colours meet at x = 128 in the scaled copy. Points near both edges show that the full
  // width is still there, and they lie far enough from the seam not to be blended.
  EXPECT_EQ(image->Pixel(10, 100), kRed);
  EXPECT_EQ(image->Pixel(245, 100), kBlue);
  EXPECT_TRUE(console.Contains("loaded b_photo.png 1024x768 as 256x192"));

  // The narrower type skips "b_photo.png", though it comes first by name.
  PickResult jpeg = Pick(engine, "image/jpeg");
  ASSERT_TRUE(jpeg.path);
  EXPECT_EQ(fs::path(*jpeg.path).filename(), "c_quadrants.jpg");
  std::optional<Image> small = Vendor<GalleryPicker>::Get()->LoadImage(*jpeg.path, 256);
  ASSERT_TRUE(small);
  // The bound only shrinks: a 16x16 picture is not enlarged to 256.
  EXPECT_EQ(small->width(), 16) << "smaller pictures keep their size";
  EXPECT_EQ(small->height(), 16);
}

TEST(GalleryPicker, LoadedPicturesFitTheBoundOnTheirLongerSide) {
  testing_support::TestEngine engine;
  fs::path gallery = MakeGallery(engine);
  struct Case {
    int width, height, maxSide, expectedWidth, expectedHeight;
  };
  // The longer side is brought to the bound and the other follows: 300x1200 gives 300 * 256 / 1200
  // = 64. A side exactly on the bound is left alone. For 2000x3 the height would be 3 * 256 / 2000
  // = 0.384, so it is held at 1 to keep the picture from vanishing.
  for (const Case& c : {Case{1024, 768, 256, 256, 192}, Case{300, 1200, 256, 64, 256},
                        Case{256, 100, 256, 256, 100}, Case{2000, 3, 256, 256, 1}, Case{2, 2, 1, 1, 1}}) {
    const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
    WritePicture(gallery / name, c.width, c.height);
    std::optional<Image> image =
        Vendor<GalleryPicker>::Get()->LoadImage((gallery / name).string(), c.maxSide);
    ASSERT_TRUE(image) << name;
    EXPECT_EQ(image->width(), c.expectedWidth) << name;
    EXPECT_EQ(image->height(), c.expectedHeight) << name;
  }
}

TEST(GalleryPicker, APickIsCancelledWhenThereIsNothingToPickOrNoPermission) {
  struct Case {
    const char* name;
    bool configureFolder;
    bool createFolder;
    const char* permission;
    const char* mimeType;
    const char* reason;
  };
  // Each row lacks one thing, and the reason tells which. The two flags separate a folder that was
  // never configured from one that is configured but does not exist.
  for (const Case& c : {
           Case{"no folder set", false, false, "granted", "image/*", "no GalleryFolder is configured"},
           Case{"folder missing", true, false, "granted", "image/*", "is no folder"},
           Case{"empty folder", true, true, "granted", "image/*", "holds no such picture"},
           Case{"no png there", true, true, "granted", "image/png", "holds no such picture"},
           Case{"other type", true, true, "granted", "video/*", "holds no files of that type"},
           Case{"not yet asked", true, true, "ask", "image/*", "the read permission is ask"},
           Case{"denied", true, true, "denied", "image/*", "the read permission is denied"},
       }) {
    testing_support::TestEngine engine;
    platform::ConsoleCapture console;
    fs::path gallery = engine.dataDir() / "Gallery";
    if (c.createFolder) fs::create_directories(gallery);
    // This row gets a JPEG, so its folder is not empty and the pick fails on the type alone.
    if (c.createFolder && std::string(c.mimeType) == "image/png")
      CopyFixture("Quadrants.jpg", gallery / "only.jpg");
    if (c.configureFolder) platform::Settings::Override("GalleryFolder", gallery.string());
    platform::Settings::Override("GalleryPermission", c.permission);
    PickResult picked = Pick(engine, c.mimeType);
    // A cancelled pick still calls back, with an empty path. Comparing with "" also fails if no
    // answer came at all.
    EXPECT_EQ(picked.path, "") << c.name;
    EXPECT_TRUE(console.Contains("cancelled: ")) << c.name;
    EXPECT_TRUE(console.Contains(c.reason)) << c.name;
  }
}

TEST(GalleryPicker, PathsThatLeaveTheGalleryFolderAreRefused) {
  testing_support::TestEngine engine;
  fs::path gallery = MakeGallery(engine);
  WritePicture(gallery / "inside.png", 4, 4);
  WritePicture(engine.dataDir() / "outside.png", 4, 4);
  fs::create_directories(gallery / "album");
  // Only files lying directly in the folder are accepted, so even a picture in a subfolder of the
  // gallery is refused.
  WritePicture(gallery / "album" / "nested.png", 4, 4);
  fs::create_directories(engine.dataDir() / "Gallery2");
  // "Gallery2" begins with the gallery's own name, so comparing the paths as plain text by prefix
  // would wrongly let this one through.
  WritePicture(engine.dataDir() / "Gallery2" / "sibling.png", 4, 4);
  // The link itself lies in the gallery but its target does not, so the path has to be resolved
  // before it is judged.
  fs::create_symlink(engine.dataDir() / "outside.png", gallery / "link.png");
  const fs::path fixture =
      fs::absolute(testing_support::TestEngine::FixtureResources() / "Pictures/Checker.png");

  // The pictures outside all exist and can be read, so their refusal comes from the place and not
  // from a failed load. The last three rows cover a missing file, the folder itself and an empty
  // path, which must give no image rather than throw.
  for (const std::string& path : {
           std::string("../outside.png"),
           (gallery / ".." / "outside.png").string(),
           (engine.dataDir() / "outside.png").string(),
           (gallery / "link.png").string(),
           (gallery / "album" / "nested.png").string(),
           (engine.dataDir() / "Gallery2" / "sibling.png").string(),
           fixture.string(),
           (gallery / "missing.png").string(),
           gallery.string(),
           std::string(),
       }) {
    platform::ConsoleCapture console;
    EXPECT_FALSE(Vendor<GalleryPicker>::Get()->LoadImage(path, 256)) << path;
    EXPECT_TRUE(console.Contains("refused")) << path;
  }
  // The link is never offered either: the one picture of the folder itself is.
  PickResult picked = Pick(engine, "image/png");
  EXPECT_EQ(fs::path(picked.path.value()).filename(), "inside.png");
  // A relative name is taken from the gallery folder, not from the process's working directory,
  // which is also why "../outside.png" above counts as leaving it.
  EXPECT_TRUE(Vendor<GalleryPicker>::Get()->LoadImage("inside.png", 256)) << "relative to the folder";
}

TEST(GalleryPicker, AFileThatIsNoPictureOrABoundThatIsNotPositiveGivesNothingWithAReason) {
  testing_support::TestEngine engine;
  fs::path gallery = MakeGallery(engine);
  CopyFixture("Broken.png", gallery / "broken.png");
  WritePicture(gallery / "fine.png", 4, 4);
  platform::ConsoleCapture console;
  EXPECT_FALSE(Vendor<GalleryPicker>::Get()->LoadImage((gallery / "broken.png").string(), 256));
  EXPECT_TRUE(console.Contains("it is no readable PNG or JPEG picture"));
  // The picture itself is fine here, so the refusal can only come from the bound of 0.
  EXPECT_FALSE(Vendor<GalleryPicker>::Get()->LoadImage((gallery / "fine.png").string(), 0));
  EXPECT_TRUE(console.Contains("the largest side must be positive, not 0"));
}

TEST(GalleryPicker, TheRecordingDoubleAnswersWhenTheTestSays) {
  testing_support::TestEngine engine;
  auto recording = std::make_shared<testing_support::RecordingGalleryPicker>();
  platform::ScopedVendor<GalleryPicker> scoped(recording);
  // The double hands back this image whatever path is asked for, so the path used below need not
  // exist.
  recording->image = Image(8, 6);
  auto picker = Vendor<GalleryPicker>::Get();
  std::optional<GalleryPermission> answer;
  std::optional<std::string> path;
  if (picker->ReadPermission() == GalleryPermission::ShouldAsk)
    picker->RequestReadPermission([&](GalleryPermission p) { answer = p; });
  // No frame is run in this test: the waiting callback is called from within AnswerPermission, and
  // FinishPicks does the same for the pick.
  recording->AnswerPermission(GalleryPermission::Granted);
  EXPECT_EQ(answer, GalleryPermission::Granted);
  picker->PickImage("image/*", "", [&](const std::string& p) { path = p; });
  recording->FinishPicks("/sdcard/DCIM/photo.jpg");
  EXPECT_EQ(path, "/sdcard/DCIM/photo.jpg");
  EXPECT_EQ(picker->LoadImage(*path, 256)->width(), 8);
  EXPECT_EQ(recording->Calls("PickImage").at(0).args, (std::vector<std::string>{"image/*", ""}));
  // Arguments are recorded as text, so the bound of 256 is compared as "256".
  EXPECT_EQ(recording->Calls("LoadImage").at(0).args,
            (std::vector<std::string>{"/sdcard/DCIM/photo.jpg", "256"}));
}

}  // namespace
