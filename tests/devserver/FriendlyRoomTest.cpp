/*
 * Drives a running DevServer over its game port with scripted clients and checks, frame by frame,
 * how a friendly room is opened, joined, run and closed. A test identifies its clients with
 * Connect, lets the host create the room through Open and adds a second player with Seat. Both
 * helpers read the frames they cause to the end, because the next expectation takes whatever frame
 * arrives first. Where a request must stay unanswered, Sync shows the silence and Logged finds the
 * reason in the server's log. The game id that Open returns heads the later frames of that room.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "devserver/DevServer.h"
#include "devserver/Members.h"
#include "platform/crypto/Encoding.h"
#include "tests/devserver/ScriptedClient.h"

namespace {

using devserver_test::Fields;
using devserver_test::ScriptedClient;

// The frames below spell these ids out as 42 and 43, so a change here has to be made in those
// strings too.
constexpr int kHost = 42;
constexpr int kGuest = 43;
// Invitations go out to the literal 7005 while the replies are compared with this constant, so the
// two must stay equal.
constexpr int kFriend = devserver::Members::kOnlineFriend;

// A failed decode comes back as an empty string, so a caller cannot tell bad Base64 from an empty
// payload.
std::string Decode64(const std::string& text) {
  const auto bytes = platform::Base64Decode(text);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

class FriendlyRoomTest : public ::testing::Test {
 protected:
  // Every test gets a server of its own, so rooms, crystals and log lines of one test cannot reach
  // another.
  void SetUp() override {
    devserver::Options options;
    options.signingKey = std::string(64, 'c');
    // The room requests and joins below carry this same text as their password field, and the
    // first test searches the log for it.
    options.tablePassword = "4321";
    options.loginSignKey = "Kq7Zt2Lm9Xw4Rb8Nc3Vd6Hs1";
    options.servicesPassword = "services-pass";
    options.quiet = true;
    options.seeded = true;
    options.seed = 11;
    server_ = std::make_unique<devserver::DevServer>(std::move(options));
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
    // A comma separates the fields of a frame, so this name has to arrive as "Ho st" there, while
    // the Base64 JSON can carry it unchanged. Connect introduces both members as "Name", yet the
    // record's name is what the tests expect back.
    server_->members().Update(kHost, [](devserver::Member& m) { m.screenName = "Ho,st"; });
    server_->members().Update(kGuest, [](devserver::Member& m) { m.screenName = "Zed"; });
  }

  void TearDown() override {
    // The server runs quiet, so its log is printed here after a failure; HasFailure also counts
    // the EXPECT failures raised inside the helpers.
    if (HasFailure())
      for (const std::string& line : server_->log().Lines()) std::fprintf(stderr, "%s\n", line.c_str());
  }

  // Waits for the 900 frame before handing the client over, so a test's first Next does not meet
  // the welcome. A missing welcome is recorded as a failure, but the client is returned all the
  // same.
  std::unique_ptr<ScriptedClient> Connect(int member) {
    auto c = std::make_unique<ScriptedClient>(server_->gamePort());
    c->Send("102," + std::to_string(member) + ",Name,2026,12,28,10,0,0,11,1.0*");
    EXPECT_TRUE(c->Until([](const Fields& f) { return f.size() > 1 && f[0] == "-10" && f[1] == "900"; }));
    return c;
  }

  // Every frame the server owed this client before now has arrived: the heartbeat echo comes after.
  static void Sync(ScriptedClient& c, int member) {
    // The echo is the part behind the member id: "-10,911,42,-10,-911,77,..." returns as
    // "-10,-911,77,...". The id must be the client's own, or no echo comes.
    c.Send("-10,911," + std::to_string(member) + ",-10,-911,77,1,1766851200*");
    EXPECT_EQ(c.Next(), (Fields{"-10", "-911", "77", "1", "1766851200"})) << "a frame came first";
  }

  // A member's data frame has five fields with the member in the fourth. Any other size gives -1,
  // which matches no member used here; the command is not looked at, so callers that need
  // certainty compare field 1 with "30".
  static int MemberOf(const Fields& thirty) { return thirty.size() == 5 ? std::stoi(thirty[3]) : -1; }

  // The host's room opened; returns its game id.
  std::string Open(ScriptedClient& host) {
    // The third field is the asking member, the seventh the table password and the last the room
    // setting; the first test varies them one at a time to provoke a refusal.
    host.Send("-10,806,42,1,31,1,4321,1,0,25*");
    auto header = host.Next();
    // Presence and size are checked before any field is indexed. Without a header there is no game
    // id to compare with, so the empty return is what callers assert against.
    if (!header || header->size() != 6 || (*header)[1] != "-10" || (*header)[2] != "853") {
      ADD_FAILURE() << "no friendly header";
      return {};
    }
    const std::string g = (*header)[0];
    // A 6 lists the member on each of the four seats, 0 for a free one, and a 16 holds one ready
    // flag per seat. Here seat 0 has member 42 and nobody is ready.
    EXPECT_EQ(host.Next(), (Fields{g, "100", "0"})) << "the table waits for its game until it hears this";
    EXPECT_EQ(host.Next(), (Fields{g, "6", "42", "0", "0", "0"}))
        << "the host's client knows itself the host before it hears its own arrival";
    auto data = host.Next();
    EXPECT_TRUE(data && (*data)[1] == "30" && MemberOf(*data) == kHost);
    // EXPECT_TRUE does not stop the helper, so a missing frame must not be dereferenced here.
    if (data) {
      const auto json = nlohmann::json::parse(Decode64((*data)[4]), nullptr, false);
      EXPECT_EQ(json.value("DisplayName", ""), "Ho,st") << "the record's name; the JSON is Base64";
    }
    EXPECT_EQ(host.Next(), (Fields{g, "6", "42", "0", "0", "0"}));
    EXPECT_EQ(host.Next(), (Fields{g, "16", "0", "0", "0", "0"}));
    return g;
  }

  // The guest seated on seat 1 as an invitation's join seats it, both sides read to the end.
  void Seat(ScriptedClient& host, ScriptedClient& guest, const std::string& g) {
    // Needs a client identified as 43, a room with just the host in it, and both clients read
    // empty; the expected seat lists are fixed to 42 and 43.
    guest.Send("-10,803,43," + g + ",4321,1,-1*");
    EXPECT_EQ(guest.Next(), (Fields{g, "-10", "853", "0", "0", "1"}));
    EXPECT_EQ(guest.Next(), (Fields{g, "100", "0"}));
    auto first = guest.Next();
    auto second = guest.Next();
    EXPECT_TRUE(first && MemberOf(*first) == kHost);
    EXPECT_TRUE(second && MemberOf(*second) == kGuest) << "the newcomer's own data comes last";
    EXPECT_EQ(guest.Next(), (Fields{g, "6", "42", "43", "0", "0"}));
    EXPECT_EQ(guest.Next(), (Fields{g, "16", "0", "0", "0", "0"}));
    // The host is told of the newcomer alone, so one data frame comes here where the guest
    // received two.
    auto told = host.Next();
    EXPECT_TRUE(told && (*told)[1] == "30" && MemberOf(*told) == kGuest);
    EXPECT_EQ(host.Next(), (Fields{g, "6", "42", "43", "0", "0"}));
    EXPECT_EQ(host.Next(), (Fields{g, "16", "0", "0", "0", "0"}));
  }

  // Searches for a substring. Call it after a reply or a Sync, because that is what shows the
  // server has already handled the frame in question.
  bool Logged(const std::string& text) const {
    for (const std::string& line : server_->log().Lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  // The clients are locals of the test bodies, so they are destroyed before the fixture takes the
  // server down.
  std::unique_ptr<devserver::DevServer> server_;
};

TEST_F(FriendlyRoomTest, OpensTheRoomWithTheHostOnSeatZeroAndKeepsThePasswordOutOfTheLog) {
  auto host = Connect(kHost);
  // A wrong password is answered with 215 and the member, an unknown setting with 201 and the
  // setting itself.
  host->Send("-10,806,42,1,31,1,9999,1,0,25*");
  EXPECT_EQ(host->Next(), (Fields{"-10", "25", "215", "42"}));
  host->Send("-10,806,42,1,31,1,4321,1,0,26*");
  EXPECT_EQ(host->Next(), (Fields{"-10", "25", "201", "26"})) << "no room of that setting";
  // Member 41 is not who this connection identified as. Such a request gets no error frame, so the
  // echo in Sync must be the next thing to arrive.
  host->Send("-10,806,41,1,31,1,4321,1,0,25*");
  Sync(*host, kHost);
  EXPECT_TRUE(Logged("refused a room for another member"));
  const std::string g = Open(*host);
  ASSERT_FALSE(g.empty());
  // Back in its own room, the host again hears the seats before its own data.
  host->Send("-10,803,42," + g + ",4321,1,-1*");
  // In Seat a guest's first 6 follows the data frames; the host gets one before them and a second
  // one after.
  EXPECT_EQ(host->Next(), (Fields{g, "-10", "853", "0", "0", "1"}));
  EXPECT_EQ(host->Next(), (Fields{g, "100", "0"}));
  EXPECT_EQ(host->Next(), (Fields{g, "6", "42", "0", "0", "0"}));
  auto data = host->Next();
  EXPECT_TRUE(data && (*data)[1] == "30" && MemberOf(*data) == kHost);
  EXPECT_EQ(host->Next(), (Fields{g, "6", "42", "0", "0", "0"}));
  EXPECT_EQ(host->Next(), (Fields{g, "16", "0", "0", "0", "0"}));
  // Scanned last, so the lines of the refused request, the opening and the return are all covered.
  for (const std::string& line : server_->log().Lines()) {
    EXPECT_EQ(line.find("4321"), std::string::npos) << line;
    EXPECT_EQ(line.find("9999"), std::string::npos) << line;
  }
}

TEST_F(FriendlyRoomTest, AJoinSeatsTheGuestAndItsReadyStateReachesEveryone) {
  auto host = Connect(kHost);
  auto guest = Connect(kGuest);
  const std::string g = Open(*host);
  // Neither refused join may take a seat: Seat below still expects the guest on seat 1.
  guest->Send("-10,803,43,999999,4321,1,-1*");
  EXPECT_EQ(guest->Next(), (Fields{"-10", "25", "210", "43"})) << "no such room";
  guest->Send("-10,803,43," + g + ",1111,1,-1*");
  EXPECT_EQ(guest->Next(), (Fields{"-10", "25", "215", "43"}));
  Seat(*host, *guest, g);
  // This frame draws no answer, so the 16 read next belongs to the frame for seat 1 and has its
  // flag in the second place.
  guest->Send(g + ",68,2*");  // not its seat
  guest->Send(g + ",68,1*");
  EXPECT_EQ(guest->Next(), (Fields{g, "16", "0", "1", "0", "0"}));
  EXPECT_EQ(host->Next(), (Fields{g, "16", "0", "1", "0", "0"}));
  EXPECT_TRUE(Logged("for a seat not its own"));
}

TEST_F(FriendlyRoomTest, TheSwapIsAnnouncedToTheOthersAndAnExchangeMovesEachMember) {
  auto host = Connect(kHost);
  auto guest = Connect(kGuest);
  const std::string g = Open(*host);
  Seat(*host, *guest, g);
  // The guest receives the inner 7064 without its 1003 wrapper. The host gets no copy: its next
  // frame is the 28 of the exchange.
  host->Send(g + ",1003,7064,1*");
  EXPECT_EQ(guest->Next(), (Fields{g, "7064"}));
  // Seat 1 holds the guest and seat 2 is free, so one member moves: 42,43,0,0 becomes 42,0,43,0.
  // Both clients hear the removal, the data, the seats and the ready flags.
  host->Send(g + ",61,2,1*");
  for (ScriptedClient* c : {host.get(), guest.get()}) {
    EXPECT_EQ(c->Next(), (Fields{g, "28", "43", "0"}));
    auto data = c->Next();
    EXPECT_TRUE(data && (*data)[1] == "30" && MemberOf(*data) == kGuest);
    EXPECT_EQ(c->Next(), (Fields{g, "6", "42", "0", "43", "0"}));
    EXPECT_EQ(c->Next(), (Fields{g, "16", "0", "0", "0", "0"}));
  }
  // Seat 0 is the host's and stays so; a seat must be 1 to 3 and the two must differ.
  for (const char* bad : {",61,0,1*", ",61,2,2*", ",61,2,x*", ",61,2*"}) host->Send(g + bad);
  // The echo shows that the malformed exchanges sent the host nothing; the chat line afterwards
  // shows the same for the guest.
  Sync(*host, kHost);
  host->Send(g + ",69,x,after*");
  EXPECT_EQ(guest->Next(), (Fields{g, "69", "Ho st", "after"})) << "no exchange went out";
}

TEST_F(FriendlyRoomTest, ComputerPlayersTakeFreeSeatsAndLeaveThemAgain) {
  auto host = Connect(kHost);
  const std::string g = Open(*host);
  // Two frames in one write are handled one after the other, so the seat list shows 404 first on
  // seat 1 and then on seats 1 and 3. Both computer players share that number.
  host->Send(g + ",63,1*," + g + ",63,3*");
  for (const Fields& six : {Fields{g, "6", "42", "404", "0", "0"}, Fields{g, "6", "42", "404", "0", "404"}}) {
    auto data = host->Next();
    EXPECT_TRUE(data && (*data)[1] == "30" && MemberOf(*data) == 404);
    EXPECT_EQ(host->Next(), six);
    // Read and dropped so that the next round starts at its own data frame.
    host->Next();  // the ready states
  }
  // The two refusals send no frame, which is why the next one read is the 28 for seat 3; seat 1
  // keeps its computer player.
  host->Send(g + ",63,3*");  // taken
  host->Send(g + ",66,2*");  // no computer player there
  host->Send(g + ",66,3*");
  EXPECT_EQ(host->Next(), (Fields{g, "28", "404", "0"}));
  EXPECT_EQ(host->Next(), (Fields{g, "6", "42", "404", "0", "0"}));
  EXPECT_TRUE(Logged("seat 3, which is taken"));
  EXPECT_TRUE(Logged("seat 2, which holds no computer player"));
}

TEST_F(FriendlyRoomTest, TheHostsGameLengthGoesToTheOthersAndOnlyTheHostMayRunTheRoom) {
  auto host = Connect(kHost);
  auto guest = Connect(kGuest);
  const std::string g = Open(*host);
  Seat(*host, *guest, g);
  host->Send(g + ",152,1*");
  EXPECT_EQ(guest->Next(), (Fields{g, "152", "1"}));
  // Not relayed: the echo must be the guest's next frame in the Sync below.
  host->Send(g + ",152,7*");  // not a length of the picker
  for (const char* command :
       {",152,31*", ",61,2,1*", ",63,2*", ",66,2*", ",40,0*", ",7063,1*", ",1003,7064,1*"})
    guest->Send(g + command);
  // Shows that the guest gets no error frame for its refused commands; the host's chat line then
  // shows that none of them reached the room.
  Sync(*guest, kGuest);
  host->Send(g + ",69,x,still mine*");
  for (ScriptedClient* c : {host.get(), guest.get()})
    EXPECT_EQ(c->Next(), (Fields{g, "69", "Ho st", "still mine"})) << "nothing of the guest's went out";
  EXPECT_TRUE(Logged("refused command 152 of member 43: only the host may"));
  EXPECT_TRUE(Logged("refused command 40 of member 43: only the host may"));
  // Unlike 152, which went to the guest alone, this one comes back to the host as well.
  host->Send(g + ",7063,1*");
  for (ScriptedClient* c : {host.get(), guest.get()}) EXPECT_EQ(c->Next(), (Fields{g, "7063", "1"}));
}

TEST_F(FriendlyRoomTest, ChatGoesToAllUnderTheSendersOwnNameWithItsFieldCleaned) {
  auto host = Connect(kHost);
  auto guest = Connect(kGuest);
  const std::string g = Open(*host);
  Seat(*host, *guest, g);
  // The claimed name is replaced by the record's. The ";" and the control byte each become a
  // blank, giving two in a row, while ":" and "{|delim|}" pass. The hex escape ends before the
  // "g", which is no hex digit.
  guest->Send(g + ",69,Host,at 10:30 5{|delim|}3;\x01go*");
  for (ScriptedClient* c : {host.get(), guest.get()})
    EXPECT_EQ(c->Next(), (Fields{g, "69", "Zed", "at 10:30 5{|delim|}3  go"}));
  // A frame for a room the sender is not in.
  auto stranger = Connect(50);
  stranger->Send(g + ",69,Eve,hello*");
  Sync(*stranger, 50);
  EXPECT_TRUE(Logged("refused a frame for room " + g + ", which this member is not in"));
}

TEST_F(FriendlyRoomTest, AnInvitationReachesAnOnlineMemberAndTheServersFriendAcceptsAndSits) {
  auto host = Connect(kHost);
  auto guest = Connect(kGuest);
  const std::string g = Open(*host);
  // The JSON must not hold a comma, which would split the frame's last field; it is expected to
  // arrive unchanged.
  const std::string json = "{\"gameid\":" + g + "2Xx@xX2\"EntryFee\":02Xx@xX2\"privateGame\":true}";
  host->Send("-10,504,43,12/28/2026 10:00:00,7," + g + ",42,Somebody," + json + "*");
  EXPECT_EQ(guest->Next(), (Fields{"-10", "504", "43", "12/28/2026 10:00:00", "7", g, "42", "Ho st", json}))
      << "the inviter's name is the server's record, cleaned";
  // An answer relayed back, one in another member's name, one to a member not online.
  guest->Send("-10,504,42,12/28/2026 10:00:05,11," + g + ",43,Zed,0*");
  EXPECT_EQ(host->Next(), (Fields{"-10", "504", "42", "12/28/2026 10:00:05", "11", g, "43", "Zed", "0"}));
  // The guest is 43 but writes as 44, and 7006 is offline. Neither gets a reply, so both clients
  // are synced before the log is searched.
  guest->Send("-10,504,42,12/28/2026 10:00:05,11," + g + ",44,Zed,1*");
  host->Send("-10,504,7006,12/28/2026 10:00:06,7," + g + ",42,Ho st," + json + "*");
  Sync(*guest, kGuest);
  Sync(*host, kHost);
  EXPECT_TRUE(Logged("refused a message in another member's name"));
  EXPECT_TRUE(Logged("member 7006 is not online"));

  host->Send("-10,504,7005,12/28/2026 10:00:07,7," + g + ",42,Ho st," + json + "*");
  auto answer = host->Next();
  ASSERT_TRUE(answer && answer->size() == 9);
  EXPECT_EQ((*answer)[0], "-10");
  EXPECT_EQ((*answer)[1], "504");
  EXPECT_EQ((*answer)[2], "42");
  // The stamp depends on the clock, so its length is checked instead of its value; the other
  // fields are compared exactly.
  EXPECT_EQ((*answer)[3].size(), 19u) << "MM/dd/yyyy HH:mm:ss: " << (*answer)[3];
  EXPECT_EQ((Fields{(*answer)[4], (*answer)[5], (*answer)[6], (*answer)[7], (*answer)[8]}),
            (Fields{"11", g, std::to_string(kFriend), "Layla", "1"}));
  auto data = host->Next();
  EXPECT_TRUE(data && (*data)[1] == "30" && MemberOf(*data) == kFriend);
  EXPECT_EQ(host->Next(), (Fields{g, "6", "42", std::to_string(kFriend), "0", "0"}));
  EXPECT_EQ(host->Next(), (Fields{g, "16", "0", "1", "0", "0"})) << "the server's friend is ready at once";
  auto line = host->Next();
  ASSERT_TRUE(line && line->size() == 4);
  EXPECT_EQ((*line)[1], "69");
  EXPECT_EQ((*line)[2], "Layla");
}

TEST_F(FriendlyRoomTest, TheServersFriendDeclinesARoomWithoutAFreeSeat) {
  auto host = Connect(kHost);
  const std::string g = Open(*host);
  host->Send(g + ",63,1*," + g + ",63,2*," + g + ",63,3*");
  // Three seats with three frames each make nine, which must be read before the answer can be the
  // next frame.
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(host->Next());  // each seat's 30, 6 and 16
  host->Send("-10,504,7005,12/28/2026 10:00:07,7," + g + ",42,Ho st,{}*");
  auto answer = host->Next();
  ASSERT_TRUE(answer && answer->size() == 9);
  EXPECT_EQ((*answer)[4], "11");
  EXPECT_EQ((*answer)[8], "0");
  // No seating may follow the declining 0.
  Sync(*host, kHost);
  EXPECT_TRUE(Logged("the server's friend declines the invitation of member 42"));
}

TEST_F(FriendlyRoomTest, TheHostLeavingEndsTheRoomAndAGuestLeavingFreesItsSeat) {
  auto host = Connect(kHost);
  auto guest = Connect(kGuest);
  std::string g = Open(*host);
  Seat(*host, *guest, g);
  // A departure is told with 28 and 6 and no 16. The leaver hears nothing, so its next frame is
  // the header in the second Seat.
  guest->Send(g + ",71," + g + ",43*");
  EXPECT_EQ(host->Next(), (Fields{g, "28", "43", "0"}));
  EXPECT_EQ(host->Next(), (Fields{g, "6", "42", "0", "0", "0"}));

  Seat(*host, *guest, g);
  host->Send(g + ",71," + g + ",42*");
  EXPECT_EQ(guest->Next(), (Fields{g, "28", "42", "0"})) << "the seat-0 member left: the guest's HOST_LEFT";
  EXPECT_EQ(guest->Next(), (Fields{g, "6", "0", "43", "0", "0"}));
  Sync(*guest, kGuest);
  // In an open room the sender hears its own chat, so silence here shows that the room no longer
  // takes frames.
  guest->Send(g + ",69,Zed,anyone*");
  Sync(*guest, kGuest);
  EXPECT_TRUE(Logged("the host left: the room closes"));
  guest->Send("-10,803,43," + g + ",4321,1,-1*");
  EXPECT_EQ(guest->Next(), (Fields{"-10", "25", "210", "43"})) << "the room is gone";
}

TEST_F(FriendlyRoomTest, TheMicrophoneIsChargedOnceAfterVoiceWasSwitchedOn) {
  auto host = Connect(kHost);
  const std::string g = Open(*host);
  const int before = server_->members().Find(kHost)->crystals;
  // Of the four charge frames in this test the third alone is answered with 110, and the balance
  // drops by one crystal: the first precedes the 7063, the second names member 43 and the fourth
  // repeats the third.
  host->Send(g + ",109,42," + g + ",4,0,1*");  // voice was never on
  host->Send(g + ",7063,1*");
  EXPECT_EQ(host->Next(), (Fields{g, "7063", "1"}));
  host->Send(g + ",109,43," + g + ",4,0,1*");  // another member's
  host->Send(g + ",109,42," + g + ",4,0,1*");
  EXPECT_EQ(host->Next(), (Fields{g, "110"}));
  host->Send(g + ",109,42," + g + ",4,0,1*");  // a second time
  Sync(*host, kHost);
  EXPECT_EQ(server_->members().Find(kHost)->crystals, before - 1);
  EXPECT_TRUE(Logged("voice chat was never switched on here"));
  EXPECT_TRUE(Logged("second microphone charge"));
}

}  // namespace
