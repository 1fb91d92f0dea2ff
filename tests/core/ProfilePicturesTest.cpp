// Member pictures against a loopback picture server on the manual clock: the circular crop, the
// refused downloads, the memory cache, the saved own picture, and the upload of a picked picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "core/records/MemberRecords.h"
#include "platform/crypto/Encoding.h"
#include "platform/engine/Component.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/image/Image.h"
#include "platform/net/Http.h"
#include "platform/settings/Settings.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Texture.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"

namespace {

namespace fs = std::filesystem;
using platform::Image;
using platform::Rgba;
using testing_support::Fake;
using testing_support::FakeNetwork;
using testing_support::LoopbackHttpServer;
using testing_support::ScriptedReply;
using testing_support::TestEngine;

// Follows member pictures through GameManager. DownloadProfilePic fetches an address, crops the
// picture to a circle, hands it to a widget and a MemberBO, remembers it and on request saves it
// under the member's id; ImagePicked takes a gallery file, shrinks and crops it and uploads the
// result. The test pictures have areas or rows of known colour, so single pixels reveal which part
// was cut out and which way up it is. The fixture supplies the host for the routines, the widget
// and the loopback server, whose GET counts show whether an answer came from memory.
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kClear{0, 0, 0, 0};

// 200 by 120: the upper half blue, the lower half red, and a green band right of column 120.
Image UpperBlueLowerRed() {
  Image picture(200, 120);
  // Rows count from the top here, so row 59 is the last blue one and row 60 the first red one.
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 200; ++x) picture.SetPixel(x, y, x >= 120 ? kGreen : (y < 60 ? kBlue : kRed));
  return picture;
}

Image Plain(int width, int height, Rgba colour) {
  Image picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.SetPixel(x, y, colour);
  return picture;
}

// Computes the CRC-32 that PNG demands at the end of each chunk, one bit at a time, so that the
// hand-made chunk below passes a decoder's check.
std::uint32_t Crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFU;
  for (const char c : bytes) {
    crc ^= static_cast<std::uint8_t>(c);
    // The subtraction gives all ones when the lowest bit is set and zero otherwise, so the
    // polynomial is mixed in just for set bits. For example 3 becomes 1 ^ 0xEDB88320 = 0xEDB88321,
    // while 2 simply becomes 1.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
  }
  return ~crc;
}

// PNG stores its numbers with the highest byte first. The shifts are 24, 16, 8 and 0, so 14
// becomes the bytes 00 00 00 0E.
std::string BigEndian(std::uint32_t value) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFFU);
  return out;
}

// A good PNG whose bytes hold a GIF signature in a text chunk right after the header chunk.
std::string PngHoldingGifBytes() {
  const std::string png = Plain(4, 4, kRed).EncodePng().value();
  // A zero byte separates the keyword from the text. It is added as a char because a zero inside a
  // literal would end the string there.
  const std::string data = std::string("Comment") + '\0' + "GIF89a";
  const std::string typed = "tEXt" + data;
  // The length covers the data alone, 7 + 1 + 6 = 14 bytes, while the checksum covers the chunk
  // type as well.
  const std::string chunk =
      BigEndian(static_cast<std::uint32_t>(data.size())) + typed + BigEndian(Crc32(typed));
  // Signature 8, then the header chunk: length 4, type 4, data 13 and checksum 4, which makes 33.
  // The header must stay the first chunk, so the new one goes in behind it.
  const std::size_t afterHeader = 8 + 4 + 4 + 13 + 4;
  std::string out = png.substr(0, afterHeader) + chunk + png.substr(afterHeader);
  EXPECT_NE(out.find("GIF"), std::string::npos);
  EXPECT_TRUE(Image::DecodePng(out)) << "the fixture must stay a readable PNG";
  return out;
}

struct Host : platform::Component {};

// The parameters are taken by value because the routine goes on after its caller has returned;
// references to the caller's strings would dangle at the co_await.
platform::Routine SendToLoopback(Endpoint endpoint, std::string url, std::string body) {
  platform::HttpRequest request = platform::Http::Send(endpoint.method, std::move(url),
                                                       endpoint.noBody ? std::string() : std::move(body));
  co_await request;
}

class ProfilePictures : public ::testing::Test {
 protected:
  void SetUp() override {
    host = &platform::SceneObject::Create("Host").AddComponent<Host>();
    widget = &platform::SceneObject::Create("Photo").AddComponent<platform::Texture>();
  }

  void Serve(const std::string& path, std::string body, std::string type = "image/png", int status = 200) {
    server.Reply("GET", path, ScriptedReply{status, std::move(body), std::move(type), {}, false});
  }
  int Gets(const std::string& path) const {
    int count = 0;
    for (const auto& request : server.Requests())
      if (request.method == "GET" && request.path == path) ++count;
    return count;
  }
  // Starts the download; true once it has ended.
  bool Download(const std::string& path, MemberBO& member, bool saveToDisk = false) {
    // The member is passed by address and has to outlive the routine. True from this method says
    // that the routine ended, not that a picture was accepted: refused downloads end too.
    const platform::RoutineHandle running =
        host->StartRoutine(GameManager::DownloadProfilePic(server.Url(path), widget, saveToDisk, &member));
    return engine.RunUntil([&] { return running.done(); }, 10);
  }

  TestEngine engine;
  LoopbackHttpServer server;
  Host* host = nullptr;
  platform::Texture* widget = nullptr;
};

TEST_F(ProfilePictures, AWideDownloadBecomesTheCircleOfItsLowerLeftSquareCountedFromTheBottom) {
  Serve("/photos/7.png", UpperBlueLowerRed().EncodePng().value());
  MemberBO member;
  ASSERT_TRUE(Download("/photos/7.png", member));

  ASSERT_TRUE(member.profileTexture);
  const Image& circle = *member.profileTexture;
  ASSERT_EQ(circle.width(), 120);
  ASSERT_EQ(circle.height(), 120);
  ASSERT_TRUE(widget->image());
  EXPECT_EQ(widget->image()->pixels(), circle.pixels());
  // Stored rows run top down, so the row y counted from the bottom is stored at 119 - y.
  struct Probe {
    int x, yFromBottom;
    Rgba expected;
  };
  // The values fit a circle with centre (60, 60) and radius 60 whose rim counts as inside. At (0,
  // 60) the distance is exactly 60, while at (0, 59) the square is 3600 + 1, just outside.
  const std::vector<Probe> probes = {
      {60, 0, kRed},     // the bottom of the circle: the picture's lower half
      {60, 119, kBlue},  // its top: the upper half
      {0, 60, kBlue},    // the left edge touches the circle only at the centre's height
      {0, 59, kClear},   // ... and nowhere else
      {0, 61, kClear},   //
      {119, 60, kBlue},  // the right edge: still left of the green band
      {60, 59, kRed},    // the halves meet between rows 59 and 60 from the bottom
      {60, 60, kBlue},   //
      {0, 0, kClear},    // corners are outside
      {119, 119, kClear}, {119, 0, kClear}, {0, 119, kClear},
  };
  for (const Probe& probe : probes) {
    // Row 59 from the bottom is stored row 60, the first red one in the source, which is why the
    // probes expect red at 59 and blue at 60.
    const Rgba got = circle.Pixel(probe.x, 119 - probe.yFromBottom);
    EXPECT_EQ(got, probe.expected) << "at x " << probe.x << ", y " << probe.yFromBottom << " from the bottom";
  }
  // Green starts at column 120 and the square takes columns 0 to 119, so one green pixel would
  // mean that the crop had moved to the right.
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x) ASSERT_NE(circle.Pixel(x, y), kGreen) << x << "," << y;
}

TEST(ProfilePictureCrop, ATallPictureGivesItsBottomRows) {
  Image tall(4, 8);
  // Red holds the row's own number, so a pixel of the block tells which source row it came from.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 4; ++x) tall.SetPixel(x, y, Rgba{static_cast<std::uint8_t>(y), 0, 0, 255});
  // A radius that holds the whole block.
  const auto block = GameManager::CircularTextureCrop(4, 4, 10, 2, 2, tall);
  ASSERT_TRUE(block);
  // The lower four of eight rows are 4 to 7 and keep their order: stored row 0 of the block has
  // red 4.
  for (int y = 0; y < 4; ++y) EXPECT_EQ(block->Pixel(1, y).r, 4 + y) << "stored row " << y;
  // A size of zero or below gives no picture at all.
  EXPECT_FALSE(GameManager::CircularTextureCrop(0, 4, 2, 2, 2, tall));
  EXPECT_FALSE(GameManager::CircularTextureCrop(4, -1, 2, 2, 2, tall));
}

TEST_F(ProfilePictures, RefusedDownloadsShowTheBlankPictureAndAreFetchedAgain) {
  // Can be null where the resource is not available, so the refused cases below accept either
  // outcome.
  const std::shared_ptr<const Image> blank = platform::Resources::Load<Image>("blankprofile");
  struct Case {
    std::string name;
    std::string body;
    std::string type;
    int status;
    bool good;
  };
  const std::string png = Plain(4, 4, kRed).EncodePng().value();
  // The server error sends a good PNG and the missing blob comes once with status 200, so status
  // and content both have to be judged. The PNG with GIF bytes inside must pass: looking for "GIF"
  // anywhere in the body would turn it away.
  const std::vector<Case> cases = {
      {"missing blob", "<?xml version=\"1.0\"?><Error><Code>BlobNotFound</Code></Error>", "application/xml",
       404, false},
      {"missing blob answered 200", "BlobNotFound", "text/plain", 200, false},
      {"gif", "GIF89a\x01\x02\x03\x04", "image/gif", 200, false},
      {"server error", png, "image/png", 500, false},
      {"no picture", "not a picture", "image/png", 200, false},
      {"png holding gif bytes", PngHoldingGifBytes(), "image/png", 200, true},
      {"plain png", png, "image/png", 200, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new path for each case stops a picture remembered from an earlier one from answering.
    const std::string path = "/photos/case" + std::to_string(++n);
    Serve(path, c.body, c.type, c.status);
    MemberBO member;
    // The member starts with a green picture, so a refusal has to replace or clear it and cannot
    // pass by leaving the member as it was.
    member.profileTexture = std::make_shared<Image>(Plain(2, 2, kGreen));
    ASSERT_TRUE(Download(path, member));
    if (c.good) {
      ASSERT_TRUE(member.profileTexture);
      EXPECT_EQ(member.profileTexture->width(), 4);
      // The middle is probed because the corners of the circle are cut away to clear pixels.
      EXPECT_EQ(member.profileTexture->Pixel(2, 2), kRed);
      EXPECT_EQ(widget->image()->pixels(), member.profileTexture->pixels());
    } else {
      EXPECT_EQ(widget->requestedPicture(), "blankprofile");
      if (blank) {
        ASSERT_TRUE(member.profileTexture);
        EXPECT_EQ(member.profileTexture->pixels(), blank->pixels());
      } else {
        EXPECT_FALSE(member.profileTexture) << "the missing resource gives no picture";
      }
    }
    ASSERT_TRUE(Download(path, member));
    // The second download of a good picture is answered from memory, so its GET count stays at 1,
    // while a refused one is asked for again and reaches 2.
    EXPECT_EQ(Gets(path), c.good ? 1 : 2) << "only good pictures are kept";
  }
}

TEST_F(ProfilePictures, ASecondRequestIsAnsweredFromMemoryInTheSameFrame) {
  Serve("/photos/8.png", UpperBlueLowerRed().EncodePng().value());
  MemberBO first;
  ASSERT_TRUE(Download("/photos/8.png", first));

  MemberBO second;
  platform::Texture* other = &platform::SceneObject::Create("Other").AddComponent<platform::Texture>();
  const platform::RoutineHandle running =
      host->StartRoutine(GameManager::DownloadProfilePic(server.Url("/photos/8.png"), other, false, &second));
  // Nothing has stepped the engine since the routine was started, so it must have finished inside
  // StartRoutine.
  EXPECT_TRUE(running.done());
  ASSERT_TRUE(second.profileTexture);
  EXPECT_EQ(second.profileTexture->pixels(), first.profileTexture->pixels());
  ASSERT_TRUE(other->image());
  EXPECT_EQ(other->image()->pixels(), first.profileTexture->pixels());
  EXPECT_EQ(Gets("/photos/8.png"), 1);

  // Without a widget the member still gets its picture; an empty address changes nothing.
  MemberBO third;
  host->StartRoutine(GameManager::DownloadProfilePic(server.Url("/photos/8.png"), nullptr, false, &third));
  EXPECT_TRUE(third.profileTexture);
  MemberBO untouched;
  // Saving is asked for as well, and the empty address still has to end the routine before it
  // touches the member.
  host->StartRoutine(GameManager::DownloadProfilePic("", widget, true, &untouched));
  EXPECT_FALSE(untouched.profileTexture);
}

TEST_F(ProfilePictures, OnlyWebAddressesAreFetched) {
  platform::ConsoleCapture console;
  MemberBO member;
  const platform::RoutineHandle running =
      host->StartRoutine(GameManager::DownloadProfilePic("file:///etc/passwd", widget, true, &member));
  // The refusal comes before any wait, so the routine has ended without an engine step, although a
  // save was requested.
  EXPECT_TRUE(running.done());
  EXPECT_EQ(widget->requestedPicture(), "blankprofile");
  EXPECT_TRUE(console.Contains("not an http(s) address"));
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ProfilePictures, ASavedDownloadIsThePngFileNamedByTheMemberId) {
  Serve("/photos/42.png", UpperBlueLowerRed().EncodePng().value());
  const fs::path file = platform::Paths::PersistentData() / "42";
  // The name is already taken, so the save has to replace a file and not merely create one.
  ASSERT_TRUE(platform::Files::Write(file, std::string("an older, longer picture file")));
  MemberBO member;
  member.Id = 42;
  ASSERT_TRUE(Download("/photos/42.png", member, true));

  const auto bytes = platform::Files::ReadBytes(file);
  ASSERT_TRUE(bytes);
  const std::optional<Image> saved = Image::DecodePng(std::string(bytes->begin(), bytes->end()));
  ASSERT_TRUE(saved);
  // PNG loses nothing, so the saved file must match the cropped circle pixel for pixel; the
  // uncropped download would differ in size.
  EXPECT_EQ(saved->pixels(), member.profileTexture->pixels());

  // Not asked to save: no file for the member.
  Serve("/photos/43.png", UpperBlueLowerRed().EncodePng().value());
  MemberBO other;
  other.Id = 43;
  ASSERT_TRUE(Download("/photos/43.png", other, false));
  EXPECT_FALSE(fs::exists(platform::Paths::PersistentData() / "43"));
}

TEST_F(ProfilePictures, AFileThatCannotBeReplacedIsLoggedAndThePictureStillShows) {
  Serve("/photos/44.png", UpperBlueLowerRed().EncodePng().value());
  const fs::path blocked = platform::Paths::PersistentData() / "44";
  // A directory with something in it stands where the file should go, which makes the write fail
  // whatever rights the test runs with.
  fs::create_directories(blocked / "inside");
  platform::ConsoleCapture console;
  MemberBO member;
  member.Id = 44;
  ASSERT_TRUE(Download("/photos/44.png", member, true));

  EXPECT_TRUE(member.profileTexture);
  EXPECT_TRUE(widget->image());
  const std::string line = "Error when trying to save profile picture: " + blocked.string() + " errmsg:";
  // The failure is recorded twice, in the text kept for e-mail and on the console, while the
  // picture itself is still delivered.
  EXPECT_NE(UserPrefs::DataToEmail.Text().find(line), std::string::npos) << UserPrefs::DataToEmail.Text();
  EXPECT_TRUE(console.Contains(line));
}

TEST_F(ProfilePictures, APickedPictureIsCroppedAndUploadedAtMost256PixelsWithItsKeysInOrder) {
  const fs::path gallery = engine.dataDir() / "gallery";
  fs::create_directories(gallery);
  ASSERT_TRUE(platform::Files::Write(gallery / "holiday.png", Plain(1024, 768, kBlue).EncodePng().value()));
  platform::Settings::Override("GalleryFolder", gallery.string());
  Constants::SetSERVICE_URL(server.Url("/"));
  server.Reply("PUT", "/members/42/photos/new", ScriptedReply{200, "{}", "application/json", {}, false});
  // The fake network passes the request on to the loopback server, so the checks below see the
  // method, address and body as they were really sent.
  Fake<FakeNetwork>().request = [](Endpoint endpoint, std::string url, std::string body) {
    return SendToLoopback(endpoint, std::move(url), std::move(body));
  };
  platform::SceneObject::Create("GameManager").AddComponent<GameManager>();
  engine.RunFrames(2);
  // The id is used twice, in the upload address and as the number under "Id" in the body.
  UserPrefs::MemberInfo.Id = 42;
  UserPrefs::TopHoverNotification.clear();

  GameManager::ImagePicked((gallery / "holiday.png").string());
  ASSERT_EQ(UserPrefs::TopHoverNotification.size(), 1U);
  EXPECT_EQ(UserPrefs::TopHoverNotification.back(), platform::Localization::Get("TXT_IMAGE_PROGRESS"));
  // 0.4 s is still inside the half-second pause, so the profile must not be marked as updated yet.
  engine.Step(0.4);
  EXPECT_FALSE(UserPrefs::UpdateProfile) << "the picture loads half a second after the banner";
  ASSERT_TRUE(engine.RunUntil([&] { return !server.Requests().empty(); }, 10));

  EXPECT_TRUE(UserPrefs::UpdateProfile);
  ASSERT_TRUE(UserPrefs::MemberInfo.profileTexture);
  // Shrinking comes before the crop: 1024 by 768 is divided by 4 to 256 by 192, and its square has
  // side 192. Cropping first would give 768 and then 256.
  EXPECT_EQ(UserPrefs::MemberInfo.profileTexture->width(), 192);
  EXPECT_EQ(UserPrefs::MemberInfo.profileTexture->height(), 192);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].method, "PUT");
  EXPECT_EQ(requests[0].target, "/members/42/photos/new?ThumbnailsOnly=false");
  // The ordered variant keeps keys as they stand in the text. Plain json sorts them by name, which
  // would hide the order this test is about.
  const nlohmann::ordered_json body = nlohmann::ordered_json::parse(requests[0].body);
  std::vector<std::string> keys;
  for (const auto& [key, value] : body.items()) keys.push_back(key);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"Name", "ContentBase64", "Title", "FileExtension", "Id", "Code"}));
  EXPECT_EQ(body["Name"], "Photo");
  EXPECT_EQ(body["Title"], "Pic");
  EXPECT_EQ(body["FileExtension"], "jpeg");
  // The id has to be a JSON number; a quoted "42" would fail here.
  EXPECT_TRUE(body["Id"].is_number_integer());
  EXPECT_EQ(body["Id"], 42);
  EXPECT_TRUE(std::regex_match(body["Code"].get<std::string>(),
                               std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")));
  const auto png = platform::Base64Decode(body["ContentBase64"].get<std::string>());
  ASSERT_TRUE(png);
  const std::optional<Image> sent = Image::DecodePng(std::string(png->begin(), png->end()));
  ASSERT_TRUE(sent) << "the content is PNG whatever the extension says";
  EXPECT_LE(sent->width(), 256);
  // The upload carries the same cropped picture the member now shows, not the file that was
  // picked.
  EXPECT_EQ(sent->pixels(), UserPrefs::MemberInfo.profileTexture->pixels());
}

}  // namespace
