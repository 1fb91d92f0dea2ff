// The data directory and the file helpers.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

#include "platform/engine/Console.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Files;
using platform::Paths;

// Keeps only the nine permission bits and drops the file type. If stat fails, the zeroed struct
// gives 0, which does not match the expected mode.
unsigned Mode(const std::filesystem::path& p) {
  struct stat st {};
  stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

TEST(DataDirectory, IsCreatedOwnerOnly) {
  testing_support::TestEngine test;
  auto dir = Paths::PersistentData();
  EXPECT_EQ(dir, test.dataDir());
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  // Read, write and enter for the owner, and nothing for group or others.
  EXPECT_EQ(Mode(dir), 0700u);
}

TEST(DataDirectory, OutsideNamesThatWouldLeaveItAreRefused) {
  testing_support::TestEngine test;
  // The length of 3 keeps the zero byte inside the last name, since a plain literal would end at
  // "a". A backslash is refused as well as a slash.
  const std::string refused[] = {"",    ".",           "..",    "../prefs.sqlite",
                                 "a/b", "/etc/passwd", "..\\x", std::string("a\0b", 3)};
  for (const auto& name : refused) {
    platform::ConsoleCapture console;
    EXPECT_FALSE(Paths::DataFile(name).has_value()) << name;
    EXPECT_TRUE(console.Contains(platform::LogLevel::Error, "would leave the data directory")) << name;
  }
  // Dots inside a name or at its start are fine. Only a name that is itself "." or "..", or that
  // contains a separator or zero byte, is in the refused list.
  for (const char* name : {"avatar.png", "a..b", ".hidden"}) {
    auto file = Paths::DataFile(name);
    ASSERT_TRUE(file.has_value()) << name;
    EXPECT_EQ(file->parent_path(), test.dataDir());
  }
}

TEST(FileHelpers, WriteReplacesWholeAndReadsBack) {
  testing_support::TestEngine test;
  auto file = *Paths::DataFile("data.bin");
  // Zero bytes at the start and end show that the length is kept and that the data is not treated
  // as C text.
  const std::vector<std::uint8_t> bytes = {0, 1, 2, 255, 0};
  ASSERT_TRUE(Files::Write(file, bytes));
  EXPECT_EQ(Files::ReadBytes(file), bytes);
  ASSERT_TRUE(Files::Write(file, std::string_view("short")));
  EXPECT_EQ(Files::ReadText(file), "short");
  int entries = 0;
  // Counting the directory after two writes finds any helper file that Write made and did not
  // rename or remove.
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(test.dataDir())) ++entries;
  EXPECT_EQ(entries, 1) << "the temporary file is left behind";
  EXPECT_TRUE(Files::Delete(file));
  EXPECT_FALSE(Files::Exists(file));
  // Deleting a file that is already gone counts as success.
  EXPECT_TRUE(Files::Delete(file));
}

TEST(FileHelpers, ReadTextDropsTheMarkAndRefusesNonUtf8) {
  testing_support::TestEngine test;
  auto file = *Paths::DataFile("t.txt");
  struct Case {
    std::string bytes;
    // Empty where the bytes must be refused: a stray byte, a cut sequence, an overlong form and a
    // surrogate. The byte order mark is removed, and valid Arabic comes back unchanged.
    std::optional<std::string> text;
  } cases[] = {{"\xEF\xBB\xBFhello", "hello"},
               {"\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85"},
               {"bad \xFF byte", std::nullopt},
               {"cut \xD8", std::nullopt},
               {"overlong \xC0\xAF", std::nullopt},
               {"surrogate \xED\xA0\x80", std::nullopt}};
  for (const auto& c : cases) {
    ASSERT_TRUE(Files::Write(file, c.bytes));
    platform::ConsoleCapture console;
    EXPECT_EQ(Files::ReadText(file), c.text) << c.bytes;
    // The log line must appear exactly when the text is refused, so valid text is also checked for
    // silence.
    EXPECT_EQ(console.Contains("not UTF-8"), !c.text) << c.bytes;
  }
}

TEST(FileHelpers, FailuresLogAndReturnEmpty) {
  testing_support::TestEngine test;
  Paths::PersistentData();
  platform::ConsoleCapture console;
  EXPECT_FALSE(Files::ReadBytes(test.dataDir() / "missing").has_value());
  EXPECT_TRUE(console.Contains("no such file"));
  // An ordinary file in the place of a directory makes both calls below fail: it cannot become a
  // directory, and nothing can be created beneath it.
  auto blocker = test.dataDir() / "blocker";
  ASSERT_TRUE(Files::Write(blocker, std::string_view("x")));
  EXPECT_FALSE(Files::MakeDirectory(blocker));
  EXPECT_FALSE(Files::Write(blocker / "inside", std::string_view("x")));
  // Both levels are missing beforehand, so the parent must be created as well.
  EXPECT_TRUE(Files::MakeDirectory(test.dataDir() / "a" / "b"));
  EXPECT_TRUE(std::filesystem::is_directory(test.dataDir() / "a" / "b"));
}

}  // namespace
