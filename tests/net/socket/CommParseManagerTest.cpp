// The game socket's text becomes frames however it is cut into chunks, each frame lands in its
// queue, the decoders get them at the fixed per-frame pace, an unreadable frame costs only itself,
// and a silent welcomed connection shows the weak-connection banner.
#include "net/socket/CommParseManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "net/socket/ClientManager.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Component.h"
#include "platform/engine/Console.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/text/Localization.h"
#include "services/RemoteConfigurationManager.h"
#include "tests/support/LoopbackTcpServer.h"
#include "tests/support/TestEngine.h"

namespace {

using namespace std::string_literals;
using platform::ConsoleCapture;
using platform::SceneObject;
using testing_support::LoopbackTcpServer;
using testing_support::TestEngine;

// Equality covers the frame number, the decoder kind and the fields, so comparing whole vectors
// checks the timing, the order and the content of decoding in one step.
struct Decoded {
  std::int64_t frame;  // rendered frame, counted from the test's start
  char kind;           // 'T' table decoder, 'L' lobby decoder
  SocketFrame fields;
  bool operator==(const Decoded&) const = default;
};

// Both recorders append to this one list, so it also shows the order in which table and lobby
// frames were decoded within a single rendered frame.
std::vector<Decoded> decoded;
std::int64_t firstFrame = 0;

// The number is relative to firstFrame: a frame fed before the first RunFrames(1) and decoded
// during it is recorded as 1, whatever the engine's own count is.
void Record(char kind, const SocketFrame& fields) {
  decoded.push_back({platform::Time::frameCount() - firstFrame, kind, fields});
}

// A field 2 of "bad" is unreadable, as a real decoder finds a broken number.
void ReadOrThrow(const SocketFrame& fields) {
  // FrameInt is called for its failure on "bad", and its result is dropped. The size check comes
  // first because frames can be shorter, such as a lone "-10".
  if (fields.size() > 2 && fields[2] == "bad") FrameInt(fields, 2);
}

// ReadOrThrow runs before Record, so a frame that fails to read leaves no entry in decoded. The
// lobby recorder keeps the same order.
struct RecordingTable : platform::Component, TableFrameDecoder {
  void UIMessagesParser(const SocketFrame& Response) override {
    ReadOrThrow(Response);
    Record('T', Response);
  }
};

struct RecordingLobby : platform::Component, LobbyFrameDecoder {
  void LobbyParser(const SocketFrame& Response) override {
    ReadOrThrow(Response);
    Record('L', Response);
  }
  platform::Event<>& LobbyChanged() override { return changed; }
  int LastLobbyCode() const override { return -910; }
  platform::Event<> changed;
};

struct Queued {
  std::vector<SocketFrame> instant, table, lobby;
  bool operator==(const Queued&) const = default;
};

// Empties the three static queues without rendering a frame, so it shows how frames were sorted
// before any decoder gets them. Draining also matters between passes of a loop, because a frame
// left behind would turn up in the next comparison.
Queued TakeQueued() {
  Queued queued;
  while (auto f = CommParseManager::InstantProcessQueue.TryPop()) queued.instant.push_back(*f);
  while (auto f = CommParseManager::MessageQueue.TryPop()) queued.table.push_back(*f);
  while (auto f = CommParseManager::LobbyQueue.TryPop()) queued.lobby.push_back(*f);
  return queued;
}

class CommParseManagerTest : public ::testing::Test {
 protected:
  // The engine member already exists when this body runs, so the scene can be filled here. No
  // frame has been rendered for the parser yet, and firstFrame is taken last, so the first frame a
  // test runs is number 1.
  CommParseManagerTest() {
    SceneObject& host = SceneObject::Create("CommParser");
    host.SetTag("CommParser");
    parser = &host.AddComponent<CommParseManager>();
    SceneObject& table = SceneObject::Create("KolvisaUIMessage");
    table.SetTag("KolvisaUIMessage");
    table.AddComponent<RecordingTable>();
    SceneObject& lobby = SceneObject::Create("LobbyParser");
    lobby.SetTag("Lobby");
    lobby.AddComponent<RecordingLobby>();
    decoded.clear();
    firstFrame = platform::Time::frameCount();
  }

  // Hands over the chunks back to back with no rendered frame between them; whatever is complete
  // sits in the queues until a test runs frames or drains them.
  void Feed(const std::vector<std::string>& chunks) {
    for (const std::string& chunk : chunks) parser->DataExtractor(chunk);
  }

  // A client socket connected to the loopback server and welcomed by the lobby.
  void Welcome() {
    // Address and port are static settings and have to be in place before ConnectSocket. The port
    // comes from the running loopback server.
    ClientManager::HostAddress() = "127.0.0.1";
    ClientManager::port() = server.port();
    SceneObject& host = SceneObject::Create("ClientManager");
    client = &host.AddComponent<ClientManager>();
    // The loopback server stays silent; the receive time-out must not end the connection.
    client->receiveTimeoutTime = 1e6F;
    client->ConnectSocket();
    // ASSERT macros need a void function, which is why the client is kept in a member instead of
    // being returned.
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(engine.RunUntil([this] { return client->isConnected.load(); }, 5));
    // The silent server sends no welcome, so the flag is set by hand once the TCP connection is
    // up. A test can clear it again to get a connected but unwelcomed client.
    client->_handShakeDone = true;
    ASSERT_TRUE(client->IsConnected());
  }

  std::size_t Banners() const { return UserPrefs::TopHoverNotification.size(); }

  // A lobby frame arrived, yet no check runs: no banner, no "ts: " line, and the count goes on.
  void ExpectNoCheckAfterALobbyFrame() {
    // The lobby frame sets LastPing, so a caller's missing welcome or missing socket is what holds
    // the check back. 3106 frames is five more than the 3101 after which a check starting from
    // kQuietStep would run.
    parser->DataExtractor("-10,502,x;");
    parser->step = CommParseManager::kQuietStep;
    engine.RunFrames(3106);
    EXPECT_EQ(Banners(), 0U);
    EXPECT_FALSE(console.Contains("ts: "));
    EXPECT_EQ(parser->step, CommParseManager::kQuietStep + 3106);
  }

  // Members are destroyed in reverse order, so the server, declared first, is still there while
  // the engine shuts down and the client's socket closes.
  LoopbackTcpServer server;
  // Outlives the engine, so the socket's lines at shutdown stay captured too.
  ConsoleCapture console;
  TestEngine engine;
  // Plain pointers to components added to scene objects; the fixture does not delete them. The
  // client stays null until Welcome has run.
  CommParseManager* parser = nullptr;
  ClientManager* client = nullptr;
};

TEST_F(CommParseManagerTest, ChunksBecomeFramesOfTrimmedNonEmptyFields) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<SocketFrame> table;
    std::vector<SocketFrame> lobby;
  };
  // In the NUL case the literal is split after \0 because "\02" would be read as one octal escape,
  // and the s suffix keeps the text that follows the NUL byte.
  const std::vector<Case> cases = {
      {"table and lobby frame in one chunk",
       {"12,41,2,AS,0;-10,900,7,1000,1;"},
       {{"12", "41", "2", "AS", "0"}},
       {{"-10", "900", "7", "1000", "1"}}},
      {"empty frames between separators", {";;12,9,1;;;"}, {{"12", "9", "1"}}, {}},
      {"spaces trimmed around the frame, kept inside fields",
       {"   12, 9 ,1 \t;\t-10,502,hi there  ;"},
       {{"12", " 9 ", "1"}},
       {{"-10", "502", "hi there"}}},
      {"empty fields dropped, later fields move left", {"12,,9,,,1,;"}, {{"12", "9", "1"}}, {}},
      {"frames of commas and spaces dropped", {",,,;", " ;"}, {}, {}},
      {"single-field table frames dropped", {"12;", "7 ;"}, {}, {}},
      {"a single-field lobby frame still queued", {"-10;"}, {}, {{"-10"}}},
      {"text without a separator waits", {"12,41,2"}, {}, {}},
      {"a frame completed by the next chunk", {"12,41", ",2", ";"}, {{"12", "41", "2"}}, {}},
      {"NUL, CR and LF ignored inside fields",
       {"1\0"s
        "2,4\r\n1,3\r;\n"},
       {{"12", "41", "3"}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    decoded.clear();
    Feed(c.chunks);
    // At one table and one lobby frame per rendered frame, five frames are more than any case
    // needs, so a surplus frame would show up as well.
    engine.RunFrames(5);
    std::vector<SocketFrame> table, lobby;
    for (const Decoded& d : decoded) (d.kind == 'T' ? table : lobby).push_back(d.fields);
    EXPECT_EQ(table, c.table);
    EXPECT_EQ(lobby, c.lobby);
    // The case without a separator leaves "12,41,2" in the buffer; uncleared, it would run into
    // the "12,41" of the next case.
    parser->ClearBuffer();
  }
}

// Holds one error frame (13,25,215), two table frames, two lobby frames and an empty one. It ends
// with a separator, so each pass leaves the buffer empty and the next pass can start without
// ClearBuffer.
constexpr char kText[] = "12,41,2,AS,0;-10,900,7,1000,1;13,25,215;;-10,-911,5,3,1700000000; 12,69,77,hi ;";

TEST_F(CommParseManagerTest, CuttingTheTextAnywhereGivesTheSameFrames) {
  const std::string text = kText;
  parser->DataExtractor(text);
  const Queued whole = TakeQueued();
  // The sizes are pinned first; otherwise a parser that queued nothing would make each later
  // comparison succeed with empty queues.
  ASSERT_EQ(whole.instant.size(), 1U);
  ASSERT_EQ(whole.table.size(), 2U);
  ASSERT_EQ(whole.lobby.size(), 2U);

  // Both ends are included, so an empty first or last chunk is tried too. With 79 bytes of text
  // that gives 80 cuts in two and, with j starting at i, 3240 cuts in three, some with an empty
  // middle chunk.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    Feed({text.substr(0, i), text.substr(i)});
    EXPECT_EQ(TakeQueued(), whole) << "cut at " << i;
    for (std::size_t j = i; j <= text.size(); ++j) {
      Feed({text.substr(0, i), text.substr(i, j - i), text.substr(j)});
      EXPECT_EQ(TakeQueued(), whole) << "cut at " << i << " and " << j;
    }
  }
}

TEST_F(CommParseManagerTest, NulCarriageReturnAndLineFeedAnywhereAreIgnored) {
  const std::string text = kText;
  parser->DataExtractor(text);
  const Queued whole = TakeQueued();

  // The s suffix gives these strings their full length, NUL bytes included. Each noise is tried
  // inside a chunk and as a chunk of its own, which holds nothing but ignored bytes.
  for (const std::string& noise : {"\0"s, "\r\n"s, "\r"s, "\n"s, "\n\r\0\0"s}) {
    for (std::size_t i = 0; i <= text.size(); ++i) {
      parser->DataExtractor(text.substr(0, i) + noise + text.substr(i));
      EXPECT_EQ(TakeQueued(), whole) << "inside, at " << i;
      Feed({text.substr(0, i), noise, text.substr(i)});
      EXPECT_EQ(TakeQueued(), whole) << "as its own chunk, at " << i;
    }
  }
}

TEST_F(CommParseManagerTest, AnErrorFrameIsDecodedInTheFrameItArrivesBeforeWaitingTableFrames) {
  std::string chunk;
  for (int i = 0; i < 20; ++i) chunk += "12,41," + std::to_string(i) + ";";
  chunk += "12,25,215;";
  parser->DataExtractor(chunk);

  engine.RunFrames(1);
  // The error frame came last in the chunk yet is decoded first, and it does not use up the
  // table's turn: 12,41,0 follows in the same frame, leaving 19 of the 20 waiting.
  const std::vector<Decoded> expected = {{1, 'T', {"12", "25", "215"}}, {1, 'T', {"12", "41", "0"}}};
  EXPECT_EQ(decoded, expected);
  EXPECT_EQ(CommParseManager::MessageQueue.Size(), 19U);
}

TEST_F(CommParseManagerTest, OneTableAndOneLobbyFramePerRenderedFrame) {
  parser->DataExtractor("-10,502,a;-10,502,b;-10,502,c;12,41,1;12,41,2;12,25,200;12,41,3;");
  engine.RunFrames(5);
  // Within a rendered frame the order is error frame, table frame, lobby frame. Frames 4 and 5
  // find empty queues and add nothing.
  const std::vector<Decoded> expected = {
      {1, 'T', {"12", "25", "200"}}, {1, 'T', {"12", "41", "1"}},   {1, 'L', {"-10", "502", "a"}},
      {2, 'T', {"12", "41", "2"}},   {2, 'L', {"-10", "502", "b"}}, {3, 'T', {"12", "41", "3"}},
      {3, 'L', {"-10", "502", "c"}},
  };
  EXPECT_EQ(decoded, expected);
}

TEST_F(CommParseManagerTest, AnUnreadableFrameIsDroppedAndTheRestWaitsForTheNextFrame) {
  struct Case {
    const char* name;
    std::string chunk;
    std::vector<Decoded> expected;
  };
  // A failure ends the work of that rendered frame, so whatever would have come after it moves to
  // frame 2. In the lobby case 12,41,1 was already decoded in frame 1, because the table comes
  // before the lobby.
  const std::vector<Case> cases = {
      {"error frame",
       "12,25,bad;12,25,200;12,41,1;-10,502,a;",
       {{2, 'T', {"12", "25", "200"}}, {2, 'T', {"12", "41", "1"}}, {2, 'L', {"-10", "502", "a"}}}},
      {"table frame",
       "12,41,bad;12,41,1;-10,502,a;",
       {{2, 'T', {"12", "41", "1"}}, {2, 'L', {"-10", "502", "a"}}}},
      {"lobby frame",
       "12,41,1;12,41,2;-10,502,bad;-10,502,b;",
       {{1, 'T', {"12", "41", "1"}}, {2, 'T', {"12", "41", "2"}}, {2, 'L', {"-10", "502", "b"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    decoded.clear();
    // Each case counts its frames from 1 again, and the log is emptied below so that the search
    // cannot find the line of an earlier case.
    firstFrame = platform::Time::frameCount();
    UserPrefs::DataToEmail.Replace("");
    parser->DataExtractor(c.chunk);
    engine.RunFrames(4);
    EXPECT_EQ(decoded, c.expected);
    const std::string log = UserPrefs::DataToEmail.Text();
    EXPECT_NE(log.find("[CommParseManager]: Dropped an unreadable frame: field 2"), std::string::npos) << log;
  }
}

TEST_F(CommParseManagerTest, FramesWaitWhileTheirDecoderIsMissing) {
  engine.RunFrames(1);
  platform::Destroy(platform::Scene::Find("LobbyParser"));
  engine.RunFrames(1);
  parser->DataExtractor("-10,502,a;12,41,1;");
  engine.RunFrames(3);
  // Two frames ran before the text was fed, so the table frame is decoded in frame 3. The lobby
  // frame stays queued through frames 3 to 5 and does not hold up the table.
  EXPECT_EQ(decoded, (std::vector<Decoded>{{3, 'T', {"12", "41", "1"}}}));

  SceneObject& lobby = SceneObject::Create("LobbyParser");
  // The new object carries the name but no tag, and it still receives the waiting frame in frame
  // 6, the first one rendered after it was added.
  lobby.AddComponent<RecordingLobby>();
  engine.RunFrames(1);
  EXPECT_EQ(decoded.back(), (Decoded{6, 'L', {"-10", "502", "a"}}));
}

TEST_F(CommParseManagerTest, ClearBufferForgetsAHalfFrame) {
  parser->DataExtractor("12,41,");
  parser->ClearBuffer();
  parser->DataExtractor("2,AS;");
  // Had the half frame survived, the result would be one frame of 12, 41, 2, AS.
  EXPECT_EQ(TakeQueued().table, (std::vector<SocketFrame>{{"2", "AS"}}));
}

TEST_F(CommParseManagerTest, LogsEveryFrameWithTheTablePasswordMasked) {
  // The password sits at a different place in each frame: index 4, counted from 0, in the 803
  // frame and index 6 in the 800 frame.
  parser->DataExtractor(" -10,803,77,5512,s3cret,0,2 ;-10,800,77,2,41,1,hunter2,10,1,800;");

  const std::string log = UserPrefs::DataToEmail.Text();
  // The e-mail log keeps the spaces around the frame, hence two spaces after the colon, while the
  // protocol trace below shows the frame trimmed.
  EXPECT_NE(log.find("RECEIVED :  -10,803,77,5512,***,0,2 "), std::string::npos) << log;
  EXPECT_NE(log.find("RECEIVED : -10,800,77,2,41,1,***,10,1,800"), std::string::npos) << log;
  EXPECT_TRUE(console.Contains("Recieve        :::         -10,803,77,5512,***,0,2"));
  // The protocol trace's lines of received frames.
  std::vector<std::string> traced;
  const std::string received = " LogSocketCommand: [RECEIVE] ";
  for (const auto& line : console.Lines())
    if (auto at = line.text.find(received); at != std::string::npos)
      traced.push_back(line.text.substr(at + received.size()));
  EXPECT_EQ(traced, (std::vector<std::string>{"-10,803,77,5512,***,0,2", "-10,800,77,2,41,1,***,10,1,800"}));
  for (const char* secret : {"s3cret", "hunter2"}) {
    EXPECT_EQ(log.find(secret), std::string::npos);
    EXPECT_FALSE(console.Contains(secret));
    for (const std::string& line : traced) EXPECT_EQ(line.find(secret), std::string::npos);
  }
}

TEST_F(CommParseManagerTest, AFrameOverTheCapIsDroppedWithOneLineAndLaterFramesArrive) {
  constexpr std::size_t kCap = FrameSplitter::kMaxFrameBytes;
  const std::string head = "12,41,";
  // Head and filler together are exactly kCap bytes without the separator: 6 bytes of "12,41," and
  // 262138 of 'x'. One more byte makes the frame too long.
  const std::string fits = head + std::string(kCap - head.size(), 'x');
  const std::string over = fits + "y";
  // Cut into chunks of `size` bytes.
  auto chunked = [](const std::string& text, std::size_t size) {
    std::vector<std::string> chunks;
    for (std::size_t at = 0; at < text.size(); at += size) chunks.push_back(text.substr(at, size));
    return chunks;
  };
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::size_t drops;
    std::vector<SocketFrame> table;
  };
  // With 4096-byte chunks the cap is exactly 64 chunks, so the byte that exceeds it opens the
  // 65th, together with the separator and the next frame. In the case of 3 * kCap bytes, "zzz"
  // still belongs to the dropped frame, and parsing resumes after its separator.
  const std::vector<Case> cases = {
      {"at the cap, in one chunk",
       {fits + ";12,9,1;"},
       0,
       {{"12", "41", fits.substr(head.size())}, {"12", "9", "1"}}},
      {"at the cap, dropped bytes not counted",
       chunked(fits.substr(0, 100) + "\r\n\0"s + fits.substr(100) + ";12,9,1;", 4096),
       0,
       {{"12", "41", fits.substr(head.size())}, {"12", "9", "1"}}},
      {"over the cap, in one chunk", {over + ";12,9,1;"}, 1, {{"12", "9", "1"}}},
      {"over the cap, cut into 4096-byte chunks", chunked(over + ";12,9,1;", 4096), 1, {{"12", "9", "1"}}},
      {"over the cap by far, its tail in the chunk of the next frame",
       [&] {
         std::vector<std::string> chunks = chunked(std::string(3 * kCap, 'x'), 8192);
         chunks.push_back("zzz;12,9,1;");
         return chunks;
       }(),
       1,
       {{"12", "9", "1"}}},
      {"two over the cap", {over + ";", over + ";12,9,1;"}, 2, {{"12", "9", "1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console.Clear();
    UserPrefs::DataToEmail.Replace("");
    Feed(c.chunks);
    EXPECT_EQ(TakeQueued().table, c.table);
    EXPECT_EQ(console.Count("Dropped a frame of more than 262144 bytes"), static_cast<int>(c.drops));
    const std::string log = UserPrefs::DataToEmail.Text();
    // The search restarts one character past each hit, so every logged line is counted once and
    // the loop ends when find returns npos.
    std::size_t logged = 0;
    for (std::size_t at = 0;
         (at = log.find("[CommParseManager]: Dropped a frame of more than", at)) != std::string::npos; ++at)
      ++logged;
    EXPECT_EQ(logged, c.drops);
    parser->ClearBuffer();
  }
}

TEST_F(CommParseManagerTest, ClearBufferEndsTheSkippingOfAnOverLongFrame) {
  // One byte over the cap with no separator leaves the splitter skipping. Without ClearBuffer,
  // "12,9,1" would count as the tail of that frame and be dropped with it.
  parser->DataExtractor(std::string(FrameSplitter::kMaxFrameBytes + 1, 'x'));
  parser->ClearBuffer();
  parser->DataExtractor("12,9,1;");
  EXPECT_EQ(TakeQueued().table, (std::vector<SocketFrame>{{"12", "9", "1"}}));
}

TEST_F(CommParseManagerTest, ReceivedFramesReachTheConsoleEscapedAndBounded) {
  const std::string longField(5000, 'a');
  // The literal is split after \x07 because a hex escape takes every hex digit that follows, and
  // the "be" of "bell" would be swallowed.
  parser->DataExtractor(
      "12,69,\x1b[2J\x07"
      "bell\xc2\x85,\xef\xbf\xbd;12,69," +
      longField + ";");
  // The raw string expects the escapes as visible text. The control character U+0085, sent as the
  // bytes C2 85, is escaped too, while the printable U+FFFD passes through unchanged.
  EXPECT_TRUE(console.Contains(R"(Recieve        :::         12,69,\x1B[2J\x07bell\u0085,)"
                               "\xef\xbf\xbd"));
  std::size_t longest = 0;
  for (const auto& line : console.Lines()) {
    longest = std::max(longest, line.text.size());
    EXPECT_EQ(line.text.find('\x1b'), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find('\x07'), std::string::npos) << line.text;
  }
  // The 100 bytes leave room for the prefix and the "..." mark around the shown part, so the
  // 5000-byte field cannot have been printed whole.
  EXPECT_LT(longest, CommParseManager::kShownFrameBytes + 100);
  EXPECT_TRUE(console.Contains("Recieve        :::         12,69," + longField.substr(0, 500)));
  EXPECT_TRUE(console.Contains("a..."));
  // The frames themselves are untouched.
  const Queued queued = TakeQueued();
  ASSERT_EQ(queued.table.size(), 2U);
  EXPECT_EQ(queued.table[0][2],
            "\x1b[2J\x07"
            "bell\xc2\x85");
  EXPECT_EQ(queued.table[1][2], longField);
}

TEST_F(CommParseManagerTest, OnlyLobbyFramesMoveLastPing) {
  parser->DataExtractor("12,41,1;12,25,200;");
  EXPECT_FALSE(parser->LastPing());
  // The clock moves on first, so the comparison below shows that LastPing takes the time of
  // arrival. No rendered frame is needed after the text is fed.
  engine.Step(2);
  parser->DataExtractor("-10,502,x;");
  EXPECT_EQ(parser->LastPing(), platform::Clock::LocalNow());
}

TEST_F(CommParseManagerTest, RegainingFocusMovesLastPingOnlyOnceSet) {
  // With no lobby frame so far there is no time to move, and regaining focus must not invent one,
  // since a set LastPing is what allows the silence check.
  engine.Focus(false);
  engine.AdvanceClock(600);
  engine.Focus(true);
  EXPECT_FALSE(parser->LastPing());

  parser->DataExtractor("-10,502,x;");
  engine.Focus(false);
  engine.AdvanceClock(600);
  EXPECT_NE(parser->LastPing(), platform::Clock::LocalNow());
  // The 600 seconds spent without focus are not counted as silence, because LastPing jumps to the
  // present when focus returns.
  engine.Focus(true);
  EXPECT_EQ(parser->LastPing(), platform::Clock::LocalNow());
}

TEST_F(CommParseManagerTest, SilenceWhileWelcomedShowsTheBannerThenWaits3101Frames) {
  RemoteConfigurationManager::WEAK_CONNECTION_TRESHOLD = 60.0;
  Welcome();
  parser->DataExtractor("-10,502,x;");
  // Counting starts at kQuietStep, from which the check falls due on the 3101st frame. The 3100
  // and 1 below pin that to the exact frame.
  parser->step = CommParseManager::kQuietStep;

  engine.RunFrames(3100);
  EXPECT_EQ(Banners(), 0U);
  engine.RunFrames(1);
  ASSERT_EQ(Banners(), 1U);
  EXPECT_EQ(UserPrefs::TopHoverNotification.back(), platform::Localization::Get("CONNECTION_ISSUE_DETECTED"));
  EXPECT_TRUE(console.Contains("User connection issue"));
  // Showing the banner sets back both the counter and LastPing, so the next one needs another 3101
  // frames and a new silence above the threshold.
  EXPECT_EQ(parser->step, CommParseManager::kQuietStep);
  EXPECT_EQ(parser->LastPing(), platform::Clock::LocalNow());

  engine.RunFrames(3100);
  EXPECT_EQ(Banners(), 1U);
  engine.RunFrames(1);
  EXPECT_EQ(Banners(), 2U);
}

TEST_F(CommParseManagerTest, SilenceBelowTheThresholdIsCheckedEvery101Frames) {
  RemoteConfigurationManager::WEAK_CONNECTION_TRESHOLD = 1000.0;
  Welcome();
  parser->DataExtractor("-10,502,x;");
  parser->step = CommParseManager::kQuietStep;

  engine.RunFrames(3101);
  EXPECT_EQ(console.Count("ts: "), 1);
  // A check that finds nothing wrong restarts at 0 and not at kQuietStep, so the next one is due
  // after 101 frames instead of 3101.
  EXPECT_EQ(parser->step, 0);
  engine.RunFrames(100);
  EXPECT_EQ(console.Count("ts: "), 1);
  engine.RunFrames(1);
  EXPECT_EQ(console.Count("ts: "), 2);
  EXPECT_EQ(Banners(), 0U);
}

// Remote configuration has not answered: a heartbeat echo every 5 s is no weak connection, and
// even minutes of silence wait for a threshold before the player is told.
TEST_F(CommParseManagerTest, WithoutARemoteThresholdNoSilenceShowsTheBanner) {
  // Other tests set this static value, so the test first makes sure that none is present here.
  ASSERT_FALSE(RemoteConfigurationManager::WEAK_CONNECTION_TRESHOLD.has_value());
  Welcome();
  parser->DataExtractor("-10,502,x;");
  parser->step = CommParseManager::kQuietStep;
  // The echoes are lobby frames and move LastPing, so in these 200 seconds the silence does not
  // grow past about 5 seconds.
  for (int echo = 0; echo < 40; ++echo) {
    engine.Step(5);
    parser->DataExtractor("-10,-911,1234," + std::to_string(echo + 1) + ",0;");
  }
  EXPECT_GE(console.Count("ts: "), 1) << "the check itself still runs";
  // Now no echo arrives for 300 seconds, yet without a threshold the checks show nothing. They
  // also leave LastPing alone, so the silence is still there to be reported once 60.0 is set.
  engine.Step(300);
  EXPECT_EQ(Banners(), 0U);
  EXPECT_FALSE(console.Contains("User connection issue"));

  RemoteConfigurationManager::WEAK_CONNECTION_TRESHOLD = 60.0;
  engine.Step(4);
  EXPECT_EQ(Banners(), 1U) << "the silence is told once a threshold has arrived";
}

// Without a welcome or a lobby frame the check is skipped but not postponed: it runs on the frame
// the missing piece arrives.
TEST_F(CommParseManagerTest, NoCheckBeforeTheFirstLobbyFrame) {
  // With a threshold of 0 the length of the silence cannot be what stops the banner; only the
  // missing lobby frame can.
  RemoteConfigurationManager::WEAK_CONNECTION_TRESHOLD = 0.0;
  Welcome();
  parser->step = CommParseManager::kQuietStep;
  engine.RunFrames(3106);
  EXPECT_EQ(Banners(), 0U);
  EXPECT_EQ(parser->step, CommParseManager::kQuietStep + 3106);

  parser->DataExtractor("-10,502,x;");
  // The counter is already past its limit, so a single frame after the first lobby frame is enough
  // for the check to run.
  engine.RunFrames(1);
  EXPECT_EQ(Banners(), 1U);
}

TEST_F(CommParseManagerTest, NoCheckBeforeTheLobbyWelcome) {
  RemoteConfigurationManager::WEAK_CONNECTION_TRESHOLD = 0.0;
  Welcome();
  // The socket stays connected and only the welcome is taken back, which separates this case from
  // having no socket at all.
  client->_handShakeDone = false;
  ExpectNoCheckAfterALobbyFrame();

  client->_handShakeDone = true;
  engine.RunFrames(1);
  EXPECT_EQ(Banners(), 1U);
}

TEST_F(CommParseManagerTest, NoCheckWithoutAGameSocket) {
  // Welcome is not called, so the scene has no ClientManager object, and the parser has to run its
  // 3106 frames without one.
  ExpectNoCheckAfterALobbyFrame();
}

}  // namespace
