// The three picture caches and CoroutineWithData against a loopback picture server and the real
// data directory, on the manual clock: what is fetched, what is written, what is read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <any>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/CoroutineWithData.h"
#include "core/DownloadableResourcesManager.h"
#include "core/ImageLoaderUtils.h"
#include "core/TextureCacheManager.h"
#include "core/records/MemberRecords.h"
#include "platform/engine/Component.h"
#include "platform/engine/Console.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/image/Image.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"
#include "platform/vendor/Analytics.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"

namespace {

namespace fs = std::filesystem;
using platform::ConsoleCapture;
using platform::Files;
using platform::Image;
using platform::Rgba;
using testing_support::Fake;
using testing_support::FakeServices;
using testing_support::LoopbackHttpServer;
using testing_support::ScriptedReply;
using testing_support::TestEngine;

// Tests three picture stores with different rules: DownloadableResourcesManager looks in memory,
// then in the textures folder, then on the network; ImageLoaderUtils keeps the downloaded bytes in
// a file; TextureCacheManager holds pictures in memory. To tell where an answer came from, the
// tests put a picture of another colour into the file between requests and count the GETs the
// loopback server received. The PictureCaches fixture holds the engine, server, console capture
// and error list, and pending work moves on when a test steps or runs the engine. The last tests
// use the same clock to check how CoroutineWithData follows a routine's values and waits.
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kGreen{0, 255, 0, 255};

// One colour fills all six pixels, so a probe at any valid position tells which picture came back.
std::string Png(Rgba colour) {
  Image picture(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) picture.SetPixel(x, y, colour);
  return picture.EncodePng().value();
}

// The marker for an unreadable file is not a PNG, so a test that decodes or compares the result
// fails on it instead of working with an empty string.
std::string FileBytes(const fs::path& file) {
  const auto bytes = Files::ReadBytes(file);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
}

// A folder that does not exist counts as holding no files. The check comes first because the
// directory iterator throws on a missing path, and tests that expect nothing to be written may run
// before the folder is ever made.
int FilesUnder(const fs::path& dir) {
  if (!fs::exists(dir)) return 0;
  int count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) ++count;
  return count;
}

// A component with no behaviour of its own, which gives the tests something to start routines on.
struct Host : platform::Component {};

// What one LoadOrDownloadTexture2D call reported.
struct Answer {
  // A count rather than a flag, so that a callback run twice is noticed.
  int calls = 0;
  bool success = false;
  std::shared_ptr<const Image> picture;
};

struct ErrorReport {
  platform::ErrorSeverity severity;
  // The text arrives as a string_view and is copied here, since the tests read it after the event
  // has returned.
  std::string message;
};

class PictureCaches : public ::testing::Test {
 protected:
  void SetUp() override { InstallServices(); }

  // Restart calls this again once it has built a new engine, so that errors from the second run
  // also reach the list.
  void InstallServices() {
    Fake<FakeServices>().errorEvent = [this](platform::ErrorSeverity severity, std::string_view message) {
      errors.push_back({severity, std::string(message)});
    };
  }

  void Serve(const std::string& path, std::string body, int status = 200) {
    server.Reply("GET", path, ScriptedReply{status, std::move(body), "image/png", {}, false});
  }
  // The path is compared without its query: a request for /leagues/banner.png?season=4 is counted
  // under /leagues/banner.png.
  int Gets(const std::string& path) const {
    int count = 0;
    for (const auto& request : server.Requests())
      if (request.method == "GET" && request.path == path) ++count;
    return count;
  }

  // Asks the manager; the answer fills in when the callback runs.
  std::shared_ptr<Answer> Load(const std::string& url) {
    // The callback holds its own share of the answer, so a reply that comes after the test has let
    // go of it still writes into a live object.
    auto answer = std::make_shared<Answer>();
    DownloadableResourcesManager::Instance()->LoadOrDownloadTexture2D(
        url, [answer](bool success, std::shared_ptr<const Image> picture) {
          ++answer->calls;
          answer->success = success;
          answer->picture = std::move(picture);
        });
    return answer;
  }
  // False means the condition did not come true within the limit, which is why callers assert on
  // it before they read what a callback left behind.
  bool Until(const std::function<bool()>& done) { return engine->RunUntil(done, 10); }

  // A new run on the same data directory: new statics, an empty memory, the files kept.
  void Restart() {
    // The process id in the name keeps test processes that run side by side from using the same
    // folder.
    const fs::path kept =
        fs::temp_directory_path() / ("kolvisa-picture-restart-" + std::to_string(::getpid()));
    // Copying without an overwrite option fails on files that already exist, so leftovers under
    // this name have to go first.
    fs::remove_all(kept);
    fs::copy(platform::Paths::PersistentData(), kept, fs::copy_options::recursive);
    // The engine is replaced but server, console and errors live on, so a GET count taken after a
    // restart covers both runs.
    engine.reset();
    engine.emplace();
    // PersistentData() is asked again now that the new engine exists, so the files land where the
    // new run will look for them. Overwriting is allowed in case that run has already put files
    // there.
    fs::copy(kept, platform::Paths::PersistentData(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::remove_all(kept);
    InstallServices();
  }

  // An optional lets Restart end one engine and build the next in its place. The in_place tag
  // makes the first engine while the fixture is constructed, before SetUp reaches for the
  // services.
  std::optional<TestEngine> engine{std::in_place};
  LoopbackHttpServer server;
  ConsoleCapture console;
  std::vector<ErrorReport> errors;
};

fs::path TexturesFolder() {
  return platform::Paths::PersistentData() / "textures";
}

// Red on the server, blue in the file and then no file at all mark the three sources in turn. The
// second request must answer blue, which also shows that a finished download does not put its
// picture into memory; reading the file does.
TEST_F(PictureCaches, ADownloadIsWrittenThenReadFromDiskOnceThenAnsweredFromMemory) {
  const std::string url = server.Url("/leagues/banner.png?season=4");
  Serve("/leagues/banner.png", Png(kRed));

  auto first = Load(url);
  EXPECT_EQ(first->calls, 0) << "a download answers later";
  ASSERT_TRUE(Until([&] { return first->calls > 0; }));
  EXPECT_EQ(first->calls, 1);
  ASSERT_TRUE(first->success);
  ASSERT_TRUE(first->picture);
  EXPECT_EQ(first->picture->Pixel(2, 1), kRed);
  EXPECT_EQ(Gets("/leagues/banner.png"), 1);
  const fs::path file = DownloadableResourcesManager::LocalPath(url);
  EXPECT_EQ(file.parent_path(), TexturesFolder());
  EXPECT_EQ(FilesUnder(TexturesFolder()), 1);
  ASSERT_TRUE(Image::DecodePng(FileBytes(file)).has_value()) << "the file is a PNG";

  // The file now holds another picture: the second request can only have it from the disk.
  ASSERT_TRUE(Files::Write(file, Png(kBlue)));
  auto second = Load(url);
  EXPECT_EQ(second->calls, 1) << "answered before the call returns";
  EXPECT_TRUE(second->success);
  ASSERT_TRUE(second->picture);
  EXPECT_EQ(second->picture->Pixel(0, 0), kBlue);

  // With the file gone the third comes from memory, the copy the second read.
  ASSERT_TRUE(Files::Delete(file));
  auto third = Load(url);
  EXPECT_EQ(third->calls, 1);
  EXPECT_TRUE(third->success);
  // Compares pointers, so the third answer has to be the very object the second one received, not
  // an equal copy.
  EXPECT_EQ(third->picture, second->picture);
  // Gives a request that should not exist the time to reach the server before the count is taken.
  engine->Step(1);
  EXPECT_EQ(Gets("/leagues/banner.png"), 1) << "no further request";
  EXPECT_FALSE(Files::Exists(file));
  EXPECT_TRUE(errors.empty());
}

TEST_F(PictureCaches, AFileLeftByAnEarlierRunIsReadWithoutARequest) {
  const std::string url = server.Url("/themes/table.png");
  Serve("/themes/table.png", Png(kGreen));
  auto first = Load(url);
  ASSERT_TRUE(Until([&] { return first->calls > 0; }));

  // After this the memory is empty and the file is the one local source, so an answer inside the
  // call with the GET count still at 1 must come from disk.
  Restart();
  auto again = Load(url);
  EXPECT_EQ(again->calls, 1);
  EXPECT_TRUE(again->success);
  ASSERT_TRUE(again->picture);
  EXPECT_EQ(again->picture->Pixel(1, 1), kGreen);
  EXPECT_EQ(Gets("/themes/table.png"), 1);
}

TEST_F(PictureCaches, AFailedDownloadReportsAnErrorCallsBackEmptyWritesNothingAndIsTriedAgain) {
  struct Case {
    const char* label;
    int status;  // 0: a port where nothing listens
    std::string body;
  };
  // The 404 case carries a good PNG as its body, so the status alone has to cause the refusal. The
  // HTML case is the reverse: a good status with a body that does not decode.
  const std::vector<Case> cases = {
      {"not found", 404, Png(kRed)},
      {"server error", 500, ""},
      {"bytes that are no picture", 200, "<html>gone</html>"},
      {"nothing listening", 0, ""},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    errors.clear();
    // A path of its own for each case keeps the GET counts and the file names of the cases apart.
    const std::string path = "/fail/" + std::to_string(index++) + ".png";
    if (c.status != 0) Serve(path, c.body, c.status);
    // The loopback server is up for the whole test, so the refused connection needs another port.
    const std::string url = c.status != 0 ? server.Url(path) : "http://127.0.0.1:9" + path;

    auto answer = Load(url);
    ASSERT_TRUE(Until([&] { return answer->calls > 0; }));
    EXPECT_EQ(answer->calls, 1);
    EXPECT_FALSE(answer->success);
    EXPECT_FALSE(answer->picture);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].severity, platform::ErrorSeverity::Error);
    EXPECT_FALSE(errors[0].message.empty());
    EXPECT_FALSE(Files::Exists(DownloadableResourcesManager::LocalPath(url)));

    auto retry = Load(url);
    ASSERT_TRUE(Until([&] { return retry->calls > 0; }));
    EXPECT_FALSE(retry->success);
    // The list was cleared at the top of the case, so the count is 1 after the first call and 2
    // after the retry: a failure is reported anew and is not remembered as an answer.
    EXPECT_EQ(errors.size(), 2u);
    if (c.status != 0) {
      EXPECT_EQ(Gets(path), 2) << "a later call goes to the network again";
    }
  }
  EXPECT_EQ(FilesUnder(TexturesFolder()), 0);
}

TEST_F(PictureCaches, AnEmptyOrNonWebAddressIsRefusedWithoutARequestOrAFile) {
  // The list covers an empty text, foreign schemes, a host without a scheme and a scheme without a
  // host.
  const std::vector<std::string> addresses = {
      "",
      "file://" + (platform::Paths::PersistentData() / "secret.png").string(),
      "ftp://127.0.0.1/picture.png",
      "javascript:alert(1)",
      "127.0.0.1/picture.png",
      "http://",
  };
  for (const std::string& url : addresses) {
    SCOPED_TRACE(url);
    console.Clear();
    auto answer = Load(url);
    EXPECT_EQ(answer->calls, 1) << "answered at once";
    EXPECT_FALSE(answer->success);
    EXPECT_FALSE(answer->picture);
    // The empty address must be refused like the others, but no log line is demanded for it.
    if (!url.empty()) {
      EXPECT_TRUE(console.Contains(platform::LogLevel::Error, "not an http(s) address"));
    }
  }
  // The refusals have been answered already; this step gives a stray request time to show up.
  engine->Step(0.5);
  EXPECT_TRUE(server.Requests().empty());
  // A refused address differs from a failed download here: it logs to the console and raises no
  // error event.
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(FilesUnder(TexturesFolder()), 0);
}

TEST_F(PictureCaches, ACopyOnDiskThatDoesNotDecodeIsDeletedAndFetchedAgain) {
  const std::string url = server.Url("/deals/offer.png");
  Serve("/deals/offer.png", Png(kBlue));
  const fs::path file = DownloadableResourcesManager::LocalPath(url);
  // No download has run yet in this test, so the folder is made by hand before the broken file
  // goes into it.
  ASSERT_TRUE(Files::MakeDirectory(TexturesFolder()));
  // The text begins with the first four bytes of a PNG signature, so a glance at those would
  // accept it and decoding is what finds the damage.
  ASSERT_TRUE(Files::Write(file, std::string_view("\x89PNG truncated")));

  auto answer = Load(url);
  EXPECT_EQ(answer->calls, 0) << "the broken copy is not an answer";
  ASSERT_TRUE(Until([&] { return answer->calls > 0; }));
  EXPECT_TRUE(answer->success);
  ASSERT_TRUE(answer->picture);
  EXPECT_EQ(answer->picture->Pixel(0, 0), kBlue);
  EXPECT_EQ(Gets("/deals/offer.png"), 1);
  // Decoding the file again proves that the fetched picture replaced the broken bytes, not just
  // that the caller received one.
  const auto rewritten = Image::DecodePng(FileBytes(file));
  ASSERT_TRUE(rewritten.has_value());
  EXPECT_EQ(rewritten->Pixel(0, 0), kBlue);
}

TEST_F(PictureCaches, FileNamesAreTheHashOfTheWholeAddressInsideTheirFolder) {
  // This is the well-known SHA-256 digest of "abc", written as 64 lowercase hex digits for its 32
  // bytes.
  EXPECT_EQ(DownloadableResourcesManager::GetFileName("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // These addresses would go wrong as plain file names: two share their last part, one ends in
  // "..", one has a slash in its query, and one is longer than common file systems allow for a
  // name.
  const std::vector<std::string> addresses = {
      "https://cdn.example/a/banner.png", "https://cdn.example/b/banner.png",
      "https://cdn.example/..",           "https://cdn.example/",
      "https://cdn.example/x?a=1/2",      "https://cdn.example/" + std::string(400, 'n') + ".png",
  };
  std::vector<std::string> names;
  for (const std::string& url : addresses) {
    SCOPED_TRACE(url);
    const std::string name = DownloadableResourcesManager::GetFileName(url);
    EXPECT_EQ(name.size(), 64u);
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(fs::path(DownloadableResourcesManager::LocalPath(url)), TexturesFolder() / name);
    // Both caches derive the same name from an address. They stay apart because the manager writes
    // to the textures folder and the loader to the data directory itself.
    EXPECT_EQ(fs::path(ImageLoaderUtils::CachePath(url)), platform::Paths::PersistentData() / name);
    for (const std::string& seen : names) EXPECT_NE(name, seen) << "each address has a file of its own";
    names.push_back(name);
  }
}

TEST_F(PictureCaches, PreDownloadFetchesOnlyWhatNeitherMemoryNorDiskHolds) {
  auto& host = platform::SceneObject::Create("League").AddComponent<Host>();
  DownloadableResourcesManager& manager = *DownloadableResourcesManager::Instance();
  const std::string url = server.Url("/leagues/cup.png");
  Serve("/leagues/cup.png", Png(kRed));

  // The start line is expected right after StartRoutine, with no engine step between: the routine
  // runs at once up to its first wait.
  platform::RoutineHandle first = host.StartRoutine(manager.PreDownload(url));
  EXPECT_TRUE(console.Contains("[DownloadableResource] Start pre-downloading: " + url));
  ASSERT_TRUE(Until([&] { return first.done(); }));
  EXPECT_TRUE(console.Contains("[DownloadableResource] Pre-downloading done: " + url));
  EXPECT_TRUE(Files::Exists(DownloadableResourcesManager::LocalPath(url)));

  // On disk already; then in memory with the file gone; then no address at all.
  console.Clear();
  ASSERT_TRUE(host.StartRoutine(manager.PreDownload(url)).done());
  // Reading the file puts the picture into memory. Without this call the next PreDownload would
  // find neither copy once the file is deleted, and would go to the network.
  ASSERT_TRUE(manager.GetLocalTexture(url));
  ASSERT_TRUE(Files::Delete(DownloadableResourcesManager::LocalPath(url)));
  ASSERT_TRUE(host.StartRoutine(manager.PreDownload(url)).done());
  ASSERT_TRUE(host.StartRoutine(manager.PreDownload("")).done());
  // The console was cleared before these three calls, and finding no start line shows that each
  // ended before announcing a download.
  EXPECT_FALSE(console.Contains("pre-downloading"));
  EXPECT_EQ(Gets("/leagues/cup.png"), 1);

  // A failed download still ends with its "done" line.
  const std::string missing = server.Url("/leagues/missing.png");
  platform::RoutineHandle failed = host.StartRoutine(manager.PreDownload(missing));
  ASSERT_TRUE(Until([&] { return failed.done(); }));
  EXPECT_TRUE(console.Contains("[DownloadableResource] Pre-downloading done: " + missing));
  // The failure reaches the error event, so a caller that waits for the routine to finish cannot
  // take done() for success.
  EXPECT_EQ(errors.size(), 1u);
}

// ImageLoaderUtils: what one request reported.
struct Loaded {
  // Stays 0 after a failed load, because the loader runs its callback for successful loads and
  // leaves failures to the request object.
  int calls = 0;
  bool cacheLoad = false;
  std::shared_ptr<const Image> picture;
};

// Copies what the tests need while the callback runs. The returned request matters as much as the
// answer: when no callback comes, done() and error() are what shows that a load has ended and
// failed.
std::shared_ptr<CachedPictureRequest> Request(const std::string& url, const std::shared_ptr<Loaded>& loaded) {
  return ImageLoaderUtils::getCachedWWW(url, [loaded](const CachedPictureRequest& done) {
    ++loaded->calls;
    loaded->cacheLoad = done.isCacheLoad;
    loaded->picture = done.image();
  });
}

TEST_F(PictureCaches, TheLoaderKeepsTheDownloadedBytesAndReadsThemBackInThisRunAndTheNext) {
  const std::string url = server.Url("/popups/howto.png");
  const std::string bytes = Png(kRed);
  Serve("/popups/howto.png", bytes);
  const fs::path file = ImageLoaderUtils::CachePath(url);

  auto first = std::make_shared<Loaded>();
  auto request = Request(url, first);
  ASSERT_TRUE(request);
  EXPECT_FALSE(request->done()) << "handed back at once";
  EXPECT_FALSE(request->isCacheLoad);
  EXPECT_EQ(request->url, url);
  ASSERT_TRUE(Until([&] { return request->done(); }));
  EXPECT_EQ(first->calls, 1);
  EXPECT_FALSE(first->cacheLoad);
  ASSERT_TRUE(first->picture);
  EXPECT_EQ(first->picture->Pixel(0, 0), kRed);
  // Bytes are compared, not pixels: the loader stores the body as it arrived and does not encode
  // the picture again.
  EXPECT_EQ(FileBytes(file), bytes) << "the bytes as downloaded";
  EXPECT_TRUE(console.Contains("SAVING DOWNLOAD  " + url + " to " + file.string()));
  EXPECT_TRUE(console.Contains("SAVING DONE  " + url + " to " + file.string()));

  // A different picture in the file shows the second answer came from it.
  ASSERT_TRUE(Files::Write(file, Png(kGreen)));
  auto second = std::make_shared<Loaded>();
  request = Request(url, second);
  // The flag is already set when the request is handed back, before the file has been loaded.
  EXPECT_TRUE(request->isCacheLoad);
  EXPECT_TRUE(console.Contains("TRYING FROM CACHE " + url + "  file file://"));
  ASSERT_TRUE(Until([&] { return request->done(); }));
  EXPECT_EQ(second->calls, 1);
  EXPECT_TRUE(second->cacheLoad);
  ASSERT_TRUE(second->picture);
  EXPECT_EQ(second->picture->Pixel(0, 0), kGreen);
  EXPECT_TRUE(console.Contains("SUCCESS CACHE LOAD"));

  Restart();
  auto third = std::make_shared<Loaded>();
  request = Request(url, third);
  ASSERT_TRUE(Until([&] { return request->done(); }));
  EXPECT_EQ(third->calls, 1);
  EXPECT_TRUE(third->cacheLoad);
  ASSERT_TRUE(third->picture);
  // Green was written into the file during the first run and the server still offers red, so green
  // here means the new run read the kept file.
  EXPECT_EQ(third->picture->Pixel(0, 0), kGreen);
  EXPECT_EQ(Gets("/popups/howto.png"), 1) << "only the first request went to the network";
}

// Here the loader parts from the manager: a broken copy makes the manager download within the same
// call, while the loader ends the request with an error, removes the file and leaves the download
// to the next request.
TEST_F(PictureCaches, ACacheFileThatDoesNotDecodeGivesNoCallbackIsDeletedAndTheNextRequestFetches) {
  const std::string url = server.Url("/popups/gdpr.png");
  Serve("/popups/gdpr.png", Png(kBlue));
  const fs::path file = ImageLoaderUtils::CachePath(url);
  // The loader's files lie directly in the data directory, so no folder has to be made first.
  ASSERT_TRUE(Files::Write(file, std::string_view("not a picture at all")));

  auto broken = std::make_shared<Loaded>();
  auto request = Request(url, broken);
  EXPECT_TRUE(request->isCacheLoad);
  ASSERT_TRUE(Until([&] { return request->done(); }));
  // Runs on after the request is done, so that a late callback or a fallback download would show
  // in the checks below.
  engine->Step(0.5);
  EXPECT_EQ(broken->calls, 0);
  EXPECT_FALSE(request->error().empty());
  EXPECT_FALSE(request->image());
  EXPECT_FALSE(Files::Exists(file));
  EXPECT_TRUE(console.Contains("WWW ERROR "));
  EXPECT_EQ(Gets("/popups/gdpr.png"), 0);

  auto fetched = std::make_shared<Loaded>();
  request = Request(url, fetched);
  EXPECT_FALSE(request->isCacheLoad);
  ASSERT_TRUE(Until([&] { return request->done(); }));
  EXPECT_EQ(fetched->calls, 1);
  ASSERT_TRUE(fetched->picture);
  EXPECT_EQ(fetched->picture->Pixel(0, 0), kBlue);
  EXPECT_EQ(Gets("/popups/gdpr.png"), 1);
}

TEST_F(PictureCaches, ALoaderDownloadThatFailsGivesNoCallbackAndWritesNoFile) {
  struct Case {
    const char* label;
    int status;
    std::string body;
  };
  // As with the manager, one case pairs a good status with bad bytes and another a bad status with
  // a good picture, so neither check can stand in for the other.
  const std::vector<Case> cases = {
      {"bytes that do not decode", 200, "GIF89a but not really"},
      {"not found", 404, Png(kRed)},
      {"server error", 503, ""},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = "/popups/bad" + std::to_string(index++) + ".png";
    Serve(path, c.body, c.status);
    const std::string url = server.Url(path);
    auto loaded = std::make_shared<Loaded>();
    auto request = Request(url, loaded);
    ASSERT_TRUE(Until([&] { return request->done(); }));
    engine->Step(0.2);
    EXPECT_EQ(loaded->calls, 0);
    // The error text on the request is what tells this ending from a successful one, since done()
    // is true for both.
    EXPECT_FALSE(request->error().empty());
    EXPECT_FALSE(Files::Exists(ImageLoaderUtils::CachePath(url)));
    EXPECT_EQ(Gets(path), 1);
  }
}

TEST_F(PictureCaches, TheLoaderRefusesAddressesThatAreNotWebAddresses) {
  const std::string cached = server.Url("/popups/kept.png");
  ASSERT_TRUE(Files::Write(ImageLoaderUtils::CachePath(cached), Png(kRed)));
  const std::vector<std::string> addresses = {
      "",
      "file://" + ImageLoaderUtils::CachePath(cached),
      "file:///etc/hostname",
      "ftp://127.0.0.1/x.png",
      "data:image/png;base64,AAAA",
      "https://",
  };
  for (const std::string& url : addresses) {
    SCOPED_TRACE(url);
    console.Clear();
    auto loaded = std::make_shared<Loaded>();
    auto request = Request(url, loaded);
    ASSERT_TRUE(request);
    // A refused request still comes back as an object, already done and carrying an error, so
    // callers need no null check for a bad address.
    EXPECT_TRUE(request->done()) << "refused at once";
    EXPECT_FALSE(request->error().empty());
    EXPECT_TRUE(console.Contains(platform::LogLevel::Error, "not an http(s) address"));
    engine->Step(0.2);
    EXPECT_EQ(loaded->calls, 0);
  }
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(PictureCaches, TheLoaderRunsOnTheAppEventsObjectAndOnACoreManagerWithoutOne) {
  Serve("/popups/host.png", Png(kRed));
  const std::string url = server.Url("/popups/host.png");
  struct Case {
    const char* label;
    bool withHost;
  };
  for (const Case c : {Case{"app events present", true}, Case{"before the services", false}}) {
    SCOPED_TRACE(c.label);
    // The case before left its download on disk; without this the second case would be a cache
    // load and not a download.
    Files::Delete(ImageLoaderUtils::CachePath(url));
    console.Clear();
    platform::SceneObject& events = platform::SceneObject::Create("AppEventsManager");
    Host& host = events.AddComponent<Host>();
    Fake<FakeServices>().appEventsHost = [&]() -> platform::Component* {
      return c.withHost ? &host : nullptr;
    };

    // The asking screen goes away at once; the load lives on.
    auto loaded = std::make_shared<Loaded>();
    platform::SceneObject& screen = platform::SceneObject::Create("Screen");
    auto request = Request(url, loaded);
    // The request was made without reference to this object, and destroying it must not end the
    // load.
    platform::Scene::Destroy(&screen);
    ASSERT_TRUE(Until([&] { return request->done(); }));
    EXPECT_EQ(loaded->calls, 1);
    // The log line is expected exactly when the hook gives no component, which shows that the
    // loader fell back to another host.
    EXPECT_EQ(console.Contains("no app-events manager"), !c.withHost);
    // The hook refers to locals of this loop pass, so it is removed before they go out of scope.
    Fake<FakeServices>().appEventsHost = nullptr;
    platform::Scene::Destroy(&events);
    engine->RunFrames(1);
  }
}

// Entries are compared by pointer: the cache hands back the object it was given, and a second save
// under the same address takes the place of the first.
TEST_F(PictureCaches, TheMemberPhotoCacheAddsAndReplacesEntriesAndWritesNoFile) {
  TextureCacheManager& cache = *TextureCacheManager::Instance();
  std::shared_ptr<const Image> out;
  EXPECT_FALSE(cache.TryGetTexture("https://photos.example/7.jpg", out));
  EXPECT_FALSE(out);

  auto first = std::make_shared<const Image>(*Image::DecodePng(Png(kRed)));
  auto second = std::make_shared<const Image>(*Image::DecodePng(Png(kBlue)));
  cache.SaveTexture("https://photos.example/7.jpg", first);
  ASSERT_TRUE(cache.TryGetTexture("https://photos.example/7.jpg", out));
  EXPECT_EQ(out, first);
  cache.SaveTexture("https://photos.example/7.jpg", second);
  ASSERT_TRUE(cache.TryGetTexture("https://photos.example/7.jpg", out));
  EXPECT_EQ(out, second);
  EXPECT_FALSE(cache.TryGetTexture("https://photos.example/8.jpg", out));
  // Looks at the whole data directory, not just the textures folder, so a file written elsewhere
  // below it would count too.
  EXPECT_EQ(FilesUnder(platform::Paths::PersistentData()), 0);
}

// Yields an int at once, waits 2 s, yields a string, then waits 1 s more. The counter is raised
// after each wait, so it tells how far the routine has come, and the int it points to must outlive
// the routine.
platform::Routine CountThenName(int* stepsDone) {
  co_yield 1;
  co_await platform::Seconds{2};
  *stepsDone = 1;
  co_yield std::string("two");
  co_await platform::Seconds{1};
  *stepsDone = 2;
}

TEST_F(PictureCaches, CoroutineWithDataKeepsTheLastYieldedValueAndTheTargetsWaits) {
  auto& owner = platform::SceneObject::Create("Ranks").AddComponent<Host>();
  int stepsDone = 0;
  CoroutineWithData data(owner, CountThenName(&stepsDone));
  // No engine step has run yet: constructing the object already carries the target to its first
  // yield.
  ASSERT_TRUE(data.result.has_value());
  EXPECT_EQ(std::any_cast<int>(data.result), 1);

  // 1.5 s is short of the first wait of 2 s, so neither the counter nor the value may have moved.
  engine->Step(1.5);
  EXPECT_FALSE(data.coroutine.done()) << "the target's wait of 2 s still runs";
  EXPECT_EQ(stepsDone, 0);
  EXPECT_EQ(std::any_cast<int>(data.result), 1);

  // The clock now stands at 2.5 s, past the first wait but before the second can have ended.
  engine->Step(1);
  EXPECT_EQ(stepsDone, 1);
  // The value changes type from int to string between yields, so the type is checked before the
  // cast, which would throw on a mismatch.
  ASSERT_EQ(data.result.type(), typeid(std::string));
  EXPECT_EQ(std::any_cast<std::string>(data.result), "two");
  EXPECT_FALSE(data.coroutine.done());

  // The second wait began between 2 and 2.5 s and lasts one second, so it is over by 3.7 s in
  // total.
  engine->Step(1.2);
  EXPECT_EQ(stepsDone, 2);
  EXPECT_TRUE(data.target.done());
  EXPECT_TRUE(data.coroutine.done());
  EXPECT_EQ(std::any_cast<std::string>(data.result), "two") << "the last value yielded stays";
}

TEST_F(PictureCaches, ACoroutineWithDataGoneBeforeItsTargetLeavesTheTargetRunning) {
  auto& owner = platform::SceneObject::Create("Ranks").AddComponent<Host>();
  int stepsDone = 0;
  platform::RoutineHandle target;
  {
    CoroutineWithData data(owner, CountThenName(&stepsDone));
    // The handle is copied out because data ends with this block, and the target's state is still
    // needed afterwards.
    target = data.target;
  }
  // 3.5 s covers both waits, 2 s and 1 s, so the counter can reach 2 only if the target kept
  // running without its wrapper.
  engine->Step(3.5);
  EXPECT_EQ(stepsDone, 2);
  EXPECT_TRUE(target.done());
}

}  // namespace
