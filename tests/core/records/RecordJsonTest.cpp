// The case-blind whole-record reader and the engine writer, on small records of every field kind.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/records/RecordJson.h"
#include "tests/support/Dates.h"

namespace {

using testing_support::UtcTime;

// The gap before 7 separates the enum's number from its position in the name table, so a reader or
// writer that used the position would fail.
enum class Colour { Red = 0, Green = 1, Blue = 7 };
// The parameter has no name because just its type counts: it selects this table among the
// overloads. Keep the function in the enum's namespace, where lookup by argument type finds it.
constexpr auto EnumNames(Colour) {
  return std::array{std::pair{Colour::Red, "Red"}, std::pair{Colour::Green, "Green"},
                    std::pair{Colour::Blue, "Blue"}};
}

struct Leaf {
  int Id = 0;
  std::string Name;
  JSON_FIELDS(Leaf, Id, Name)
};

// Count and Title start with values other than zero and blank, so a field left alone can be told
// from one that was cleared.
struct Sample {
  int Count = 5;
  // The tests store 9000000000 here, which needs a platform where long has 64 bits.
  long Big = 0;
  float Ratio = 0;
  bool Flag = false;
  std::string Title = "untitled";
  std::optional<std::string> Note;
  Colour Shade = Colour::Red;
  std::optional<platform::DateTime> When;
  Leaf Child;
  std::optional<std::vector<Leaf>> Children;
  std::vector<int> Numbers;
  std::array<std::string, 2> Pair;
  std::map<std::string, std::vector<int>> Scores;
  // The order of this list matches the declarations, and the write test pins it in the text.
  JSON_FIELDS(Sample, Count, Big, Ratio, Flag, Title, Note, Shade, When, Child, Children, Numbers, Pair,
              Scores)
};

TEST(RecordJsonRead, MatchesKeysWithoutRegardToCaseAndKeepsDefaultsForMissingKeys) {
  const auto s = RecordJson::Read<Sample>(
      R"({"count":3,"BIG":9000000000,"ratio":0.5,"flag":true,"shade":"blue","CHILD":{"id":4,"name":"x"},
          "children":[{"ID":1},{"Name":"b"}],"numbers":[1,2],"pair":["l","r"],"scores":{"t1":[3,4]},
          "unknown":{"deep":[1,2,3]}})");
  EXPECT_EQ(s.Count, 3);
  EXPECT_EQ(s.Big, 9000000000L);
  EXPECT_FLOAT_EQ(s.Ratio, 0.5f);
  EXPECT_TRUE(s.Flag);
  // The document has no title and no note, so the first keeps its default and the second stays
  // absent. The same holds inside the children, where each object gives one of its two keys.
  EXPECT_EQ(s.Title, "untitled");
  EXPECT_FALSE(s.Note.has_value());
  EXPECT_EQ(s.Shade, Colour::Blue);
  EXPECT_EQ(s.Child.Id, 4);
  EXPECT_EQ(s.Child.Name, "x");
  ASSERT_TRUE(s.Children.has_value());
  ASSERT_EQ(s.Children->size(), 2u);
  EXPECT_EQ((*s.Children)[0].Id, 1);
  EXPECT_EQ((*s.Children)[1].Name, "b");
  EXPECT_EQ(s.Numbers, (std::vector<int>{1, 2}));
  EXPECT_EQ(s.Pair[1], "r");
  EXPECT_EQ(s.Scores.at("t1"), (std::vector<int>{3, 4}));
}

TEST(RecordJsonRead, PrefersTheExactKeyOverOneThatDiffersInCase) {
  // The exact spelling wins whether it comes after the other key, as here, or before it, as in the
  // next line, so neither "first wins" nor "last wins" would pass both.
  EXPECT_EQ(RecordJson::Read<Leaf>(R"({"id":1,"Id":2})").Id, 2);
  EXPECT_EQ(RecordJson::Read<Leaf>(R"({"Id":2,"ID":1})").Id, 2);
}

TEST(RecordJsonRead, ReadsValuesTheServicesSendInEitherForm) {
  struct Case {
    const char* json;
    int count;
    bool flag;
    const char* title;
    Colour shade;
  };
  // Numbers may arrive as text and text as a number; a true flag read into a string becomes "True"
  // with a capital. 4.0 is accepted for an int because it is whole. A null title does not leave
  // the default "untitled" in place.
  const Case cases[] = {
      {R"({"Count":"12","Flag":"True","Title":7,"Shade":1})", 12, true, "7", Colour::Green},
      {R"({"Count":4.0,"Flag":0,"Title":true,"Shade":"GREEN"})", 4, false, "True", Colour::Green},
      {R"({"Count":-3,"Flag":"false","Title":null,"Shade":7})", -3, false, "", Colour::Blue},
  };
  for (const auto& c : cases) {
    const auto s = RecordJson::Read<Sample>(c.json);
    EXPECT_EQ(s.Count, c.count) << c.json;
    EXPECT_EQ(s.Flag, c.flag) << c.json;
    EXPECT_EQ(s.Title, c.title) << c.json;
    EXPECT_EQ(s.Shade, c.shade) << c.json;
  }
}

TEST(RecordJsonRead, ReadsServerAndIsoDates) {
  struct Case {
    const char* json;
    platform::DateTime when;
  };
  // A time without a zone is taken as UTC, and an offset is subtracted: 10:30 at +02:00 is 08:30
  // UTC. 1609459200000 ms is the start of 2021.
  const Case cases[] = {
      {R"({"When":"/Date(1609459200000+0000)/"})", UtcTime(2021, 1, 1)},
      {R"({"When":"/Date(1609459200000)/"})", UtcTime(2021, 1, 1)},
      {R"({"When":"2024-03-01T08:30:00"})", UtcTime(2024, 3, 1, 8, 30)},
      {R"({"When":"2024-03-01T08:30:00.250Z"})", UtcTime(2024, 3, 1, 8, 30) + std::chrono::milliseconds(250)},
      {R"({"When":"2024-03-01T10:30:00+02:00"})", UtcTime(2024, 3, 1, 8, 30)},
  };
  for (const auto& c : cases) {
    const auto s = RecordJson::Read<Sample>(c.json);
    ASSERT_TRUE(s.When.has_value()) << c.json;
    EXPECT_EQ(*s.When, c.when) << c.json;
  }
  EXPECT_FALSE(RecordJson::Read<Sample>(R"({"When":null})").When.has_value());
}

TEST(RecordJsonRead, RefusesWrongKindsAndMalformedDocumentsAsReadErrors) {
  // 1.5 is refused since it would lose its fraction, and null is refused for an int although a
  // string takes it. Three elements do not fit the two places of Pair.
  const char* refused[] = {
      R"({"Count":"twelve"})",
      R"({"Count":1.5})",
      R"({"Count":[1]})",
      R"({"Flag":"yes"})",
      R"({"Child":[]})",
      R"({"Children":{"a":1}})",
      R"({"When":"Monday"})",
      R"({"Pair":["a","b","c"]})",
      R"({"Count":null})",
      R"({"Count":3)",
      R"([1,2])",
      "",
  };
  for (const char* json : refused) {
    EXPECT_THROW(RecordJson::Read<Sample>(json), RecordReadError) << json;
  }
}

TEST(RecordJsonRead, ReportsNumbersTooLargeForTheirFieldAsOverflow) {
  // The first two values lie one step outside the int range on either side. 18446744073709551615
  // fits 64 bits without a sign but not a signed long, and 1e39 is beyond the largest float, about
  // 3.4e38.
  const char* overflowing[] = {
      R"({"Count":2147483648})",         R"({"Count":-2147483649})", R"({"Count":"99999999999"})",
      R"({"Big":18446744073709551615})", R"({"Big":1e300})",         R"({"Ratio":1e39})",
      R"({"Child":{"Id":4294967296}})",
  };
  for (const char* json : overflowing) {
    EXPECT_THROW(RecordJson::Read<Sample>(json), RecordOverflowError) << json;
  }
  // The largest int itself is still accepted, so the limit is not drawn one too low.
  EXPECT_EQ(RecordJson::Read<Sample>(R"({"Count":2147483647})").Count, 2147483647);
}

TEST(RecordJsonRead, KeepsTheTargetWhenAnyPartOfTheDocumentIsRefused) {
  Sample target;
  target.Count = 42;
  target.Title = "kept";
  std::string error;
  // The title and the first child are valid and come before the bad Id, so writing straight into
  // the target would have changed it by then.
  EXPECT_FALSE(RecordJson::TryRead(R"({"Title":"new","Children":[{"Id":1},{"Id":"x"}]})", target, &error));
  EXPECT_EQ(target.Count, 42);
  EXPECT_EQ(target.Title, "kept");
  // The message gives the path to the bad value, with indexes counted from zero.
  EXPECT_NE(error.find("Children[1].Id"), std::string::npos) << error;
  EXPECT_TRUE(RecordJson::TryRead(R"({"Title":"new"})", target));
  EXPECT_EQ(target.Title, "new");
  // A successful read replaces the whole record: Count is missing from the document and goes from
  // 42 back to its default 5, not kept from the old target.
  EXPECT_EQ(target.Count, 5);
}

struct Timed {
  std::chrono::milliseconds Left{0};
  JSON_FIELDS(Timed, Left)
};

TEST(RecordJsonRead, ReadsDurationsInTheStandardForm) {
  using namespace std::chrono;
  struct Case {
    const char* text;
    milliseconds span;
  };
  // Days stand before a dot, so 1.03:04:05 is 24 + 3 = 27 hours and some minutes; the sign covers
  // the whole span, and .5 is 500 ms.
  const Case cases[] = {
      {"02:00:00", 2h},    {"7:05:09", 7h + 5min + 9s}, {"1.03:04:05", 27h + 4min + 5s},
      {"-00:00:30", -30s}, {"00:00:01.5", 1500ms},
  };
  for (const auto& c : cases) {
    const auto t = RecordJson::Read<Timed>(std::string(R"({"Left":")") + c.text + "\"}");
    EXPECT_EQ(t.Left, c.span) << c.text;
    // Checks the value after a round trip without fixing how the text is written.
    EXPECT_EQ(RecordJson::Read<Timed>(RecordJson::ToEngineJson(t)).Left, c.span) << c.text;
  }
  // Hours stop at 23 because a full day belongs in the day part, and minutes at 59. The hour may
  // have one digit, as in 7:05:09, but minutes and seconds need two.
  for (const char* bad : {"2h", "24:00:00", "01:60:00", "1:2:3", ""}) {
    EXPECT_THROW(RecordJson::Read<Timed>(std::string(R"({"Left":")") + bad + "\"}"), RecordReadError) << bad;
  }
}

TEST(RecordJsonWrite, WritesFieldsInDeclarationOrderWithoutBlanks) {
  Sample s;
  s.Note = "a \"quoted\"\n line";
  s.Shade = Colour::Blue;
  s.When = UtcTime(2021, 1, 1);
  s.Numbers = {3};
  s.Scores["t"] = {1, 2};
  // An absent optional is written as null, an enum as its number and a whole float with ".0". In
  // these raw strings the \n is a backslash and a letter, which is the escaped form expected for
  // the line break.
  EXPECT_EQ(RecordJson::ToEngineJson(s),
            R"({"Count":5,"Big":0,"Ratio":0.0,"Flag":false,"Title":"untitled","Note":"a \"quoted\"\n line",)"
            R"("Shade":7,"When":"2021-01-01T00:00:00.000Z","Child":{"Id":0,"Name":""},"Children":null,)"
            R"("Numbers":[3],"Pair":["",""],"Scores":{"t":[1,2]}})");
}

TEST(RecordJsonWrite, ReadsBackWhatItWrites) {
  // Negative numbers, a date before 2000, Arabic text and an optional list are the values most at
  // risk in a round trip.
  Sample s;
  s.Count = -7;
  s.Big = -9000000000L;
  s.Title = "مرحبا";
  s.When = UtcTime(1999, 12, 31, 23, 59);
  s.Children = std::vector<Leaf>{{1, "a"}, {2, "b"}};
  const auto back = RecordJson::Read<Sample>(RecordJson::ToEngineJson(s));
  EXPECT_EQ(RecordJson::ToEngineJson(back), RecordJson::ToEngineJson(s));
}

}  // namespace
