// Terms by key per language from the localisation tables.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Console.h"
#include "platform/text/Localization.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Console;
using platform::ConsoleCapture;
using platform::Localization;
using platform::LogLevel;
using testing_support::TestEngine;

// Runs Localization against the tables of the test engine. Its language and terms are static state
// that outlives a test, so the fixture resets it on both sides of each one. SetLanguage has to
// succeed before Get can return a term; until then, and for a missing key, Get returns the key
// itself.
class LocalizationTest : public testing::Test {
 protected:
  void SetUp() override { Localization::Reset(); }
  // Runs before the engine member is destroyed, so the reset happens while the engine still
  // exists.
  void TearDown() override { Localization::Reset(); }
  TestEngine engine;
};

TEST_F(LocalizationTest, SwitchesTermsWithTheLanguage) {
  ASSERT_TRUE(Localization::SetLanguage("English"));
  EXPECT_EQ(Localization::CurrentLanguage(), "English");
  EXPECT_EQ(Localization::Get("Play"), "Play");
  EXPECT_EQ(Localization::Get("Coins"), "{0} coins");
  ASSERT_TRUE(Localization::SetLanguage("Arabic"));
  EXPECT_EQ(Localization::Get("Play"), "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA8");
  // The English table has this key and the Arabic one does not, so terms of the previous language
  // must not linger.
  EXPECT_FALSE(Localization::HasKey("Coins"));
}

TEST_F(LocalizationTest, MissingKeyGivesTheKeyAndLogsOnce) {
  ASSERT_TRUE(Localization::SetLanguage("English"));
  ConsoleCapture capture;
  EXPECT_EQ(Localization::Get("NoSuchTerm"), "NoSuchTerm");
  EXPECT_EQ(Localization::Get("NoSuchTerm"), "NoSuchTerm");
  // Two lookups, one line: a repeated miss in the same language is silent.
  EXPECT_EQ(capture.Count("NoSuchTerm"), 1);
  // Missing again in another language is a separate fault worth one more line.
  ASSERT_TRUE(Localization::SetLanguage("Arabic"));
  EXPECT_EQ(Localization::Get("NoSuchTerm"), "NoSuchTerm");
  EXPECT_EQ(capture.Count("NoSuchTerm"), 2);
}

TEST_F(LocalizationTest, NonTextTermIsSkippedWithAWarning) {
  // The warning comes while the table loads, so the capture has to be open before SetLanguage.
  ConsoleCapture capture;
  ASSERT_TRUE(Localization::SetLanguage("English"));
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "Broken"));
  EXPECT_FALSE(Localization::HasKey("Broken"));
  EXPECT_EQ(Localization::Get("Broken"), "Broken");
}

TEST_F(LocalizationTest, BadLanguageFilesAreRefusedAndTheLanguageStays) {
  ASSERT_TRUE(Localization::SetLanguage("English"));
  for (const char* language : {"French", "Truncated", "../localization/English", ""}) {
    ConsoleCapture capture;
    EXPECT_FALSE(Localization::SetLanguage(language)) << language;
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Localization")) << language;
    EXPECT_EQ(Localization::CurrentLanguage(), "English");
    // The terms are checked as well as the name, because a failed switch must not leave the old
    // language with an emptied table.
    EXPECT_EQ(Localization::Get("Play"), "Play");
  }
}

TEST_F(LocalizationTest, NoLanguageGivesKeys) {
  ConsoleCapture capture;
  EXPECT_EQ(Localization::Get("Play"), "Play");
  EXPECT_TRUE(capture.Contains("no language"));
}

}  // namespace
