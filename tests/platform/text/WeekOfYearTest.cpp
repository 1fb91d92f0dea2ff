// ISO and first-day week numbering.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/text/Format.h"

namespace {

using namespace std::chrono;

struct IsoCase {
  year_month_day date;
  // The year that owns the week, which can differ from the date's own: Monday 2024-12-30 has its
  // Thursday on 2025-01-02, so 2025 is expected.
  int year;
  int week;
};

class IsoWeekCases : public testing::TestWithParam<IsoCase> {};

// ISO weeks run from Monday to Sunday and belong to the year that holds their Thursday. The week
// of 2021-01-03 has its Thursday on 2020-12-31, hence week 53 of 2020.
TEST_P(IsoWeekCases, MatchesIso8601) {
  const auto week = platform::IsoWeekOfYear(GetParam().date);
  EXPECT_EQ(week.year, GetParam().year);
  EXPECT_EQ(week.week, GetParam().week);
}

INSTANTIATE_TEST_SUITE_P(Dates, IsoWeekCases,
                         testing::Values(IsoCase{2021y / January / 3, 2020, 53},  // Sunday: last week of 2020
                                         IsoCase{2021y / January / 4, 2021, 1},
                                         IsoCase{2019y / December / 30, 2020, 1},  // Monday of 2020's week 1
                                         IsoCase{2020y / December / 31, 2020, 53},
                                         IsoCase{2024y / December / 29, 2024, 52},
                                         IsoCase{2024y / December / 30, 2025, 1},
                                         IsoCase{2026y / December / 26, 2026, 52},
                                         IsoCase{2015y / December / 31, 2015, 53}));

struct FirstDayCase {
  year_month_day date;
  weekday firstDay;
  int week;
};

class FirstDayWeekCases : public testing::TestWithParam<FirstDayCase> {};

// Week 1 may be short: the number goes up at each firstDay after January 1. With Sunday first,
// 2021 has a two-day week 1, week 2 starts on January 3, and the 51 weeks after that bring
// December 26 to 31 into week 53.
TEST_P(FirstDayWeekCases, WeekOneHoldsJanuaryFirst) {
  EXPECT_EQ(platform::FirstDayWeekOfYear(GetParam().date, GetParam().firstDay), GetParam().week);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, FirstDayWeekCases,
    testing::Values(
        // 2021-01-01 is a Friday.
        FirstDayCase{2021y / January / 1, Sunday, 1}, FirstDayCase{2021y / January / 2, Sunday, 1},
        FirstDayCase{2021y / January / 3, Sunday, 2}, FirstDayCase{2021y / January / 3, Monday, 1},
        FirstDayCase{2021y / January / 4, Monday, 2}, FirstDayCase{2021y / December / 31, Sunday, 53},
        // 2023-01-01 is a Sunday: with Sunday first, the 8th starts week 2.
        FirstDayCase{2023y / January / 7, Sunday, 1}, FirstDayCase{2023y / January / 8, Sunday, 2},
        FirstDayCase{2023y / January / 2, Monday, 2}));

}  // namespace
