// Regular expressions on bounded input: matching, groups, replacing, and refusing long or
// malformed input without crashing.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Console.h"
#include "platform/text/Regex.h"

namespace {

using platform::ConsoleCapture;
using platform::LogLevel;
using platform::Regex;

// Drives Regex through whole-text matching, searching, group capture and replacing, then through
// the two cases where it declines to work: text over the length limit and a malformed pattern. In
// both, the matching calls give false or an empty result and Replace returns its input unchanged,
// so a caller sees no exception. Those two tests open a ConsoleCapture before they build the
// Regex, so that its log lines can be checked too.
TEST(BoundedRegex, MatchesSearchesAndCapturesGroups) {
  struct Case {
    const char* pattern;
    const char* text;
    bool whole, anywhere;
  } cases[] = {
      {R"(\d+)", "12345", true, true},
      {R"(\d+)", "ab12cd", false, true},
      {R"(^[A-Za-z0-9_]{3,16}$)", "Player_1", true, true},
      {R"(^[A-Za-z0-9_]{3,16}$)", "no spaces", false, false},
      {R"([^@\s]+@[^@\s]+\.\w+)", "a@b.com", true, true},
  };
  for (const auto& c : cases) {
    Regex re(c.pattern);
    ASSERT_TRUE(re.valid()) << c.pattern;
    EXPECT_EQ(re.Matches(c.text), c.whole) << c.pattern << " / " << c.text;
    EXPECT_EQ(re.Search(c.text), c.anywhere) << c.pattern << " / " << c.text;
  }
  auto groups = Regex(R"((\w+)=(\d+))").Find("x; score=42; y");
  ASSERT_TRUE(groups);
  // Entry 0 is the whole match and the groups follow in pattern order.
  EXPECT_EQ(*groups, (std::vector<std::string>{"score=42", "score", "42"}));
  EXPECT_FALSE(Regex("z+").Find("abc"));
  EXPECT_TRUE(Regex("HELLO", true).Matches("hello"));
}

TEST(BoundedRegex, ReplacesEveryMatchWithGroupReferences) {
  EXPECT_EQ(Regex(R"((\d+)-(\d+))").Replace("1-2 and 30-40", "$2:$1"), "2:1 and 40:30");
  EXPECT_EQ(Regex(R"(\s+)").Replace("a  b\t c", " "), "a b c");
}

TEST(BoundedRegex, LongOutsideTextIsRefusedWithALogLineInsteadOfOverflowingTheStack) {
  ConsoleCapture capture;
  // The third argument is the length limit: 199 letters plus the final c make exactly 200, which
  // is still accepted without a log line.
  Regex re("(a|b)*c", false, 200);
  std::string atLimit(199, 'a');
  atLimit += 'c';
  EXPECT_TRUE(re.Matches(atLimit));
  EXPECT_FALSE(capture.Contains("refused"));

  // Long enough to overflow the recursive matcher if it were handed over.
  std::string huge(2'000'000, 'a');
  huge += 'c';
  EXPECT_FALSE(re.Matches(huge));
  EXPECT_FALSE(re.Search(huge));
  EXPECT_FALSE(re.Find(huge));
  EXPECT_EQ(re.Replace(huge, "x"), huge);
  // One line for each refused call above, Matches, Search, Find and Replace: repeated refusals are
  // not merged.
  EXPECT_EQ(capture.Count("refused"), 4);
}

TEST(BoundedRegex, MalformedPatternIsLoggedAndMatchesNothing) {
  ConsoleCapture capture;
  Regex re("(unclosed[");
  EXPECT_FALSE(re.valid());
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "malformed"));
  EXPECT_FALSE(re.Matches("(unclosed["));
  EXPECT_FALSE(re.Search("anything"));
  EXPECT_EQ(re.Replace("text", "x"), "text");
}

}  // namespace
