/*
 * Checks the random helpers by their format, range and spread, since single values cannot be
 * predicted. Repeated draws are collected in sets, whose size shows duplicates or values that
 * never came up.
 */
#include "platform/crypto/Random.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx" in lower case, y one of 8, 9, a, b.
bool IsVersionFourGuid(const std::string& s) {
  // The length is tested first, so the fixed positions 14 and 19 exist when they are read.
  if (s.size() != 36 || s[14] != '4' || std::string_view("89ab").find(s[19]) == std::string_view::npos) {
    return false;
  }
  for (std::size_t i = 0; i < s.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    bool hex = (s[i] >= '0' && s[i] <= '9') || (s[i] >= 'a' && s[i] <= 'f');
    // The four dash positions accept only a dash, and the others only a lower-case hex digit.
    if (dash ? s[i] != '-' : !hex) return false;
  }
  return true;
}

TEST(Random, GuidsAreLowerCaseVersionFourAndDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    std::string guid = platform::NewGuid();
    EXPECT_TRUE(IsVersionFourGuid(guid)) << guid;
    seen.insert(guid);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(Random, IntegersStayInRangeAndReachBothEnds) {
  // The range -2 to 2 holds five values. With even draws, the chance that 2000 of them miss one is
  // negligible.
  std::set<std::int64_t> seen;
  for (int i = 0; i < 2000; ++i) {
    auto v = platform::RandomInt(-2, 2);
    ASSERT_GE(v, -2);
    ASSERT_LE(v, 2);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(platform::RandomInt(7, 7), 7);
  EXPECT_EQ(platform::RandomInt(9, 3), 9) << "an empty range gives its low end";
}

TEST(Random, DoublesAndBytes) {
  for (int i = 0; i < 1000; ++i) {
    double d = platform::RandomDouble();
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
  }
  EXPECT_EQ(platform::RandomBytes(0).size(), 0u);
  auto a = platform::RandomBytes(32);
  ASSERT_EQ(a.size(), 32u);
  // Two fair draws of 32 bytes match with a chance of 1 in 2^256, so equality means the output
  // repeats.
  EXPECT_NE(a, platform::RandomBytes(32));
}

}  // namespace
