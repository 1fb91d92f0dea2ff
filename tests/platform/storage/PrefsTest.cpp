// The preference store: values by kind, saving, restarts, crashes and unreadable files.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/engine/Console.h"
#include "platform/storage/Prefs.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Prefs;

TEST(PrefsStore, ValuesKeepTheirKindAndSurviveARestart) {
  testing_support::TestEngine test;
  Prefs::SetInt("MemberId", 7);
  Prefs::SetFloat("Volume", 0.25f);
  // Holds non-ASCII text and single quotes, which would break an SQL statement built by pasting
  // the value in.
  Prefs::SetString("Name", "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 'quoted'");
  Prefs::SetInt("Temporary", 1);
  Prefs::DeleteKey("Temporary");
  ASSERT_TRUE(Prefs::Save());
  // Set after Save, so it exists in memory only and must be gone after the reload.
  Prefs::SetInt("Unsaved", 3);
  // Drops what is in memory and reads the file again, which gives the effect of a restart within
  // one process.
  Prefs::Reload();

  EXPECT_EQ(Prefs::GetInt("MemberId"), 7);
  // 0.25 has an exact binary form, so comparing for equality is sound here.
  EXPECT_EQ(Prefs::GetFloat("Volume"), 0.25f);
  EXPECT_EQ(Prefs::GetString("Name"), "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 'quoted'");
  EXPECT_FALSE(Prefs::HasKey("Temporary"));
  EXPECT_FALSE(Prefs::HasKey("Unsaved"));
  // The keys come back in alphabetical order, not in the order they were set.
  EXPECT_EQ(Prefs::Keys(), (std::vector<std::string>{"MemberId", "Name", "Volume"}));
  // Another kind, or no key, reads as the fallback.
  EXPECT_EQ(Prefs::GetInt("Volume", -1), -1);
  EXPECT_EQ(Prefs::GetString("MemberId", "none"), "none");
  EXPECT_EQ(Prefs::GetFloat("Missing", 1.5f), 1.5f);

  struct stat st {};
  ASSERT_EQ(stat(Prefs::StoreFile().c_str(), &st), 0);
  // The store may be read and written by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(PrefsStore, DeleteAllIsWrittenBySave) {
  testing_support::TestEngine test;
  Prefs::SetInt("A", 1);
  Prefs::SetString("B", "b");
  ASSERT_TRUE(Prefs::Save());
  // DeleteAll empties the values in memory and leaves the file alone until Save, so the first
  // reload brings the old values back.
  Prefs::DeleteAll();
  EXPECT_FALSE(Prefs::HasKey("A"));
  Prefs::Reload();
  EXPECT_TRUE(Prefs::HasKey("A")) << "DeleteAll reached the file before Save";
  Prefs::DeleteAll();
  ASSERT_TRUE(Prefs::Save());
  Prefs::Reload();
  EXPECT_TRUE(Prefs::Keys().empty());
}

TEST(PrefsStore, SaveIfChangedWritesOnlyPendingChanges) {
  testing_support::TestEngine test;
  Prefs::SaveIfChanged();
  // Not even an empty store file is created when there is nothing to save.
  EXPECT_FALSE(std::filesystem::exists(Prefs::StoreFile())) << "nothing changed, nothing written";
  Prefs::SetInt("Level", 4);
  Prefs::SaveIfChanged();
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetInt("Level"), 4);
}

TEST(PrefsStore, UnreadableStoreIsSetAsideAndDefaultsApply) {
  testing_support::TestEngine test;
  auto file = Prefs::StoreFile();
  // 4096 bytes of text are long enough for a database header but are not one.
  std::ofstream(file, std::ios::binary) << std::string(4096, 'x');
  platform::ConsoleCapture console;
  // The first lookup loads the store, finds it unreadable and moves it aside, then answers with
  // the fallback.
  EXPECT_EQ(Prefs::GetInt("MemberId", -1), -1);
  EXPECT_TRUE(console.Contains(platform::LogLevel::Warning, "cannot be read")) << "no log line";
  int aside = 0;
  for (auto& e : std::filesystem::directory_iterator(test.dataDir()))
    if (e.path().filename().string().rfind("prefs.sqlite.unreadable-", 0) == 0) ++aside;
  EXPECT_EQ(aside, 1);
  Prefs::SetInt("MemberId", 9);
  // With the bad file out of the way, a new store can be written under the usual name.
  ASSERT_TRUE(Prefs::Save());
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetInt("MemberId"), 9);
}

// Reads in binary so that contents can be compared byte for byte. An empty file gives an empty
// string.
std::string Bytes(const std::filesystem::path& file) {
  std::stringstream bytes;
  bytes << std::ifstream(file, std::ios::binary).rdbuf();
  return bytes.str();
}

// Sorted because directory_iterator gives no fixed order, and two listings are compared for
// equality.
std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(PrefsStore, AnUnreadableStoreAtFirstUseIsOneWarningThatThePlayerWasSignedOut) {
  testing_support::TestEngine test;
  std::ofstream(Prefs::StoreFile(), std::ios::binary) << std::string(4096, 'x');
  platform::ConsoleCapture console;
  EXPECT_EQ(Prefs::GetInt("LogInApproved", 0), 0);
  // A second lookup must not warn again, which the line count below checks.
  EXPECT_EQ(Prefs::GetInt("MemberId", 0), 0);
  const auto lines = console.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, platform::LogLevel::Warning);
  for (const char* part : {"cannot be read", "the player was signed out", "prefs.sqlite.unreadable-"})
    EXPECT_NE(lines[0].text.find(part), std::string::npos) << part << " in " << lines[0].text;
}

TEST(PrefsStore, ReadingWithoutSettingAsideLeavesAnUnreadableStoreAsItIs) {
  // Neither access mode may move or change a file it cannot read, so both run the same checks on a
  // new engine.
  for (const auto access : {Prefs::Access::ReadOnly, Prefs::Access::Recover}) {
    testing_support::TestEngine test;
    const std::string garbage(4096, 'x');
    std::ofstream(Prefs::StoreFile(), std::ios::binary) << garbage;
    const auto before = FilesIn(test.dataDir());
    platform::ConsoleCapture console;
    std::string why;
    EXPECT_FALSE(Prefs::ReadKeepingUnreadable(access, why));
    // The reason goes to the caller through this string and carries SQLite's own wording, while
    // the console stays silent.
    EXPECT_NE(why.find("not a database"), std::string::npos) << why;
    EXPECT_EQ(Bytes(Prefs::StoreFile()), garbage);
    EXPECT_EQ(FilesIn(test.dataDir()), before);
    EXPECT_TRUE(console.Lines().empty());
  }
}

TEST(PrefsStore, ReadingReadOnlyNeverWritesTheFile) {
  struct Case {
    const char* label;
    bool saved;  // a store with values, else a file without the table (a save that died early)
  } cases[] = {{"saved store", true}, {"empty file", false}};
  for (const auto& c : cases) {
    testing_support::TestEngine test;
    if (c.saved) {
      Prefs::SetInt("MemberId", 42);
      Prefs::SetString("Name", "Sam");
      ASSERT_TRUE(Prefs::Save());
      // Clears the values held in memory, so the reads below have to come from the file.
      Prefs::Reload();
    } else {
      // Creates a file of zero bytes, which SQLite accepts as a database without tables. Reading
      // it must succeed and give no keys.
      std::ofstream(Prefs::StoreFile(), std::ios::binary).flush();
    }
    const std::string bytes = Bytes(Prefs::StoreFile());
    const auto files = FilesIn(test.dataDir());
    // The time catches a rewrite with identical bytes, which comparing contents would miss. The
    // file listing catches journals left beside the store.
    const auto written = std::filesystem::last_write_time(Prefs::StoreFile());
    std::string why;
    ASSERT_TRUE(Prefs::ReadKeepingUnreadable(Prefs::Access::ReadOnly, why)) << c.label << ": " << why;
    EXPECT_EQ(Prefs::GetInt("MemberId", -1), c.saved ? 42 : -1) << c.label;
    EXPECT_EQ(Prefs::Keys().size(), c.saved ? 2u : 0u) << c.label;
    EXPECT_EQ(Bytes(Prefs::StoreFile()), bytes) << c.label;
    EXPECT_EQ(FilesIn(test.dataDir()), files) << c.label;
    EXPECT_EQ(std::filesystem::last_write_time(Prefs::StoreFile()), written) << c.label;
  }
}

TEST(PrefsStore, ASaveThatCannotTakeTheStoreFailsWithOneErrorAndKeepsTheFile) {
  testing_support::TestEngine test;
  Prefs::SetInt("MemberId", 7);
  ASSERT_TRUE(Prefs::Save());
  // Another process in the middle of its own save holds the write lock.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(Prefs::StoreFile().c_str(), &other), SQLITE_OK);
  // IMMEDIATE takes the write lock at once. A plain BEGIN would wait until the first write, and
  // the Save below would then succeed.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  Prefs::SetInt("MemberId", 8);
  platform::ConsoleCapture console;
  EXPECT_FALSE(Prefs::Save());
  EXPECT_EQ(console.Lines().size(), 1u);
  EXPECT_TRUE(console.Contains(platform::LogLevel::Error, "cannot save to")) << "no log line";
  // The lock is released before the reload, so that reading the store is not held up by this
  // connection.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  Prefs::Reload();
  // The 8 was in memory only, so the file still gives the value of the last successful save.
  EXPECT_EQ(Prefs::GetInt("MemberId"), 7);
}

// A child process saves new values over old ones and is killed at a point of Save.
struct KillPoint {
  // The row count and the commit flag are matched against what the save hook reports. expectNew
  // says which set of values the store must hold afterwards.
  int rowsWritten;
  bool afterCommit;
  bool expectNew;
};

class PrefsKilledDuringSave : public ::testing::TestWithParam<KillPoint> {};

// Old values are 100 to 105 and new ones 200 to 205, with Generation saying which set is in force.
// A mix would show as a number from the other range.
TEST_P(PrefsKilledDuringSave, StoreHoldsOldOrNewValuesNeverAMix) {
  testing_support::TestEngine test;
  constexpr int kKeys = 6;
  for (int i = 0; i < kKeys; ++i) Prefs::SetInt("Key" + std::to_string(i), 100 + i);
  Prefs::SetString("Generation", "old");
  ASSERT_TRUE(Prefs::Save());

  const KillPoint point = GetParam();
  // The child starts with a copy of the parent's memory, including the saved values, and shares
  // only the file with it.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    for (int i = 0; i < kKeys; ++i) Prefs::SetInt("Key" + std::to_string(i), 200 + i);
    Prefs::SetString("Generation", "new");
    Prefs::SetInt("Extra", 1);
    // SIGKILL cannot be caught, so the child gets no chance to roll back or close the database,
    // just as in a real crash.
    Prefs::SetSaveHook([point](int rows, bool committed) {
      if (rows == point.rowsWritten && committed == point.afterCommit) kill(getpid(), SIGKILL);
    });
    Prefs::Save();
    // Reached only if the hook did not fire. It ends the child without returning into the test
    // runner, and the parent then sees a normal exit and fails the ASSERT.
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the hook did not fire";

  // The parent still has the old values in memory, so without this the checks would not look at
  // what the child left on disk.
  Prefs::Reload();
  const bool isNew = Prefs::GetString("Generation") == "new";
  EXPECT_EQ(isNew, point.expectNew);
  for (int i = 0; i < kKeys; ++i)
    EXPECT_EQ(Prefs::GetInt("Key" + std::to_string(i)), (isNew ? 200 : 100) + i) << i;
  // Extra is only in the new set, so it shows whether added keys follow the same all-or-nothing
  // rule.
  EXPECT_EQ(Prefs::HasKey("Extra"), isNew);
}

// The child writes 8 rows: six keys, Generation and Extra. Kills after 1, 4 or all 8 rows but
// before the commit must leave the old values, and only the kill after the commit leaves the new
// ones.
INSTANTIATE_TEST_SUITE_P(KillPoints, PrefsKilledDuringSave,
                         ::testing::Values(KillPoint{1, false, false}, KillPoint{4, false, false},
                                           KillPoint{8, false, false}, KillPoint{8, true, true}));

}  // namespace
