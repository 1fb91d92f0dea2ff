// The restricted-rooms list every screen that hides a room's entry fee reads (the room card, the
// waiting room): written by hand, so ids are matched whole.
#include "modes/RoomRestrictions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(RestrictedRoomsName, FindsWholeSettingIdsOrAll) {
  struct Row {
    const char* list;
    int id;
    bool named;
  };
  const std::vector<Row> rows{
      {"ALL", 3, true},          {"3", 3, true},        {"13", 3, false},
      {"31", 3, false},          {"3,13", 13, true},    {"13, 31", 3, false},
      {"13;3", 3, true},         {"[12, 3]", 3, true},  {"", 3, false},
      {"all", 3, false},         {"1,2,ALL", 99, true}, {"03", 3, true},
      {"99999999999", 3, false}, {"7 8 9", 8, true},    {"7 8 9", 78, false},
  };
  for (const Row& row : rows)
    EXPECT_EQ(RestrictedRoomsName(row.list, row.id), row.named) << '"' << row.list << "\" id " << row.id;
}

}  // namespace
