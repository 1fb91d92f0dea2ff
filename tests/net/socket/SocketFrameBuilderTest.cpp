// A frame built field by field reads back as the same fields, whatever text went into it, and
// codes are written as the numbers the server knows.
#include "net/socket/SocketFrameBuilder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/socket/COMMConstants.h"
#include "net/socket/CommunicationConstants.h"

namespace {

using Lobby = COMMConstants::LobbyMessages;
using Command = CommunicationConstants::CommunicationMsgs_e;

// The fields of one frame as a peer splits it.
std::vector<std::string> FieldsOf(const std::string& frame) {
  // Splits a frame the way the test needs it: the last character goes, and each comma ends a
  // field.
  std::vector<std::string> fields;
  std::string field;
  // The last character is dropped unchecked as the closing star, so callers must pass a closed
  // frame.
  for (char c : frame.substr(0, frame.size() - 1)) {
    if (c == ',') {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  // The last field has no comma after it and is pushed here. "1,V,*" gives "1", "V" and an empty
  // third field, and a bare "*" gives one empty field.
  fields.push_back(field);
  return fields;
}

TEST(SocketFrameBuilderTest, JoinsFieldsByCommasAndClosesTheFrameOnce) {
  struct Case {
    const char* name;
    std::function<std::string()> build;
    std::string frame;
  };
  // An empty field still takes its comma, and in text a comma, star, semicolon or newline turns
  // into one space each. So "Salem*;x" becomes "Salem  x" with two spaces.
  const std::vector<Case> cases = {
      {"nothing", [] { return SocketFrameBuilder().Close(); }, "*"},
      {"one number", [] { return SocketFrameBuilder().Number(7).Close(); }, "7*"},
      {"lobby codes",
       [] { return SocketFrameBuilder().Code(Lobby::LOBBY_HEADER).Code(Lobby::Heartbeat).Close(); },
       "-10,-911*"},
      {"table command",
       [] { return SocketFrameBuilder().Number(5012).Code(Command::playerReady).Number(2).Close(); },
       "5012,68,2*"},
      {"empty last field", [] { return SocketFrameBuilder().Number(1).Text("V").Empty().Close(); }, "1,V,*"},
      {"empty fields between", [] { return SocketFrameBuilder().Empty().Empty().Number(3).Close(); }, ",,3*"},
      {"int ends", [] { return SocketFrameBuilder().Number(INT_MIN).Number(INT_MAX).Close(); },
       "-2147483648,2147483647*"},
      {"64-bit and unsigned",
       [] {
         // 4000000000 doesn't fit a signed 32-bit integer; narrowed to one, it would come out as
         // -294967296.
         return SocketFrameBuilder().Number(INT64_MIN).Number(std::uint32_t{4000000000U}).Number(0).Close();
       },
       "-9223372036854775808,4000000000,0*"},
      {"outside text", [] { return SocketFrameBuilder().Number(102).Text("Abu,Salem*;x").Close(); },
       "102,Abu Salem  x*"},
      {"frame inside a name",
       [] { return SocketFrameBuilder().Text("-10,903,1,2,3,1*\n").Number(9).Close(); },
       "-10 903 1 2 3 1  ,9*"},
      {"utf-8 text", [] { return SocketFrameBuilder().Text("أبو سالم 😀").Close(); }, "أبو سالم 😀*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.build(), c.frame);
  }
}

TEST(SocketFrameBuilderTest, EveryTextStaysOneFieldAndTheFrameEndsOnlyAtItsClose) {
  // The explicit length 4 keeps the NUL byte inside the last text; built from the literal alone,
  // the string would end after "n".
  for (const std::string& text :
       std::vector<std::string>{"", ",", "*", ";", "a,b,c", "x*y;z", "\r\n", std::string("n\0ul", 4)}) {
    SCOPED_TRACE(text);
    const std::string frame = SocketFrameBuilder().Number(1).Text(text).Number(2).Close();
    // The first star or semicolon found must be the last character, so neither can come from the
    // text.
    EXPECT_EQ(frame.find_first_of("*;"), frame.size() - 1);
    const std::vector<std::string> fields = FieldsOf(frame);
    // Stops the test on a wrong count, since the lines below index three fields.
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0], "1");
    // Equal sizes show that separators are replaced one for one and not dropped: "\r\n" still
    // fills two characters.
    EXPECT_EQ(fields[1].size(), text.size());
    EXPECT_EQ(fields[2], "2");
  }
}

// Close returns the frame without storing its star in the builder. Otherwise the second frame
// would read "-10,903*,44*".
TEST(SocketFrameBuilderTest, ABuilderCanBeClosedAndThenExtended) {
  SocketFrameBuilder builder;
  builder.Code(Lobby::LOBBY_HEADER).Code(Lobby::RECONNECT_REQUEST);
  EXPECT_EQ(builder.Close(), "-10,903*");
  builder.Number(44);
  EXPECT_EQ(builder.Close(), "-10,903,44*");
}

TEST(SocketFrameBuilderTest, SenderCodesKeepTheirWireNumbers) {
  // The request is 911 while the Heartbeat code used above is -911, so the sign alone tells them
  // apart on the wire.
  EXPECT_EQ(SocketFrameBuilder().Code(Lobby::HeartbeatRequest).Code(Lobby::ReceiveTimedOut).Close(),
            "911,-999*");
  EXPECT_EQ(SocketFrameBuilder().Code(Lobby::LOBBY_INIT).Close(), "102*");
}

}  // namespace
