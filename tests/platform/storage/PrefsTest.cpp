// The preference store: values by kind, saving, restarts, crashes and unreadable files.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "platform/engine/Console.h"
#include "platform/storage/Prefs.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Prefs;

TEST(PrefsStore, ValuesKeepTheirKindAndSurviveARestart) {
  testing_support::TestEngine test;
  Prefs::SetInt("MemberId", 7);
  Prefs::SetFloat("Volume", 0.25f);
  Prefs::SetString("Name", "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 'quoted'");
  Prefs::SetInt("Temporary", 1);
  Prefs::DeleteKey("Temporary");
  ASSERT_TRUE(Prefs::Save());
  Prefs::SetInt("Unsaved", 3);
  Prefs::Reload();

  EXPECT_EQ(Prefs::GetInt("MemberId"), 7);
  EXPECT_EQ(Prefs::GetFloat("Volume"), 0.25f);
  EXPECT_EQ(Prefs::GetString("Name"), "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 'quoted'");
  EXPECT_FALSE(Prefs::HasKey("Temporary"));
  EXPECT_FALSE(Prefs::HasKey("Unsaved"));
  EXPECT_EQ(Prefs::Keys(), (std::vector<std::string>{"MemberId", "Name", "Volume"}));
  // Another kind, or no key, reads as the fallback.
  EXPECT_EQ(Prefs::GetInt("Volume", -1), -1);
  EXPECT_EQ(Prefs::GetString("MemberId", "none"), "none");
  EXPECT_EQ(Prefs::GetFloat("Missing", 1.5f), 1.5f);

  struct stat st {};
  ASSERT_EQ(stat(Prefs::StoreFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(PrefsStore, DeleteAllIsWrittenBySave) {
  testing_support::TestEngine test;
  Prefs::SetInt("A", 1);
  Prefs::SetString("B", "b");
  ASSERT_TRUE(Prefs::Save());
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
  EXPECT_FALSE(std::filesystem::exists(Prefs::StoreFile())) << "nothing changed, nothing written";
  Prefs::SetInt("Level", 4);
  Prefs::SaveIfChanged();
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetInt("Level"), 4);
}

TEST(PrefsStore, UnreadableStoreIsSetAsideAndDefaultsApply) {
  testing_support::TestEngine test;
  auto file = Prefs::StoreFile();
  std::ofstream(file, std::ios::binary) << std::string(4096, 'x');
  platform::ConsoleCapture console;
  EXPECT_EQ(Prefs::GetInt("MemberId", -1), -1);
  EXPECT_TRUE(console.Contains(platform::LogLevel::Warning, "cannot be read")) << "no log line";
  int aside = 0;
  for (auto& e : std::filesystem::directory_iterator(test.dataDir()))
    if (e.path().filename().string().rfind("prefs.sqlite.unreadable-", 0) == 0) ++aside;
  EXPECT_EQ(aside, 1);
  Prefs::SetInt("MemberId", 9);
  ASSERT_TRUE(Prefs::Save());
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetInt("MemberId"), 9);
}

// A child process saves new values over old ones and is killed at a point of Save.
struct KillPoint {
  int rowsWritten;
  bool afterCommit;
  bool expectNew;
};

class PrefsKilledDuringSave : public ::testing::TestWithParam<KillPoint> {};

TEST_P(PrefsKilledDuringSave, StoreHoldsOldOrNewValuesNeverAMix) {
  testing_support::TestEngine test;
  constexpr int kKeys = 6;
  for (int i = 0; i < kKeys; ++i) Prefs::SetInt("Key" + std::to_string(i), 100 + i);
  Prefs::SetString("Generation", "old");
  ASSERT_TRUE(Prefs::Save());

  const KillPoint point = GetParam();
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    for (int i = 0; i < kKeys; ++i) Prefs::SetInt("Key" + std::to_string(i), 200 + i);
    Prefs::SetString("Generation", "new");
    Prefs::SetInt("Extra", 1);
    Prefs::SetSaveHook([point](int rows, bool committed) {
      if (rows == point.rowsWritten && committed == point.afterCommit) kill(getpid(), SIGKILL);
    });
    Prefs::Save();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the hook did not fire";

  Prefs::Reload();
  const bool isNew = Prefs::GetString("Generation") == "new";
  EXPECT_EQ(isNew, point.expectNew);
  for (int i = 0; i < kKeys; ++i)
    EXPECT_EQ(Prefs::GetInt("Key" + std::to_string(i)), (isNew ? 200 : 100) + i) << i;
  EXPECT_EQ(Prefs::HasKey("Extra"), isNew);
}

INSTANTIATE_TEST_SUITE_P(KillPoints, PrefsKilledDuringSave,
                         ::testing::Values(KillPoint{1, false, false}, KillPoint{4, false, false},
                                           KillPoint{8, false, false}, KillPoint{8, true, true}));

}  // namespace
