// Decoding a UTF-8 stream that arrives in chunks cut anywhere.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/Utf8.h"

namespace {

using platform::Utf8StreamDecoder;

// Latin, Arabic (two bytes), a symbol (three) and an emoji (four).
const std::string kText = "Ali \xD8\xB9\xD9\x84\xD9\x8A \xE2\x82\xAC \xF0\x9F\x82\xA1;";

// kText is 20 bytes long and the loop's bound is inclusive, so cuts at 0 and 20 also pass an empty
// first or second chunk. A cut at 5 falls inside the first Arabic letter: its lead byte has to be
// held until the second call brings the rest.
TEST(Utf8StreamDecoder, TwoChunksCutAtEveryByteGiveTheWholeText) {
  for (std::size_t cut = 0; cut <= kText.size(); ++cut) {
    Utf8StreamDecoder decoder;
    std::string out = decoder.Decode(kText.substr(0, cut));
    out += decoder.Decode(kText.substr(cut));
    EXPECT_EQ(out, kText) << "cut at " << cut;
    EXPECT_EQ(decoder.pendingBytes(), 0u);
  }
}

TEST(Utf8StreamDecoder, OneByteAtATimeGivesTheWholeText) {
  Utf8StreamDecoder decoder;
  std::string out;
  // The longest wait is the emoji: its first three bytes must yield nothing until the fourth
  // completes it.
  for (char c : kText) out += decoder.Decode(std::string(1, c));
  EXPECT_EQ(out, kText);
}

TEST(Utf8StreamDecoder, MalformedBytesBecomeReplacementCharacters) {
  struct Case {
    const char* name;
    std::string chunk;
    std::string expected;
  };
  const std::string replacement = "\xEF\xBF\xBD";
  // The literals are split because a hex escape takes in each hex digit that follows, so "\x80b"
  // would be read as one escape.
  const Case cases[] = {
      {"stray continuation byte",
       "a\x80"
       "b",
       "a" + replacement + "b"},
      {"lead byte followed by ASCII",
       "\xD8"
       "b",
       replacement + "b"},
      {"byte that starts nothing",
       "\xFF"
       "c",
       replacement + "c"},
      {"overlong form", "\xC0\xAF", replacement + replacement},
  };
  for (const Case& c : cases) {
    Utf8StreamDecoder decoder;
    EXPECT_EQ(decoder.Decode(c.chunk), c.expected) << c.name;
  }
}

TEST(Utf8StreamDecoder, ResetDropsAnIncompleteTail) {
  Utf8StreamDecoder decoder;
  EXPECT_EQ(decoder.Decode("x\xD8"), "x");
  EXPECT_EQ(decoder.pendingBytes(), 1u);
  decoder.Reset();
  // Had the held lead byte survived Reset, a replacement character would come before the y.
  EXPECT_EQ(decoder.Decode("y;"), "y;");
}

}  // namespace
