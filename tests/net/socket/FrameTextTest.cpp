// Outside text placed in a frame can neither add fields nor end or start a frame, and a frame as
// logs show it never carries a table password.
#include "net/socket/FrameText.h"

#include <gtest/gtest.h>

#include <string>

#include "net/socket/FrameDecoders.h"

namespace {

// Replacement is one for one: "\r\n" turns into two spaces and ", " into two as well, so nothing
// is merged or cut. Bytes of Arabic letters and emoji pass unchanged. The case with "\0" gives its
// length, since a plain literal would end at the zero byte.
TEST(FrameTextTest, FieldTurnsSeparatorsAndControlCharactersIntoSpaces) {
  struct Case {
    std::string text;
    std::string field;
  };
  for (const Case& c : {
           Case{"Abu Salem", "Abu Salem"},
           Case{"a,b*c;d", "a b c d"},
           Case{"-10,900*", "-10 900 "},
           Case{std::string("x\0y", 3), "x y"},
           Case{"tab\there\r\nnew\x1f\x7f", "tab here  new  "},
           Case{"أبو سالم, مرحبا", "أبو سالم  مرحبا"},
           Case{"emoji 😀;", "emoji 😀 "},
           Case{"", ""},
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FrameText::Field(c.text), c.field);
  }
}

// Which field is hidden depends on the lobby code behind the -10 header: field 6 for 800, 802, 805
// and 806, field 4 for 803, counted from zero. The same code in a table frame, as in "12,800,...",
// hides nothing. The rest of the text, separators and spaces included, must come out as it went
// in.
TEST(FrameTextTest, LoggableMasksThePasswordOfLobbyJoinAndCreateFramesOnly) {
  struct Case {
    const char* text;
    const char* shown;
  };
  for (const Case& c : {
           // InstantPlayFFA, NewFriendlyGame, JoinPremiumGame, NewQuorinFriendChallenge: field 6.
           Case{"-10,800,77,2,41,1,s3cret,10,1,800*", "-10,800,77,2,41,1,***,10,1,800*"},
           Case{"-10,802,77,2,41,1,s3cret,10,1,802*", "-10,802,77,2,41,1,***,10,1,802*"},
           Case{"-10,805,77,2,41,1,s3cret,10,1,12*", "-10,805,77,2,41,1,***,10,1,12*"},
           Case{"-10,806,77,2,41,1,s3cret,10,1,806", "-10,806,77,2,41,1,***,10,1,806"},
           // JoinFriendlyGame: field 4.
           Case{"-10,803,77,5512,s3cret,0,2*", "-10,803,77,5512,***,0,2*"},
           // Several frames, sent and received separators kept as they were.
           Case{"-10,803,77,5512,pw1,0,2*12,68,2*-10,800,77,2,41,1,pw2,10,1,800*",
                "-10,803,77,5512,***,0,2*12,68,2*-10,800,77,2,41,1,***,10,1,800*"},
           Case{"-10,803,77,5512,pw1,0,2;;-10,900,77,100,1;", "-10,803,77,5512,***,0,2;;-10,900,77,100,1;"},
           // Stray spaces around the header do not let a password through.
           Case{" -10, 803,77,5512,pw,0,2", " -10, 803,77,5512,***,0,2"},
           // Too short to hold a password: unchanged.
           Case{"-10,803,77,5512*", "-10,803,77,5512*"},
           // Other lobby codes and table frames: unchanged.
           Case{"-10,804,77,5512,1,2*", "-10,804,77,5512,1,2*"},
           Case{"12,800,77,2,41,1,s,10*", "12,800,77,2,41,1,s,10*"},
           Case{"hello", "hello"},
           Case{"", ""},
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FrameText::Loggable(c.text), c.shown);
  }
}

// Both readers take an optional minus and digits and nothing else, and throw in place of returning
// a partial or wrapped number.
TEST(FrameTextTest, NumericFieldsReadOnlyAsWholeDecimalNumbers) {
  // Holds the limits of both types: 2147483648 is one above the largest int and still fits a long,
  // 9223372036854775807 is the largest long, and the last entry is one above that. "0042" reads as
  // decimal 42, not as octal.
  const SocketFrame frame = {"-10", "900", "-7", "0042", "2147483648", "9223372036854775807",
                             "12a", " 5",  "+5", "-",    "1.5",        "9223372036854775808"};
  struct Case {
    std::size_t index;
    bool isInt;
    int intValue;
    bool isLong;
    long long longValue;
  };
  // The case list is indexed by position in the frame; 12 lies one past its end and must throw
  // like an unreadable field.
  for (const Case& c : {
           Case{0, true, -10, true, -10}, Case{1, true, 900, true, 900}, Case{2, true, -7, true, -7},
           Case{3, true, 42, true, 42}, Case{4, false, 0, true, 2147483648LL},
           Case{5, false, 0, true, 9223372036854775807LL}, Case{6, false, 0, false, 0},
           Case{7, false, 0, false, 0}, Case{8, false, 0, false, 0}, Case{9, false, 0, false, 0},
           Case{10, false, 0, false, 0}, Case{11, false, 0, false, 0},
           Case{12, false, 0, false, 0},  // missing
       }) {
    SCOPED_TRACE(c.index);
    if (c.isInt) {
      EXPECT_EQ(FrameInt(frame, c.index), c.intValue);
    } else {
      EXPECT_THROW(FrameInt(frame, c.index), FrameFormatError);
    }
    if (c.isLong) {
      EXPECT_EQ(FrameLong(frame, c.index), c.longValue);
    } else {
      EXPECT_THROW(FrameLong(frame, c.index), FrameFormatError);
    }
  }
}

// The failure text is meant for logs, so it quotes the frame with the password already masked.
TEST(FrameTextTest, AnUnreadableFieldIsNamedWithItsFrameAndNoPassword) {
  try {
    // Field 2 is the unreadable one, while the password sits in field 4 of a join frame. The
    // message must therefore show the bad value and hide a different field.
    FrameInt({"-10", "803", "x77", "5512", "s3cret"}, 2);
    FAIL() << "no failure";
  } catch (const FrameFormatError& failure) {
    const std::string text = failure.what();
    EXPECT_NE(text.find("field 2"), std::string::npos) << text;
    EXPECT_NE(text.find("-10,803,x77,5512,***"), std::string::npos) << text;
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
  }
  try {
    // A field past the end is reported by its index as well, although there is no value to quote.
    FrameInt({"12"}, 1);
    FAIL() << "no failure";
  } catch (const FrameFormatError& failure) {
    EXPECT_NE(std::string(failure.what()).find("field 1"), std::string::npos) << failure.what();
  }
}

}  // namespace
