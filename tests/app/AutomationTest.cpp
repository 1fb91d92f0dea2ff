// The kolvisa executable as a user runs it, and its option and script readers.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Automation.h"
#include "app/Runner.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Scene.h"
#include "platform/image/Image.h"
#include "platform/vendor/MessageBox.h"
#include "platform/vendor/Vendor.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Camera.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/InputField.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/PointerEvents.h"
#include "platform/widgets/Widget.h"
#include "platform/widgets/gestures/FlickGesture.h"
#include "platform/widgets/gestures/TransformGesture.h"
#include "tests/app/KolvisaProcess.h"
#include "tests/support/TestEngine.h"

namespace {

// The picture in the file, or why there is none.
std::optional<platform::Image> ReadPng(const std::filesystem::path& file, std::string& why) {
  // Gives no picture both when the file cannot be opened and when its bytes do not decode, with
  // the reason in why. Callers assert on the result first and print the reason.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = "no file " + file.string();
    return std::nullopt;
  }
  std::stringstream bytes;
  bytes << in.rdbuf();
  return platform::Image::DecodePng(bytes.str(), &why);
}

// Each test starts the executable as a process of its own and judges it by exit code and output.
// The codes seen here are 0 for success, 1 for a setting that is not there or a store that cannot
// be read, 2 for bad options or a bad script, 3 for a script step that failed and 4 for a
// screenshot not written at the end.
class KolvisaRun : public KolvisaDirectoryTest {
 protected:
  // The demonstration scene (a button and a label to drive) and the test's data directory; its
  // frames run unpaced unless the test is about real time.
  std::vector<std::string> With(std::vector<std::string> args, bool paced = false) {
    // Only the first argument is looked at. Prefs commands refuse options that belong to a client
    // run, so they get the data directory alone; a test that puts something before prefs builds
    // its arguments itself.
    if (args.empty() || args.front() != "prefs") {
      args.push_back("--scene");
      args.push_back("Demo");
      if (!paced) args.push_back("--unpaced");
    }
    // Each run is kept to the test's own directory, so no settings of the user running the tests
    // are read or changed.
    args.push_back("--data-dir");
    args.push_back(Data());
    return args;
  }
};

TEST_F(KolvisaRun, RunsForTheGivenSecondsAndExitsCleanly) {
  auto r = RunKolvisa(With({"--seconds", "2"}, /*paced=*/true));
  EXPECT_EQ(r.exitCode, 0) << r.output;
}

// The counter goes from "Not tapped yet" to "Tapped 1" and, through the wildcard path, to "Tapped
// 2". The last check names the screen and not the label, so a label below the object satisfies it,
// and the quotes are not part of the text.
TEST_F(KolvisaRun, ScriptTapsTheButtonAndSeesTheLabelChange) {
  auto r = RunKolvisa(With({"--script", Script("expect DemoScreen/TapButton\n"
                                               "expect-text DemoScreen/Counter Not tapped yet\n"
                                               "tap DemoScreen/TapButton\n"
                                               "expect-text DemoScreen/Counter Tapped 1\n"
                                               "tap DemoScreen/*\n"
                                               "expect-text DemoScreen \"Tapped 2\"\n"
                                               "quit\n")}));
  EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST_F(KolvisaRun, WrongExpectationExitsThreeAndSaysWhatWasThere) {
  auto r = RunKolvisa(
      With({"--script", Script("tap DemoScreen/TapButton\nexpect-text DemoScreen/Counter Tapped 5\n")}));
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_NE(r.output.find("script line 2"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("\"Tapped 1\""), std::string::npos) << r.output;
}

TEST_F(KolvisaRun, MissingObjectNamesWhatExistsAtThatLevel) {
  auto r = RunKolvisa(With({"--script", Script("tap DemoScreen/OkButton\n")}));
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_NE(r.output.find("no object \"OkButton\" under \"DemoScreen\""), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("TapButton"), std::string::npos) << r.output;
}

// The label has no collider, so the touch falls at its place in the middle of the 1920 by 1080
// screen, which is (960, 540), and finds nothing.
TEST_F(KolvisaRun, TappingSomethingWithoutAColliderFailsAndSaysSo) {
  auto r = RunKolvisa(With({"--script", Script("tap DemoScreen/Counter\n")}));
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_NE(r.output.find("the object has no collider; the touch at (960, 540) hits nothing instead"),
            std::string::npos)
      << r.output;
}

TEST_F(KolvisaRun, TapOnACoveredOrDisabledButtonExitsThreeAndSaysWhatWasHit) {
  // A small set of resources with a covered and a disabled button takes the place of the game's
  // own for these two runs.
  const std::string resources = (testing_support::TestEngine::FixtureResources() / "Automation").string();
  auto covered = RunKolvisa(With({"--script", Script("tap Menu/Play\n")}), "", resources);
  EXPECT_EQ(covered.exitCode, 3);
  EXPECT_NE(covered.output.find("script line 1: tap Menu/Play failed: the touch at (960, 540) hits "
                                "\"Menu/Notice\" instead"),
            std::string::npos)
      << covered.output;

  auto disabled = RunKolvisa(With({"--script", Script("tap Menu/Shop\n")}), "", resources);
  EXPECT_EQ(disabled.exitCode, 3);
  EXPECT_NE(disabled.output.find("tap Menu/Shop failed: the button is disabled"), std::string::npos)
      << disabled.output;
}

TEST_F(KolvisaRun, UnknownCommandExitsTwoBeforeAnythingRuns) {
  auto r = RunKolvisa(With({"--script", Script("dump\nfly DemoScreen\n")}));
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.output.find("line 2"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("TapButton"), std::string::npos) << "the dump ran: " << r.output;
}

// The indentation shows the depth: Counter is a child of the screen with two spaces, Caption a
// grandchild with four.
TEST_F(KolvisaRun, DumpSceneListsObjectsComponentsAndLabelTexts) {
  auto r = RunKolvisa(With({"--frames", "2", "--dump-scene"}));
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("DemoScreen  tag=DemoScreen"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("  Counter  [Label \"Not tapped yet\"]"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("    Caption  [Label \"Tap\"]"), std::string::npos) << r.output;
}

TEST_F(KolvisaRun, UnpacedRunCountsGameTimeInFramesNotRealSeconds) {
  // A minute of waiting and a minute of --seconds pass in frames, far sooner than a real minute.
  const auto start = std::chrono::steady_clock::now();
  // The tap and the counter check come after the wait, so the run cannot pass by ending early.
  auto waited = RunKolvisa(With({"--script", Script("wait 60\ntap DemoScreen/TapButton\n"
                                                    "expect-text DemoScreen/Counter Tapped 1\n")}));
  EXPECT_EQ(waited.exitCode, 0) << waited.output;
  auto timed = RunKolvisa(With({"--seconds", "60", "--dump-scene"}));
  EXPECT_EQ(timed.exitCode, 0) << timed.output;
  EXPECT_NE(timed.output.find("Counter  [Label \"Not tapped yet\"]"), std::string::npos) << timed.output;
  // Two minutes of game time in all must take less than one minute of real time.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

TEST_F(KolvisaRun, TerminationSignalQuitsCleanly) {
  // The dump prints TapButton, which tells that the client is up before the signal is sent. The
  // run is paced so that the following wait lasts a real minute and the process is still there to
  // be stopped.
  auto r = RunKolvisa(With({"--script", Script("dump\nwait 60\n")}, /*paced=*/true), "TapButton");
  EXPECT_EQ(r.exitCode, 0) << r.output;
}

// Covers the four ordinary ends of a run: time over, frames over, script at its end, and quit. In
// the last case a wait follows quit and must not be carried out.
TEST_F(KolvisaRun, ScreenshotOptionWritesTheLastFrameHoweverTheRunEnds) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"seconds", {"--seconds", "1"}},
      {"frames", {"--frames", "3"}},
      {"script end", {"--script", Script("tap DemoScreen/TapButton\n")}},
      {"script quit", {"--script", Script("quit\nwait 60\n")}},
  };
  for (auto& c : cases) {
    const auto shot = dir_ / (std::string(c.name) + ".png");
    c.args.insert(c.args.end(), {"--screenshot", shot.string()});
    auto r = RunKolvisa(With(c.args));
    EXPECT_EQ(r.exitCode, 0) << c.name << ": " << r.output;
    std::string why;
    auto picture = ReadPng(shot, why);
    ASSERT_TRUE(picture) << c.name << ": " << why;
    EXPECT_EQ(picture->width(), 1920) << c.name;
    EXPECT_EQ(picture->height(), 1080) << c.name;
  }
}

TEST_F(KolvisaRun, ScriptScreenshotWritesRelativeToTheCurrentDirectory) {
  // The folder is made first, because a screenshot into a folder that does not exist fails, as the
  // next test shows.
  std::filesystem::create_directories(dir_ / "shots");
  // The relative paths are resolved against the working directory given as the last argument. The
  // second name holds a space and is quoted in the script.
  auto r = RunKolvisa(With({"--script", Script("screenshot shots/before.png\n"
                                               "tap DemoScreen/TapButton\n"
                                               "screenshot \"shots/after tap.png\"\n")}),
                      "", "", dir_.string());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  for (const char* name : {"before.png", "after tap.png"}) {
    std::string why;
    auto picture = ReadPng(dir_ / "shots" / name, why);
    ASSERT_TRUE(picture) << name << ": " << why;
    EXPECT_EQ(picture->width(), 1920) << name;
    EXPECT_EQ(picture->height(), 1080) << name;
  }
}

TEST_F(KolvisaRun, UnwritableScreenshotIsAnErrorWithItsOwnExitCode) {
  // The path holds spaces and is put into the scripts below without quotes, so screenshot has to
  // take the rest of the line as its file.
  const std::string nowhere = (dir_ / "no such folder" / "shot.png").string();
  auto atExit = RunKolvisa(With({"--frames", "2", "--screenshot", nowhere}));
  EXPECT_EQ(atExit.exitCode, 4) << atExit.output;
  EXPECT_NE(atExit.output.find("kolvisa: the screenshot " + nowhere + " was not written"), std::string::npos)
      << atExit.output;

  // Inside a script the unwritable file is a failed step like others, so the code is 3 with the
  // line number and not 4.
  auto inScript = RunKolvisa(With({"--script", Script("dump\nscreenshot " + nowhere + "\nquit\n")}));
  EXPECT_EQ(inScript.exitCode, 3) << inScript.output;
  EXPECT_NE(inScript.output.find("script line 2: screenshot " + nowhere + " failed"), std::string::npos)
      << inScript.output;

  // Both the script and the final screenshot fail here. The script decides the exit code, yet the
  // screenshot is still attempted and its failure reported.
  auto both = RunKolvisa(With({"--script", Script("expect DemoScreen/Nothing\n"), "--screenshot", nowhere}));
  EXPECT_EQ(both.exitCode, 3) << "the script's failure comes first: " << both.output;
  EXPECT_NE(both.output.find("was not written"), std::string::npos) << both.output;
}

TEST_F(KolvisaRun, BadOptionExitsTwoWithUsage) {
  for (auto args : std::vector<std::vector<std::string>>{
           {"--fast"}, {"--seconds", "soon"}, {"--frames"}, {"--screenshot"}, {"--screenshot", ""}}) {
    // Passed without With, which would append more options: a bare --frames would then be followed
    // by --scene and take that as its value.
    auto r = RunKolvisa(args);
    EXPECT_EQ(r.exitCode, 2) << args[0];
    EXPECT_NE(r.output.find("usage: kolvisa"), std::string::npos) << r.output;
  }
}

// The two runs share nothing but the data directory, so the 7 must have gone through the store on
// disk. The output of get is the bare value and a line end, fit for use in a shell.
TEST_F(KolvisaRun, PrefsSetInOneProcessIsReadByTheNext) {
  auto set = RunKolvisa(With({"prefs", "set", "MemberId", "int", "7"}));
  ASSERT_EQ(set.exitCode, 0) << set.output;
  auto get = RunKolvisa(With({"prefs", "get", "MemberId"}));
  EXPECT_EQ(get.exitCode, 0) << get.output;
  EXPECT_EQ(get.output, "7\n");

  EXPECT_EQ(RunKolvisa(With({"prefs", "set", "Volume", "float", "0.5"})).exitCode, 0);
  EXPECT_EQ(RunKolvisa(With({"prefs", "set", "Name", "text", "Sam Lee"})).exitCode, 0);
  EXPECT_EQ(RunKolvisa(With({"prefs", "delete", "Volume"})).exitCode, 0);
  auto list = RunKolvisa(With({"prefs", "list"}));
  EXPECT_EQ(list.output, "MemberId int 7\nName text Sam Lee\n");
  // A deleted setting is reported by the code 1, the same as one that was not set.
  EXPECT_EQ(RunKolvisa(With({"prefs", "get", "Volume"})).exitCode, 1);
}

// The expiry setting has a name that starts with the token's and is still printed, so hiding goes
// by the whole name. A hidden setting can be deleted as usual, and afterwards get reports it as
// absent instead of printing "(hidden)".
TEST_F(KolvisaRun, PrefsShowTheStoredServiceTokenHiddenAsASecretSetting) {
  ASSERT_EQ(RunKolvisa(With({"prefs", "set", "ServiceToken", "text", "tok-s3cr3t"})).exitCode, 0);
  ASSERT_EQ(RunKolvisa(With({"prefs", "set", "ServiceTokenExpiry", "text", "1767272400000"})).exitCode, 0);
  auto list = RunKolvisa(With({"prefs", "list"}));
  EXPECT_EQ(list.exitCode, 0) << list.output;
  EXPECT_EQ(list.output, "ServiceToken text (hidden)\nServiceTokenExpiry text 1767272400000\n");
  auto get = RunKolvisa(With({"prefs", "get", "ServiceToken"}));
  EXPECT_EQ(get.exitCode, 0) << get.output;
  EXPECT_EQ(get.output, "(hidden)\n");
  EXPECT_EQ(RunKolvisa(With({"prefs", "delete", "ServiceToken"})).exitCode, 0);
  EXPECT_EQ(RunKolvisa(With({"prefs", "get", "ServiceToken"})).exitCode, 1);
}

// The rows are a command without an action, a value that is not an integer, a type that does not
// exist, a number with a letter after it, a get without a name, and an unknown action. The number
// must use up the whole word, so 1.5x is not read as 1.5.
TEST_F(KolvisaRun, BadPrefsCommandExitsTwoAndChangesNothing) {
  const std::vector<std::vector<std::string>> bad = {{"prefs"},
                                                     {"prefs", "set", "MemberId", "int", "seven"},
                                                     {"prefs", "set", "MemberId", "bool", "1"},
                                                     {"prefs", "set", "Volume", "float", "1.5x"},
                                                     {"prefs", "get"},
                                                     {"prefs", "rename", "A", "B"}};
  for (const auto& args : bad) {
    auto r = RunKolvisa(With(args));
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("usage: kolvisa"), std::string::npos) << r.output;
  }
  // Not even the data directory was made.
  const auto list = RunKolvisa(With({"prefs", "list"}));
  EXPECT_NE(list.output.find("there is no store"), std::string::npos) << list.output;
}

TEST_F(KolvisaRun, PrefsTakesTheDataDirectoryBeforeOrAfterTheCommand) {
  auto before = RunKolvisa({"--data-dir", Data(), "prefs", "set", "MemberId", "int", "42"});
  ASSERT_EQ(before.exitCode, 0) << before.output;
  auto after = RunKolvisa({"prefs", "get", "MemberId", "--data-dir", Data()});
  EXPECT_EQ(after.exitCode, 0) << after.output;
  EXPECT_EQ(after.output, "42\n");
  auto list = RunKolvisa({"--data-dir", Data(), "prefs", "list"});
  EXPECT_EQ(list.output, "MemberId int 42\n");
  // The one after the command is the later word, so it wins.
  const std::string other = (dir_ / "other").string();
  // The first directory was not written to, so the answer 42 can only come from the second.
  EXPECT_EQ(RunKolvisa({"--data-dir", other, "prefs", "get", "MemberId", "--data-dir", Data()}).output,
            "42\n");

  // Options of a client run are refused by name and not silently ignored.
  auto clientOption = RunKolvisa({"--seconds", "1", "--data-dir", Data(), "prefs", "list"});
  EXPECT_EQ(clientOption.exitCode, 2) << clientOption.output;
  EXPECT_NE(clientOption.output.find("--seconds does not go with prefs"), std::string::npos)
      << clientOption.output;
}

TEST_F(KolvisaRun, PrefsReportsAnUnreadableStoreAndLeavesItAsItIs) {
  std::filesystem::create_directories(Data());
  const auto store = std::filesystem::path(Data()) / "prefs.sqlite";
  // A run of 4096 equal letters lacks the header an SQLite file starts with, so SQLite itself
  // reports that it is not a database.
  const std::string garbage(4096, 'x');
  // The temporary stream closes at the end of this statement, so all the bytes are in the file
  // before the first process opens it.
  std::ofstream(store, std::ios::binary) << garbage;
  const std::vector<std::vector<std::string>> commands = {{"prefs", "list"},
                                                          {"prefs", "get", "MemberId"},
                                                          {"prefs", "set", "MemberId", "int", "7"},
                                                          {"prefs", "delete", "MemberId"}};
  // The two changing commands are refused just as the reading ones are. None of them may replace
  // the file with a new store, since the user's settings might still be recovered from it.
  for (const auto& command : commands) {
    auto r = RunKolvisa(With(command));
    EXPECT_EQ(r.exitCode, 1) << command[1] << ": " << r.output;
    EXPECT_NE(r.output.find("cannot be read (file is not a database)"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("left as it is"), std::string::npos) << r.output;
  }
  std::stringstream bytes;
  bytes << std::ifstream(store, std::ios::binary).rdbuf();
  EXPECT_EQ(bytes.str(), garbage);
  std::vector<std::string> files;
  // Beside the lock file a change holds, nothing was added: no copy set aside.
  for (auto& e : std::filesystem::directory_iterator(Data()))
    if (e.path().filename() != "kolvisa.lock") files.push_back(e.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"prefs.sqlite"});
}

TEST_F(KolvisaRun, APrefsChangeThatCannotBeSavedExitsWithItsOwnCode) {
  ASSERT_EQ(RunKolvisa(With({"prefs", "set", "MemberId", "int", "7"})).exitCode, 0);
  // Another process in the middle of its own save holds the store's write lock.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((std::filesystem::path(Data()) / "prefs.sqlite").c_str(), &other), SQLITE_OK);
  // IMMEDIATE takes the write lock at once. A plain BEGIN would hold no lock until its first
  // write, and the commands below would then succeed.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  for (const auto& command : std::vector<std::vector<std::string>>{{"prefs", "set", "MemberId", "int", "8"},
                                                                   {"prefs", "delete", "MemberId"}}) {
    auto r = RunKolvisa(With(command));
    // A save that failed has a code of its own, so a calling script can tell it from a setting
    // that is not there.
    EXPECT_EQ(r.exitCode, app::kExitPrefsSaveFailed) << command[1] << ": " << r.output;
    EXPECT_NE(r.exitCode, app::kExitPrefsNotFound);
    EXPECT_NE(r.output.find("was not saved"), std::string::npos) << r.output;
  }
  // Reading is not writing: the lock does not stop it.
  auto get = RunKolvisa(With({"prefs", "get", "MemberId"}));
  EXPECT_EQ(get.exitCode, 0) << get.output;
  // Still 7: neither the refused set to 8 nor the refused delete left a trace.
  EXPECT_EQ(get.output, "7\n");
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
}

// One script with all these commands in turn, checked first by the order of their kinds and then
// by the fields each one fills. The numbers below are positions among the commands, so comments
// and blank lines take up none.
TEST(ScriptReader, ReadsEveryCommand) {
  auto parsed = app::ParseScript(
      "# comment\n\nwait 1.5\ntap A/B\nkey back\nexpect A/*/C\nexpect-text A/B Hello there\n"
      "expect-text A \"quoted text\"\npause\nresume\ndump\nquit\n"
      "type A/Field 42 apples\ndrag A/Card 120 -40.5\nswipe left\npress-box 1\n"
      "screenshot shots/table view.png\n"
      "wait-for 20 A/Popup(Clone)\nwait-text 5 A/Lbl Your turn now\nplay-card 30\nplay-hand 60\n");
  ASSERT_EQ(parsed.error, "");
  using K = app::ScriptCommand::Kind;
  std::vector<K> kinds;
  for (const auto& c : parsed.commands) kinds.push_back(c.kind);
  EXPECT_EQ(kinds,
            (std::vector<K>{K::Wait, K::Tap, K::KeyBack, K::Expect, K::ExpectText, K::ExpectText, K::Pause,
                            K::Resume, K::Dump, K::Quit, K::Type, K::Drag, K::Swipe, K::PressBox,
                            K::Screenshot, K::WaitFor, K::WaitText, K::PlayCard, K::PlayHand}));
  EXPECT_DOUBLE_EQ(parsed.commands[0].seconds, 1.5);
  EXPECT_EQ(parsed.commands[0].line, 3);
  // Text without quotes runs to the end of the line with its spaces kept; in the next command the
  // quotes around the text are removed.
  EXPECT_EQ(parsed.commands[4].text, "Hello there");
  EXPECT_EQ(parsed.commands[5].text, "quoted text");
  EXPECT_EQ(parsed.commands[10].path, "A/Field");
  EXPECT_EQ(parsed.commands[10].text, "42 apples");
  EXPECT_EQ(parsed.commands[11].path, "A/Card");
  EXPECT_FLOAT_EQ(parsed.commands[11].dx, 120);
  EXPECT_FLOAT_EQ(parsed.commands[11].dy, -40.5f);
  // The direction of a swipe is kept in text, while the file of a screenshot goes into path and
  // may hold a space without quotes.
  EXPECT_EQ(parsed.commands[12].text, "left");
  EXPECT_EQ(parsed.commands[13].index, 1);
  EXPECT_EQ(parsed.commands[14].path, "shots/table view.png");
  EXPECT_DOUBLE_EQ(parsed.commands[15].seconds, 20);
  EXPECT_EQ(parsed.commands[15].path, "A/Popup(Clone)");
  EXPECT_EQ(parsed.commands[16].path, "A/Lbl");
  EXPECT_EQ(parsed.commands[16].text, "Your turn now");
  EXPECT_DOUBLE_EQ(parsed.commands[18].seconds, 60);
}

// Covers words left out, words too many, numbers that do not parse and negative times. Only part
// of each message is compared, so its ending can change freely.
TEST(ScriptReader, RefusesBadLinesWithTheirNumber) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"jump\n", "line 1: unknown command \"jump\""},
      {"wait\n", "line 1: wait needs a number"},
      {"wait -1\n", "line 1: wait needs a number"},
      {"dump\nwait soon\n", "line 2: wait needs a number"},
      {"tap\n", "line 1: tap needs one PATH"},
      {"tap A B\n", "line 1: tap needs one PATH"},
      {"key home\n", "line 1: the only key is"},
      {"quit now\n", "line 1: quit takes nothing"},
      {"expect-text\n", "line 1: expect-text needs PATH and TEXT"},
      {"type A/Field\n", "line 1: type needs PATH and TEXT"},
      {"type-file A/Field\n", "line 1: type-file needs PATH and FILE"},
      {"drag A/Card 10\n", "line 1: drag needs PATH DX DY"},
      {"drag A/Card ten 5\n", "line 1: drag needs PATH DX DY"},
      {"hold A/Badge\n", "line 1: hold needs PATH and a number of seconds"},
      {"hold A/Badge -1\n", "line 1: hold needs PATH and a number of seconds"},
      {"swipe sideways\n", "line 1: swipe needs left, right, up or down"},
      {"press-box ok\n", "line 1: press-box needs a button number"},
      {"screenshot\n", "line 1: screenshot needs a FILE"},
      {"wait-for A/B\n", "line 1: wait-for needs SECONDS and PATH"},
      {"wait-for 5 A/B C\n", "line 1: wait-for takes one PATH"},
      {"wait-text 5 A/B\n", "line 1: wait-text needs SECONDS, PATH and TEXT"},
      {"play-card\n", "line 1: play-card needs a number of seconds"},
      {"play-hand soon\n", "line 1: play-hand needs a number of seconds"},
  };
  for (const auto& c : cases) {
    auto parsed = app::ParseScript(c.script);
    EXPECT_NE(parsed.error.find(c.message), std::string::npos) << c.script << " gave: " << parsed.error;
    // One bad line empties the whole result, even where a good line came before it, as in the dump
    // followed by a bad wait. A caller can therefore not run half a script.
    EXPECT_TRUE(parsed.commands.empty());
  }
}

// The options that take a value are optionals, so one that was not given can be told from one
// given as zero or empty.
TEST(OptionReader, ReadsTheOptions) {
  auto r = app::ParseOptions({"--seconds", "2.5", "--frames", "10", "--script", "s.txt", "--dump-scene",
                              "--data-dir", "/tmp/d", "--screenshot", "shot.png", "--unpaced"});
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.options.unpaced);
  EXPECT_DOUBLE_EQ(*r.options.seconds, 2.5);
  EXPECT_EQ(*r.options.frames, 10);
  EXPECT_EQ(*r.options.script, "s.txt");
  EXPECT_EQ(*r.options.dataDir, "/tmp/d");
  EXPECT_TRUE(r.options.dumpScene);
  EXPECT_EQ(*r.options.screenshot, "shot.png");
}

// Each side may be from 1 to 8192 pixels: 8192 is taken and 8193 refused. The separator is a small
// x, and the whole text must fit, so a leading space or a third number is refused too.
TEST(ScreenSizeReader, ReadsWidthByHeightInPixelsAndRefusesTheRest) {
  struct Case {
    const char* text;
    int width;  // 0: refused
    int height;
  };
  for (const Case& c : {Case{"1440x1080", 1440, 1080}, Case{"1x1", 1, 1}, Case{"8192x8192", 8192, 8192},
                        Case{"8193x1080", 0, 0}, Case{"0x1080", 0, 0}, Case{"-1440x1080", 0, 0},
                        Case{"1440X1080", 0, 0}, Case{"1440x", 0, 0}, Case{"x1080", 0, 0},
                        Case{"1440x1080x2", 0, 0}, Case{" 1440x1080", 0, 0}, Case{"", 0, 0}}) {
    const std::optional<app::ScreenSize> size = app::ParseScreenSize(c.text);
    // Refused rows stop here, before the size is read from an empty optional.
    if (c.width == 0) {
      EXPECT_FALSE(size) << c.text;
      continue;
    }
    ASSERT_TRUE(size) << c.text;
    EXPECT_EQ(size->width, c.width) << c.text;
    EXPECT_EQ(size->height, c.height) << c.text;
  }
}

// ---- Touch commands on a scene in this process ---------------------------------------------

using platform::SceneObject;

// Runs its function once a frame.
struct FrameHook : platform::Component {
  std::function<void()> onFrame;
  void Update() override {
    // Calling an empty std::function throws, so the hook can stand in the scene before its
    // function is set.
    if (onFrame) onFrame();
  }
};

// A drag arrives as several small movements, so they are added up, and the ends are counted to
// show that the finger was lifted exactly once.
struct DragProbe : platform::Component, platform::PointerHandler {
  platform::Vector2 moved;
  int ends = 0;
  void OnPointerDrag(platform::Vector2 delta) override { moved = moved + delta; }
  void OnPointerDragEnd() override { ++ends; }
};

// Here the script runner works inside the test process on a scene built by the test. Box puts
// objects under Screen, so a script reaches them as Screen/Name, and Run plays a script against
// the same engine; what the runner writes lands in out and err.
class ScriptOnScene : public ::testing::Test {
 public:
  // A 300 x 100 widget with a collider, centred at (x, y) in UI space.
  SceneObject& Box(const char* name, float x = 0, float y = 0) {
    SceneObject& o = SceneObject::Create(name, &screen);
    o.transform().SetLocalPosition({x, y, 0});
    o.AddComponent<platform::Widget>().SetDimensions(300, 100);
    o.AddComponent<platform::BoxCollider2D>();
    return o;
  }

 protected:
  // Runs the script a frame at a time, as the client does, until it stops.
  app::ScriptRunner::Status Run(const std::string& script) {
    // A script with a mistake in it is reported here, apart from a failure while running.
    auto parsed = app::ParseScript(script);
    EXPECT_EQ(parsed.error, "");
    // A new runner for each call, so a test can play several scripts one after the other while the
    // scene keeps its state. The clock handed to the runner starts again at zero each time.
    app::ScriptRunner runner(parsed.commands, out, err);
    // The limit keeps a script that does not end from hanging the test: after 300 frames the
    // result is Running, which matches neither Finished nor Failed. A script must fit its waits
    // and holds into that many frames.
    for (int frame = 0; frame < 300; ++frame) {
      engine.RunFrames(1);
      auto status = runner.Step(engine.engine(), frame * testing_support::TestEngine::kFrame);
      if (status != app::ScriptRunner::Status::Running) return status;
    }
    return app::ScriptRunner::Status::Running;
  }

  // Members are built in the order they are declared, so the engine is there before Screen is
  // created in its scene.
  testing_support::TestEngine engine;
  SceneObject& screen = SceneObject::Create("Screen");
  std::ostringstream out, err;
};

// The boxes are answered in the order they were shown, and buttons count from zero. So press-box 1
// picks not_now in the first box, and press-box 0 then picks ok in the second.
TEST_F(ScriptOnScene, PressBoxAnswersTheOldestOpenMessageBox) {
  std::vector<std::string> clicked;
  auto box = platform::Vendor<platform::MessageBox>::Get();
  box->Show("", "mandatory_update", {"ok", "not_now"}, [&](const std::string& b) { clicked.push_back(b); });
  box->Show("", "new_update", {"ok"}, [&](const std::string& b) { clicked.push_back(b); });
  EXPECT_EQ(Run("press-box 1\npress-box 0\n"), app::ScriptRunner::Status::Finished) << err.str();
  // Gives the last answer a frame to reach its callback.
  engine.RunFrames(1);
  EXPECT_EQ(clicked, (std::vector<std::string>{"not_now", "ok"}));

  EXPECT_EQ(Run("press-box 0\n"), app::ScriptRunner::Status::Failed);
  EXPECT_NE(err.str().find("no message box is open"), std::string::npos) << err.str();
}

TEST_F(ScriptOnScene, WaitForEndsWhenTheObjectOrTextShowsAndFailsAtItsBoundSayingWhatShowed) {
  SceneObject& popup = Box("Popup");
  popup.SetActive(false);
  auto& label = SceneObject::Create("Lbl", &screen).AddComponent<platform::Label>();
  label.SetText("Waiting");
  int frame = 0;
  // The popup opens at frame 20, the text changes at frame 40.
  SceneObject::Create("Clock").AddComponent<FrameHook>().onFrame = [&] {
    ++frame;
    if (frame == 20) popup.SetActive(true);
    if (frame == 40) label.SetText("Your turn");
  };
  EXPECT_EQ(Run("wait-for 3 Screen/Popup\nwait-text 3 Screen/Lbl Your turn\n"),
            app::ScriptRunner::Status::Finished)
      << err.str();
  // The second wait can only have ended after the text changed, so at least 40 frames must have
  // passed.
  EXPECT_GE(frame, 40);

  // The object does not exist, so the wait lasts its full second. The message then names both the
  // bound and the level of the path where the search stopped.
  EXPECT_EQ(Run("wait-for 1 Screen/Gone\n"), app::ScriptRunner::Status::Failed);
  EXPECT_NE(err.str().find("wait-for Screen/Gone failed after 1 s: no object \"Gone\" under \"Screen\""),
            std::string::npos)
      << err.str();
  EXPECT_NE(err.str().find("on the screen: "), std::string::npos) << err.str();
  EXPECT_EQ(Run("wait-text 1 Screen/Lbl Game over\n"), app::ScriptRunner::Status::Failed);
  EXPECT_NE(err.str().find("no label shows \"Game over\"; labels show: \"Your turn\""), std::string::npos)
      << err.str();
}

TEST_F(ScriptOnScene, TapReachesTheButtonThroughTouches) {
  int clicks = 0;
  // Placed away from the centre, so the touch has to be aimed at the object and would miss if it
  // went to the middle of the screen.
  Box("Play", 200, -100).AddComponent<platform::Button>().onClick.Add([&] { ++clicks; });
  EXPECT_EQ(Run("tap Screen/Play\n"), app::ScriptRunner::Status::Finished) << err.str();
  EXPECT_EQ(clicks, 1);
}

// In each case the button exists with its listener, and one thing is changed that keeps a real
// finger from pressing it. The script must fail with the reason, and the listener must not run.
TEST_F(ScriptOnScene, TapFailsWhenTheTouchCannotReachTheButton) {
  struct Case {
    const char* name;
    // The lambdas capture nothing, so they fit a plain function pointer and get the scene as an
    // argument. Box is public because a derived test class may not use a protected member through
    // a reference to the base fixture.
    void (*spoil)(SceneObject& button, ScriptOnScene& scene);
    const char* message;
  } cases[] = {
      {"covered",
       [](SceneObject&, ScriptOnScene& scene) {
         // The second box lies in the same place as the button, and the greater depth makes it the
         // one that is hit.
         scene.Box("Popup").GetComponent<platform::Widget>()->SetDepth(4);
       },
       "hits \"Screen/Popup\" instead"},
      {"disabled",
       [](SceneObject& b, ScriptOnScene&) { b.GetComponent<platform::Button>()->SetIsEnabled(false); },
       "the button is disabled"},
      {"hidden", [](SceneObject& b, ScriptOnScene&) { b.SetActive(false); }, "exists but is inactive"},
      {"collider off",
       [](SceneObject& b, ScriptOnScene&) { b.GetComponent<platform::BoxCollider2D>()->SetEnabled(false); },
       "hits nothing instead"},
  };
  for (const auto& c : cases) {
    SceneObject& button = Box("Play");
    int clicks = 0;
    button.AddComponent<platform::Button>().onClick.Add([&] { ++clicks; });
    c.spoil(button, *this);
    // Emptied so that a message left by the case before cannot satisfy this one.
    err.str("");
    EXPECT_EQ(Run("tap Screen/Play\n"), app::ScriptRunner::Status::Failed) << c.name;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << c.name << ": " << err.str();
    EXPECT_EQ(clicks, 0) << c.name;
    // Loops over a copy of the list, since destroying a child can change the original during the
    // loop. Without this the next case would have two objects called Play under the same path.
    for (SceneObject* child : std::vector<SceneObject*>(screen.children())) platform::Scene::Destroy(child);
    engine.RunFrames(1);
  }
}

TEST_F(ScriptOnScene, DragMovesByTheGivenPixelsThenLetsGo) {
  auto& probe = Box("Slider").AddComponent<DragProbe>();
  // The second command is there to be reached only after the drag is over, so the one release
  // counted below belongs to the drag.
  EXPECT_EQ(Run("drag Screen/Slider 120 -40\nexpect Screen\n"), app::ScriptRunner::Status::Finished)
      << err.str();
  // The movement is the sum of several float steps, hence the small tolerance.
  EXPECT_NEAR(probe.moved.x, 120, 1e-3f);
  EXPECT_NEAR(probe.moved.y, -40, 1e-3f);
  EXPECT_EQ(probe.ends, 1) << "released before the next command";
}

// Records when the finger went down and came up, in frames of the scene.
struct PressProbe : platform::Component, platform::PointerHandler {
  int frame = 0;
  // Minus one means that it has not happened yet, since frame numbers start at zero.
  int downAt = -1;
  int upAt = -1;
  int clicks = 0;
  void Update() override { ++frame; }
  // The condition chooses which of the two members is assigned: downAt for a press, upAt for a
  // release.
  void OnPointerPress(bool pressed) override { (pressed ? downAt : upAt) = frame; }
  void OnPointerClick() override { ++clicks; }
};

TEST_F(ScriptOnScene, HoldKeepsTheFingerDownForTheSecondsGivenThenLiftsItThere) {
  auto& probe = Box("Badge").AddComponent<PressProbe>();
  EXPECT_EQ(Run("hold Screen/Badge 2\nexpect Screen\n"), app::ScriptRunner::Status::Finished) << err.str();
  ASSERT_GE(probe.downAt, 0);
  ASSERT_GT(probe.upAt, probe.downAt);
  // Frames between press and release times the length of a frame. The hold may run over by less
  // than a tenth of a second but may not fall short of the two seconds asked for.
  const double held = (probe.upAt - probe.downAt) * testing_support::TestEngine::kFrame;
  EXPECT_GE(held, 2.0);
  EXPECT_LT(held, 2.1);
  EXPECT_EQ(probe.clicks, 1) << "lifted where it pressed";
}

// The drag is given in screen pixels while the card lives in the world, so its place is projected
// through the camera before and after. Half a pixel is allowed for the way there and back.
TEST_F(ScriptOnScene, DragTakesACardOfTheTableAlong) {
  auto& cam = SceneObject::Create("TableCamera").AddComponent<platform::Camera>();
  // Ten units back from the card, which was left at depth zero, so that the card lies in front of
  // the camera.
  cam.transform().SetPosition({0, 0, -10});
  SceneObject& card = SceneObject::Create("Card", &screen);
  // A box with depth, for an object of the table, unlike the flat collider that Box gives to
  // widgets.
  card.AddComponent<platform::BoxCollider>();
  card.AddComponent<platform::TransformGesture>();
  platform::Vector3 before = cam.WorldToScreenPoint(card.transform().position());
  EXPECT_EQ(Run("drag Screen/Card 200 -50\n"), app::ScriptRunner::Status::Finished) << err.str();
  platform::Vector3 after = cam.WorldToScreenPoint(card.transform().position());
  EXPECT_NEAR(after.x - before.x, 200, 0.5f);
  EXPECT_NEAR(after.y - before.y, -50, 0.5f);
}

TEST_F(ScriptOnScene, SwipeIsAFlickAcrossTheScreen) {
  SceneObject& pad = SceneObject::Create("Pad");
  // As large as the whole screen, so a swipe in any of the four directions begins and ends on it.
  pad.AddComponent<platform::BoxCollider2D>().size = {1920, 1080};
  auto& flick = pad.AddComponent<platform::FlickGesture>();
  using H = platform::FlickGesture::Heading;
  struct Case {
    const char* direction;
    H heading;
  } cases[] = {{"left", H::Left}, {"right", H::Right}, {"up", H::Up}, {"down", H::Down}};
  for (const auto& c : cases) {
    int flicks = 0;
    auto token = flick.onRecognized.Add([&] { ++flicks; });
    EXPECT_EQ(Run(std::string("swipe ") + c.direction + "\n"), app::ScriptRunner::Status::Finished);
    EXPECT_EQ(flicks, 1) << c.direction;
    EXPECT_EQ(flick.heading(), c.heading) << c.direction;
    // The listener holds a reference to this turn's flicks, which is gone after the turn, so it
    // must be taken off before the next swipe.
    flick.onRecognized.Remove(token);
  }
}

// The letters go through the field's own check one by one: of 12a3 the a is dropped and 123
// remains.
TEST_F(ScriptOnScene, TypeFillsTheInputFieldThroughItsValidation) {
  SceneObject& amount = Box("Amount");
  auto& field = amount.AddComponent<platform::InputField>();
  field.validation = platform::Validation::Integer;
  EXPECT_EQ(Run("type Screen/Amount 12a3\n"), app::ScriptRunner::Status::Finished) << err.str();
  EXPECT_EQ(field.value(), "123");

  // Typing adds to what is there, so 123 becomes 1235. The path names the screen, and the field
  // below it is found.
  EXPECT_EQ(Run("type Screen 5\n"), app::ScriptRunner::Status::Finished) << "a field under the object";
  EXPECT_EQ(field.value(), "1235");
  Box("Plain");
  EXPECT_EQ(Run("type Screen/Plain 5\n"), app::ScriptRunner::Status::Failed);
  EXPECT_NE(err.str().find("no input field at or under the object"), std::string::npos) << err.str();
}

TEST_F(ScriptOnScene, TypeFileTypesTheFilesFirstLineAsItStandsWhenTheCommandRuns) {
  auto& field = Box("Pin").AddComponent<platform::InputField>();
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "kolvisa-type-file-test.txt";
  // Removes what an interrupted earlier run may have left, since the first script needs the file
  // to be absent.
  std::filesystem::remove(file);
  // Run has already checked that the script parses, so the file is not looked for until the
  // command itself runs.
  EXPECT_EQ(Run("type-file Screen/Pin " + file.string() + "\n"), app::ScriptRunner::Status::Failed);
  EXPECT_NE(err.str().find("cannot read a line from"), std::string::npos) << err.str();
  // The first line ends in the Windows manner. Neither the carriage return nor the second line may
  // end up in the field.
  std::ofstream(file) << "Q7xK2p\r\nsecond line\n";
  EXPECT_EQ(Run("type-file Screen/Pin " + file.string() + "\n"), app::ScriptRunner::Status::Finished)
      << err.str();
  EXPECT_EQ(field.value(), "Q7xK2p");
  std::filesystem::remove(file);
}

TEST_F(ScriptOnScene, ClearEmptiesAFieldAndEnterSubmitsIt) {
  auto parsed = app::ParseScript("clear A/Field\nkey enter\n");
  ASSERT_EQ(parsed.error, "");
  ASSERT_EQ(parsed.commands.size(), 2u);
  EXPECT_EQ(parsed.commands[0].kind, app::ScriptCommand::Kind::Clear);
  EXPECT_EQ(parsed.commands[0].path, "A/Field");
  EXPECT_EQ(parsed.commands[1].kind, app::ScriptCommand::Kind::KeyEnter);
  EXPECT_NE(app::ParseScript("clear\n").error.find("line 1: clear needs one PATH"), std::string::npos);

  SceneObject& count = Box("Count");
  auto& field = count.AddComponent<platform::InputField>();
  // Set before the listeners are added, so this value is not among the recorded changes.
  field.SetValue("12");
  std::vector<std::string> changes, submits;
  field.onChange.Add([&](const std::string& v) { changes.push_back(v); });
  field.onSubmit.Add([&](const std::string& v) { submits.push_back(v); });
  // The short wait at the end gives the enter key some frames to be handled before the script is
  // over.
  EXPECT_EQ(Run("clear Screen/Count\ntype Screen/Count 3\nkey enter\nwait 0.1\n"),
            app::ScriptRunner::Status::Finished)
      << err.str();
  EXPECT_EQ(field.value(), "3");
  // Clearing takes away one letter at a time, so 12 passes through "1" to the empty text before
  // the 3 is typed. Listeners see each step, as they would with a person at the keyboard.
  EXPECT_EQ(changes, (std::vector<std::string>{"1", "", "3"}));
  EXPECT_EQ(submits, (std::vector<std::string>{"3"}));
  EXPECT_FALSE(field.isSelected()) << "submitting leaves the field";

  EXPECT_EQ(Run("clear Screen/Missing\n"), app::ScriptRunner::Status::Failed);
  EXPECT_NE(err.str().find("clear Screen/Missing failed"), std::string::npos) << err.str();
}

}  // namespace
