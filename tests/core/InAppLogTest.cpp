// The in-app log: entry form, the size limit of one entry, the trim of the oldest block and
// appends from two threads at once.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "tests/support/TestEngine.h"

namespace {

using testing_support::TestEngine;

// The virtual destructor makes the type polymorphic, so its name can be found at run time through
// a pointer. The tag expected below is the bare class name, without the namespace it is declared
// in.
struct ChestRewardDialogue {
  virtual ~ChestRewardDialogue() = default;
};

// Counts matches that do not overlap, as each search goes on behind the last match. The text
// looked for must not be empty, or the search would never advance.
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

TEST(InAppLog, WritesEachEntryAfterALineFeedWithTheUtcTime) {
  TestEngine engine;  // wall clock pinned at 2026-01-01 12:00:00 UTC
  GameManager::addDataToString("first", false);
  // Moves the clock on by two seconds, which shows in the second entry's time.
  engine.Step(2);
  GameManager::addDataToString("second", false);
  EXPECT_EQ(UserPrefs::DataToEmail.Text(), "\n01/01/2026 12:00:00,\tfirst\n01/01/2026 12:00:02,\tsecond");
  // A null text writes no entry at all, not even a time. Each entry begins with one line feed, so
  // counting these counts the entries.
  GameManager::addDataToString(std::nullopt, true);
  EXPECT_EQ(Count(UserPrefs::DataToEmail.Text(), "\n"), 2u);
}

TEST(InAppLog, RefusesAnEntryOfFiftyThousandUtf16Bytes) {
  TestEngine engine;
  platform::ConsoleCapture console;
  // The size is taken as UTF-16, two bytes for each of these letters. 49,998 bytes still pass; at
  // 50,000 the entry is dropped whole, not shortened, and a console line says so.
  GameManager::addDataToString(std::string(24999, 'a'), false);  // 49,998 bytes
  EXPECT_EQ(Count(UserPrefs::DataToEmail.Text(), "\n"), 1u);
  EXPECT_FALSE(console.Contains(platform::LogLevel::Log, "string is too big"));
  GameManager::addDataToString(std::string(25000, 'b'), true);  // 50,000 bytes
  EXPECT_EQ(Count(UserPrefs::DataToEmail.Text(), "\n"), 1u);
  EXPECT_TRUE(console.Contains(platform::LogLevel::Log, "GameManager:addDataToString - string is too big!"));
  // Characters outside the basic plane take two UTF-16 units.
  std::string wide;
  // Counted as one unit each, the cards would come to only 25,000 bytes and get in.
  for (int i = 0; i < 12500; ++i) wide += "\xF0\x9F\x82\xA1";  // 12,500 cards = 50,000 bytes
  GameManager::addDataToString(wide, false);
  EXPECT_EQ(Count(UserPrefs::DataToEmail.Text(), "\n"), 1u);
}

TEST(InAppLog, TrimsTheOldestBlockOnceTheLogReachesItsLimit) {
  TestEngine engine;
  GameManager::BuildVersion = "V2.3 B57";
  // Each entry adds 1 + 19 + 2 = 22 characters of its own before the text.
  const std::string text(24978, 'x');  // 25,000 characters per entry
  for (int i = 0; i < 19; ++i) GameManager::addDataToString(text, false);
  ASSERT_EQ(UserPrefs::DataToEmail.Length(), 475000u);
  // 24,977 + 22 = 24,999 characters, which leaves the log just short of 500,000.
  GameManager::addDataToString(std::string(24977, 'y'), false);  // to 499,999
  EXPECT_EQ(UserPrefs::DataToEmail.Length(), 499999u);
  // The small entry takes the log over its limit. The oldest 100,000 characters go and the version
  // line of 29 is put in front, so 500,022 - 100,000 + 29 = 400,051 remain, with the new entry
  // still at the end.
  GameManager::addDataToString("z", false);  // 499,999 + 23 = 500,022: trimmed
  const std::string after = UserPrefs::DataToEmail.Text();
  EXPECT_EQ(after.rfind("App loaded. Version: V2.3 B57", 0), 0u);
  EXPECT_EQ(UserPrefs::DataToEmail.Length(),
            500022u - 100000u + std::string("App loaded. Version: V2.3 B57").size());
  EXPECT_EQ(after.substr(after.size() - 3), ",\tz");
}

TEST(InAppLog, StaysUntrimmedOneCharacterBelowTheLimit) {
  TestEngine engine;
  const std::string text(24978, 'x');
  for (int i = 0; i < 19; ++i) GameManager::addDataToString(text, false);
  // 475,000 + 25,000 is exactly 500,000, and the log is still whole: trimming needs more than
  // that. The leading line feed shows that no version line was put in front.
  GameManager::addDataToString(std::string(24978, 'y'), false);  // exactly 500,000
  EXPECT_EQ(UserPrefs::DataToEmail.Length(), 500000u);
  EXPECT_EQ(UserPrefs::DataToEmail.Text().rfind("\n", 0), 0u);
}

TEST(InAppLog, TagsEntriesWithTheSendersClassName) {
  TestEngine engine;
  const ChestRewardDialogue dialogue;
  // Without a sender the brackets stay in the entry but are empty.
  GameManager::AddDataToEmailLog(nullptr, "no sender");
  GameManager::AddDataToEmailLog(&dialogue, "opened");
  // The class can also be given as a template argument when there is no object at hand. A bool is
  // written as "True", with a capital.
  GameManager::AddDataToEmailLogFormat<ChestRewardDialogue>("Check chest show chance: show - {0}", true);
  GameManager::AddDataToEmailLogFormat(&dialogue, "{0} of {1}", 2, 3);
  const std::string log = UserPrefs::DataToEmail.Text();
  EXPECT_NE(log.find(",\t[]: no sender"), std::string::npos) << log;
  EXPECT_NE(log.find(",\t[ChestRewardDialogue]: opened"), std::string::npos) << log;
  EXPECT_NE(log.find(",\t[ChestRewardDialogue]: Check chest show chance: show - True"), std::string::npos)
      << log;
  EXPECT_NE(log.find(",\t[ChestRewardDialogue]: 2 of 3"), std::string::npos) << log;
}

TEST(InAppLog, LosesNoEntryWhenTwoThreadsAppendAtOnce) {
  TestEngine engine;
  auto writer = [](char mark) {
    // Entries of 62 characters, 40 plus the 22 added, make 4,000 * 62 = 248,000 in all. That stays
    // below the limit, so no trimming can hide a lost entry.
    for (int i = 0; i < 2000; ++i) GameManager::addDataToString(std::string(40, mark), false);
  };
  std::thread a(writer, 'a'), b(writer, 'b');
  // Both writers must have finished before the log is read.
  a.join();
  b.join();
  const std::string log = UserPrefs::DataToEmail.Text();
  // Searching for the separator and the full run of 40 letters also catches entries that were
  // mixed into each other, not just missing ones.
  EXPECT_EQ(Count(log, ",\t" + std::string(40, 'a')), 2000u);
  EXPECT_EQ(Count(log, ",\t" + std::string(40, 'b')), 2000u);
  EXPECT_EQ(UserPrefs::DataToEmail.Length(), 4000u * 62u);
}

}  // namespace
