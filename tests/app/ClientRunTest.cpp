// Two runs of the client on one data directory: a first start on the login screen that leaves its
// settings and log behind, then a stored login that starts on the home screen with the first
// run's log loaded.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/image/Image.h"
#include "tests/app/KolvisaProcess.h"
#include "tests/platform/render/Golden.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackTcpServer.h"

namespace {

// Runs the client as a process of its own and judges it by its exit code, its captured output and
// the files it leaves under dir_. A test first sets up state through Prefs commands, environment
// variables or files written by hand, then hands the client a script of waits, key presses, taps
// and expectations. Settings and log pass from one run to the next through the data directory, so
// the order of the steps inside a test matters.
class ClientRun : public KolvisaDirectoryTest {
 protected:
  // Each call passes the same Data(), so a second Run in a test starts from what the first one
  // left. Tests that need further flags or a callback call RunKolvisa themselves.
  ProcessResult Run(const std::string& script) {
    return RunKolvisa({"--script", Script(script), "--data-dir", Data()});
  }
};

TEST_F(ClientRun, FirstStartShowsTheLoginScreenAndASecondStartWithAStoredLoginTheHomeScreen) {
  auto first = Run("expect LoginScreen\nwait 0.2\nquit\n");
  ASSERT_EQ(first.exitCode, 0) << first.output;
  ASSERT_TRUE(std::filesystem::exists(dir_ / "data" / "logs.txt")) << first.output;
  std::stringstream log;
  // The temporary stream lives until the end of this statement, long enough for its buffer to be
  // copied.
  log << std::ifstream(dir_ / "data" / "logs.txt").rdbuf();
  EXPECT_NE(log.str().find("Analytics log (Design Event): GUI:LoginScreen"), std::string::npos) << log.str();
  EXPECT_EQ(Prefs({"get", "LangType"}).output, "-1\n");

  // These two keys together make the stored login. They are set between the runs because a change
  // from the shell is refused while a client holds the directory.
  ASSERT_EQ(Prefs({"set", "LogInApproved", "int", "1"}).exitCode, 0);
  ASSERT_EQ(Prefs({"set", "MemberId", "int", "42"}).exitCode, 0);
  // This run does not enter the login screen, so the LoginScreen log line it expects can only come
  // from the log the first run wrote.
  auto second =
      Run("expect GameSelectionScreen(Clone)\n"
          "expect-log Analytics log (Design Event): GUI:LoginScreen\n"
          "expect-log Analytics log (Design Event): GUI:GameSelectionScreen\n"
          "quit\n");
  EXPECT_EQ(second.exitCode, 0) << second.output;
  EXPECT_NE(second.output.find("Current Game State GAMESELECTIONSCREEN"), std::string::npos) << second.output;
  // The script's expectation sees one moment, while the output covers the whole run: this rules
  // out a login screen passed through on the way to the home screen.
  EXPECT_EQ(second.output.find("Current Game State LOGINSCREEN"), std::string::npos) << second.output;
}

}  // namespace

namespace {

TEST_F(ClientRun, AsksTheServiceForItsVersionAndTheServerTimeAtStartWithEveryHeader) {
  testing_support::LoopbackHttpServer server;
  testing_support::ScriptedReply clock;
  clock.body = R"({"t1":0,"t2":0})";
  clock.contentType = "application/json";
  // The reply is in place before the client starts, since the time request belongs to its start.
  server.Reply("GET", "/sync/time", clock);
  const std::string base = server.Url("/");
  setenv("KOLVISA_SERVICE_URL", base.c_str(), 1);
  // The script does not wait for the requests themselves; the 1.5 seconds give them time to reach
  // the server before the client quits.
  auto run = Run("wait 1.5\nquit\n");
  // Cleared before the first ASSERT, which would leave the test on failure and let the variable
  // reach later tests in this process.
  unsetenv("KOLVISA_SERVICE_URL");
  ASSERT_EQ(run.exitCode, 0) << run.output;

  // Kept for the failure messages alone, to show which requests did arrive.
  std::vector<std::string> seen;
  bool version = false, time = false;
  for (const auto& request : server.Requests()) {
    seen.push_back(request.method + " " + request.target);
    if (request.path == "/versions/devicesVersion") version = true;
    if (request.path == "/sync/time") {
      time = true;
      // Searching backwards from position 0 can match only at the very start, so this is a prefix
      // test. The path compared above has no query, while target still carries it.
      EXPECT_EQ(request.target.rfind("/sync/time?t1=", 0), 0u) << request.target;
    }
    // Checked on every request the server received, not just the two looked for by path.
    for (const char* header :
         {"Content-Type", "appName", "appVersion", "deviceName", "deviceIdentifier", "deviceSystemName",
          "deviceModel", "systemVersion", "store", "X-signature", "Cache-Control", "Pragma"}) {
      // A header that is present with an empty value passes through the count.
      EXPECT_TRUE(request.headers.count(header) > 0 || !request.Header(header).empty())
          << request.target << " lacks " << header;
    }
  }
  // With no requests at all the loop checks nothing, so these two flags are what make a silent
  // client fail.
  EXPECT_TRUE(version) << testing::PrintToString(seen);
  EXPECT_TRUE(time) << testing::PrintToString(seen);
}

}  // namespace

namespace {

TEST_F(ClientRun, TheBackKeyOnTheHomeScreenAsksBeforeLeaving) {
  ASSERT_EQ(Prefs({"set", "LogInApproved", "int", "1"}).exitCode, 0);
  ASSERT_EQ(Prefs({"set", "MemberId", "int", "42"}).exitCode, 0);
  const std::string dialog = "DialogueUI/DialogueBox";
  // After CANCEL the box must be gone while its parent DialogueUI stays, and a second back key
  // must bring the box up again.
  auto cancel = Run("wait 3.5\nkey back\nwait 1\ntap " + dialog + "/dialogueParent/CANCEL\nwait 1\n" +
                    "expect GameSelectionScreen(Clone)\nexpect-gone " + dialog + "\nexpect DialogueUI\n" +
                    "key back\nwait 1\nexpect " + dialog + "\nquit\n");
  EXPECT_EQ(cancel.exitCode, 0) << cancel.output;
  // OK ends the client at once: the check after it never runs.
  auto ok =
      Run("wait 3.5\nkey back\nwait 1\ntap " + dialog + "/dialogueParent/OK\nwait 2\nexpect NoSuchObject\n");
  // A client that outlived the OK tap would reach the expectation of an object that does not exist
  // and fail, so zero shows that it left during the wait.
  EXPECT_EQ(ok.exitCode, 0) << ok.output;
}

}  // namespace

namespace {

// Counts matches that do not overlap, since each search resumes behind the last match: "aa" occurs
// once in "aaa". The part must not be empty, or the search would stay in place and never end.
int Occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

TEST_F(ClientRun, AnUnreadableStoreStartsSignedOutWithOneWarningThatSaysSo) {
  ASSERT_EQ(Prefs({"set", "LogInApproved", "int", "1"}).exitCode, 0);
  ASSERT_EQ(Prefs({"set", "MemberId", "int", "42"}).exitCode, 0);
  // Truncation replaces the store that holds the login, and the temporary stream closes at the end
  // of the statement, so the 4096 bytes are on disk before the client starts.
  std::ofstream(dir_ / "data" / "prefs.sqlite", std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
  auto run = Run("expect LoginScreen\nquit\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // An exact count, so a warning that is repeated fails as surely as a missing one.
  EXPECT_EQ(Occurrences(run.output, "cannot be read"), 1) << run.output;
  EXPECT_EQ(Occurrences(run.output, "the player was signed out"), 1) << run.output;
  // The unreadable store has to be kept under a new name with this prefix: zero would mean it was
  // lost, two that it was set aside twice.
  int aside = 0;
  for (auto& e : std::filesystem::directory_iterator(dir_ / "data"))
    if (e.path().filename().string().starts_with("prefs.sqlite.unreadable-")) ++aside;
  EXPECT_EQ(aside, 1);
}

TEST_F(ClientRun, ABrokenSettingsFileIsOneErrorAndTheClientRunsOnTheDefaults) {
  const auto config = dir_ / "client.json";
  // The object breaks off after a comma with no closing brace, so the file is not valid JSON
  // although its one setting is complete.
  std::ofstream(config) << "{\"ServiceUrl\": \"http://127.0.0.1:1/\",";
  setenv("KOLVISA_CONFIG", config.c_str(), 1);
  auto run = Run("expect LoginScreen\nwait 0.5\nquit\n");
  unsetenv("KOLVISA_CONFIG");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(Occurrences(run.output, config.string() + " is not a JSON object"), 1) << run.output;
  EXPECT_EQ(Occurrences(run.output, "using the built-in defaults"), 1) << run.output;
  // The broken file must not bring a second complaint about a single setting on top of the one
  // error.
  EXPECT_EQ(run.output.find("ServiceUrl setting is empty"), std::string::npos) << run.output;
}

// The first connect after a stored login, refused: the connecting dialog over the home screen,
// its backdrop dimming the screen to 30 % rather than hiding it, the title inside its bar; then
// the failed attempt's reconnect button with its label centred.
TEST_F(ClientRun, TheConnectingDialogDimsTheHomeScreenBehindIt) {
  ASSERT_EQ(Prefs({"set", "LogInApproved", "int", "1"}).exitCode, 0);
  ASSERT_EQ(Prefs({"set", "MemberId", "int", "42"}).exitCode, 0);
  // A member who has played before: the first-game tutorial would dim the screen as well.
  ASSERT_EQ(Prefs({"set", "MemberInfo", "text", R"({"Id":"42","QuorinGamesStarted":"3"})"}).exitCode, 0);
  std::uint16_t refusing = 0;
  // The returned descriptor holds the port for as long as it is open, so it is closed only after
  // the client has finished; a negative value means no port was reserved.
  const int reserved = testing_support::LoopbackTcpServer::ReservedRefusingPort(&refusing);
  ASSERT_GE(reserved, 0);
  setenv("KOLVISA_GAME_PORT", std::to_string(refusing).c_str(), 1);
  const std::string spinner = (dir_ / "connecting.png").string(), failed = (dir_ / "failed.png").string();
  // The first shot comes after 4.5 seconds, once the title has been checked, and the second 2.5
  // seconds later, when the attempt has failed. The adjacent literals join into one expect-text
  // line: the object's path, a space, then the expected text.
  auto run = RunKolvisa({"--unpaced", "--script",
                         Script("wait 4.5\nexpect-text DialogueUI/ReconnectPopup(Clone)/parentObj/titleLbl "
                                "Welcome! Please wait\nscreenshot " +
                                spinner + "\nwait 2.5\nscreenshot " + failed + "\nquit\n"),
                         "--data-dir", Data()});
  ::close(reserved);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  for (const auto& [file, golden] :
       {std::pair{spinner, "connecting_dialog_home"}, std::pair{failed, "connecting_dialog_home_failed"}}) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string why;
    const auto image = platform::Image::DecodePng(bytes.str(), &why);
    // Must stop the test here, because the next line dereferences the image. A screenshot that was
    // never written reads as no bytes and ends here too.
    ASSERT_TRUE(image.has_value()) << file << ": " << why;
    render_tests::ExpectGolden(*image, golden);
  }
}

}  // namespace

namespace {

// The screen's size as the setting gives it, drawn at that size; a size that does not read is one
// console line and the default.
TEST_F(ClientRun, TheScreenSizeSettingSizesTheScreenAndABadOneKeepsTheDefaultWithOneLine) {
  // The refused flag stands apart from the size because the default 1920x1080 can come with the
  // console line or without it.
  struct Case {
    const char* value;
    int width;
    int height;
    bool refused;
  };
  // "0x1080" has the right form but no width, so it is refused just like "1440 by 1080".
  for (const Case& c : {Case{"1440x1080", 1440, 1080, false}, Case{"1440 by 1080", 1920, 1080, true},
                        Case{"0x1080", 1920, 1080, true}, Case{"", 1920, 1080, false}}) {
    SCOPED_TRACE(c.value);
    setenv("KOLVISA_SCREEN_SIZE", c.value, 1);
    const std::string shot = (dir_ / "screen.png").string();
    auto run = RunKolvisa(
        {"--unpaced", "--script", Script("wait 0.2\nscreenshot " + shot + "\nquit\n"), "--data-dir", Data()});
    unsetenv("KOLVISA_SCREEN_SIZE");
    // Each case writes to the same screen.png, so a failed run must stop here rather than be
    // measured by the shot of the case before it.
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Occurrences(run.output, "is not WIDTHxHEIGHT"), c.refused ? 1 : 0) << run.output;
    if (c.refused) {
      EXPECT_NE(run.output.find("the screen stays 1920x1080"), std::string::npos) << run.output;
    }
    std::ifstream in(shot, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string why;
    const auto image = platform::Image::DecodePng(bytes.str(), &why);
    ASSERT_TRUE(image.has_value()) << why;
    EXPECT_EQ(image->width(), c.width);
    EXPECT_EQ(image->height(), c.height);
  }
}

}  // namespace

namespace {

// A file that is missing or cannot be opened gives an empty string, not an error, so callers that
// need the file to exist must check for that.
std::string FileBytes(const std::filesystem::path& file) {
  std::ostringstream bytes;
  bytes << std::ifstream(file, std::ios::binary).rdbuf();
  return bytes.str();
}

// One client at a time on a data directory: a second one, started while the first runs, leaves
// at once without writing, and so does a change from the shell; reading from the shell still works.
TEST_F(ClientRun, ASecondClientOnADirectoryInUseExitsAtOnceAndWritesNothing) {
  // Creates the store up front, so there are bytes to compare and a value to read while the first
  // client runs.
  ASSERT_EQ(Prefs({"set", "TestPackBought", "int", "1"}).exitCode, 0);
  const auto store = dir_ / "data" / "prefs.sqlite";
  // The long wait keeps the first client on the directory while the callback runs the other
  // commands.
  const std::string script = Script("expect LoginScreen\nwait 60\nquit\n");
  std::string before, after;
  ProcessResult second, change, read;
  auto first =
      RunKolvisa({"--script", script, "--data-dir", Data()}, "Current Game State LOGINSCREEN", "", "", [&] {
        // The two snapshots enclose the second client, the refused change and the read, so a write
        // by any of them shows up as a difference.
        before = FileBytes(store);
        second = RunKolvisa({"--script", script, "--data-dir", Data()});
        change = Prefs({"set", "TestPackBought", "int", "0"});
        read = Prefs({"get", "TestPackBought"});
        after = FileBytes(store);
      });
  EXPECT_EQ(second.exitCode, 2) << second.output;
  EXPECT_NE(second.output.find("is in use by another kolvisa"), std::string::npos) << second.output;
  EXPECT_EQ(second.output.find("Current Game State"), std::string::npos) << second.output;
  EXPECT_EQ(change.exitCode, 2) << change.output;
  EXPECT_NE(change.output.find("is in use by another kolvisa"), std::string::npos) << change.output;
  EXPECT_EQ(read.exitCode, 0) << read.output;
  // Still 1 although the change asked for 0: the refusal left the value alone, and reading works
  // beside a running client.
  EXPECT_EQ(read.output, "1\n");
  // Two empty strings would compare equal, so this makes sure the store was really read.
  EXPECT_FALSE(before.empty());
  // Compared as a plain condition so that a failure does not print two binary files.
  EXPECT_TRUE(after == before) << "the store changed while the first client ran";
  EXPECT_NE(first.output.find("Current Game State LOGINSCREEN"), std::string::npos) << first.output;
  // The first one gone, the directory is free again.
  EXPECT_EQ(Prefs({"get", "TestPackBought"}).output, "1\n");
  EXPECT_EQ(Prefs({"set", "TestPackBought", "int", "2"}).exitCode, 0);
}

// Paths that are not what they are named as: refused before anything runs, with the reason, and
// nothing made.
TEST_F(ClientRun, ADataDirectoryOrScriptOfTheWrongKindIsRefusedWithItsReasonAndNothingMade) {
  // dataIsFile decides both what is put at the data path before the run and what must be found
  // there afterwards.
  struct Case {
    const char* label;
    bool dataIsFile;
    std::vector<std::string> args;
    int exitCode;
    const char* says;
  };
  const std::string folder = (dir_ / "scripts").string();
  const std::string missing = (dir_ / "missing.txt").string();
  std::filesystem::create_directories(folder);
  const std::string quit = Script("quit\n");
  // A path of the wrong kind or a missing script ends with 2, while reading settings where no
  // store exists ends with 1.
  const std::vector<Case> cases = {
      {"data directory is a file", true, {"--script", quit, "--data-dir", Data()}, 2, "is not a directory"},
      {"prefs set on a data directory that is a file",
       true,
       {"prefs", "set", "K", "int", "1", "--data-dir", Data()},
       2,
       "is not a directory"},
      {"script is a folder", false, {"--script", folder, "--data-dir", Data()}, 2, "is a folder, not a file"},
      {"script is missing", false, {"--script", missing, "--data-dir", Data()}, 2, "(no such file)"},
      {"prefs list on a missing data directory",
       false,
       {"prefs", "list", "--data-dir", Data()},
       1,
       "there is no store"},
      {"prefs get on a missing data directory",
       false,
       {"prefs", "get", "K", "--data-dir", Data()},
       1,
       "there is no store"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Leaves nothing at the path for each case, whatever the one before put there; the check that
    // nothing was made relies on it.
    std::filesystem::remove_all(Data());
    if (c.dataIsFile) std::ofstream(Data()) << "not a directory";
    auto run = RunKolvisa(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Current Game State"), std::string::npos) << run.output;
    // A file in the directory's place must keep its exact text, and a path that was empty must
    // stay so, even after a prefs command that only reads.
    if (c.dataIsFile)
      EXPECT_EQ(FileBytes(Data()), "not a directory");
    else
      EXPECT_FALSE(std::filesystem::exists(Data()));
  }
}

}  // namespace
