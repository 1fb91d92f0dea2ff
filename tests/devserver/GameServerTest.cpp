/*
 * Plays card games against a running DevServer through ScriptedClient and checks the frames, the
 * member records and the log. Sit takes one client from identification to its first dealt hand,
 * and PlayToTheEnd answers the server's requests from there to the game-over frame; both work on a
 * Game, which holds the id, seat and hand as the server told them. Hooks let a test step in at a
 * bid or play request. Frames arrive as one queue, so whatever code takes a request out of it must
 * also answer it. The later tests cover joins that are refused, lost connections, the arena and
 * friendly rooms played to their end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "devserver/DevServer.h"
#include "devserver/Rooms.h"
#include "devserver/Text.h"
#include "platform/crypto/Encoding.h"
#include "tests/devserver/ScriptedClient.h"

namespace {

using devserver_test::Fields;
using devserver_test::ScriptedClient;
using namespace std::chrono_literals;

// The frames below also contain 555 as text, so the two have to change together.
constexpr int kMember = 555;

devserver::Options TestOptions() {
  devserver::Options options;
  options.signingKey = std::string(64, 'c');
  options.tablePassword = "4321";
  options.loginSignKey = "Kq7Zt2Lm9Xw4Rb8Nc3Vd6Hs1";
  options.servicesPassword = "services-pass";
  options.quiet = true;
  options.seeded = true;
  // The test of refused cards depends on this value: its game must contain a trick in which the
  // player has to follow suit while holding another suit.
  options.seed = 7;
  // Long enough for a dropped player to come back before the server plays for it; the test of a
  // seat that stays away sets it to 0.
  options.awayTurnSeconds = 30;
  return options;
}

// Read with the decoder the client's table reads it with.
std::string Decode64(const std::string& text) {
  // Bad Base64 becomes an empty string, on which the JSON parse calls in this test file throw, so
  // the running test fails.
  const auto bytes = platform::Base64Decode(text);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Frames of a table start with its game id, those outside one with "-10". The table header has the
// id first and "-10" second, so it counts as a table frame whose command is "-10".
bool IsTable(const Fields& f, const std::string& command) {
  return f.size() > 1 && f[0] != "-10" && f[1] == command;
}

// One person at a table, played by the rules from what the server says.
struct Game {
  // The game id from the placement; Say puts it in front of each frame it sends.
  std::string id;
  // Stays -1 until a placement arrives or a test fills it in.
  int seat = -1;
  // Each card is a code with its suit as the last character, such as "2H". Cards leave when the
  // server echoes the play, not when they are sent.
  std::vector<std::string> hand;
  std::vector<std::string> bids;    // the player's own bids as the server echoed them
  std::string trump;                // the suit the player named
  std::vector<std::string> tricks;  // "87" numbers in order
  std::string S() const { return std::to_string(seat); }
  // A failed ASSERT leaves this method alone; the caller runs on with the failure recorded.
  void Say(ScriptedClient& c, const std::string& rest) const { ASSERT_TRUE(c.Send(id + "," + rest + "*")); }
  // Cards start at the fourth field, behind id, command and seat. A card already played is shown
  // as "00" and skipped, so a rejoin after one play yields 12 cards.
  void TakeHand(const Fields& seven) {
    hand.clear();
    for (std::size_t i = 3; i < seven.size(); ++i)
      if (seven[i] != "00") hand.push_back(seven[i]);
  }
  // Picks the first card that fits: with "2H" and "3C" in hand, the set "A" gives "2H" and the set
  // "C" gives "3C". An empty result means that the hand has no card of the suit asked for.
  std::string Legal(const std::string& set) const {
    for (const std::string& card : hand)
      if (set == "A" || card.back() == set[0]) return card;
    return {};
  }
};

// Returns the welcome itself, since tests read the member and coins from it. Nothing comes back if
// no 900 arrives.
std::optional<Fields> Identify(ScriptedClient& c, int member = kMember) {
  c.Send("102," + std::to_string(member) + ",Nadia,2026,12,27,16,5,0,11,1.0*");
  return c.Until([](const Fields& f) { return f.size() > 1 && f[0] == "-10" && f[1] == "900"; });
}

// The experience at which a level begins, by the server's own level table.
std::int64_t XpOfLevel(int level) {
  for (const devserver::Level& l : devserver::Levels())
    if (l.level == level) return l.xp;
  // An unknown level fails the test but still returns a number, because the callers use it inside
  // an Update callback that has to finish.
  ADD_FAILURE() << "no level " << level;
  return 0;
}

// Identification, join, seating, fee and start, up to the dealt hand.
// `beforeDeal` runs when the first hand is announced, before the player answers it.
Game Sit(ScriptedClient& c, const std::string& join = "-10,800,555,1,2,0,4321,1,1,3,0*",
         const std::function<void()>& beforeDeal = {}) {
  // The replies are awaited in between because later frames need what earlier ones bring: the game
  // id and seat from the placement, then the ready flags, the fee's receipt and the announced
  // hand. The checks are EXPECTs, so tests that depend on the deal assert 13 cards afterwards.
  Game g;
  EXPECT_TRUE(Identify(c));
  c.Send(join);
  auto placed = c.Until([](const Fields& f) { return f.size() == 4 && f[0] == "-10" && f[1] == "553"; });
  if (!placed) {
    ADD_FAILURE() << "no placement";
    // Without an id no later frame could be addressed.
    return g;
  }
  g.id = (*placed)[2];
  // The seat field reads like "Seat2", so its last character gives the number; this holds for one
  // digit, which four seats never exceed.
  g.seat = (*placed)[3].back() - '0';
  c.Send(g.id + ",101,-1,555," + g.id + "*");
  auto header = c.Next();
  EXPECT_TRUE(header && header->size() == 6 && (*header)[1] == "-10");
  auto state = c.Next();
  EXPECT_TRUE(state && IsTable(*state, "100") && (*state)[2] == "0") << "the game state comes at once";
  int members = 0;
  std::optional<Fields> f;
  // The loop stops at the first frame that is no data frame and leaves it in f, where the seat
  // check below needs it. A timeout empties f and also ends the loop.
  while ((f = c.Next()) && IsTable(*f, "30")) {
    const auto data = nlohmann::json::parse(Decode64((*f)[4]));
    EXPECT_TRUE(data.contains("DisplayName") && data["QuorinLevel"].is_number()) << data.dump();
    ++members;
  }
  EXPECT_EQ(members, 4);
  // Seats start at the third field, so seat 2 is looked up in field index 4.
  EXPECT_TRUE(f && IsTable(*f, "6") && (*f)[2 + g.seat] == "555");
  auto ready = c.Next();
  EXPECT_TRUE(ready && IsTable(*ready, "16") && (*ready)[2 + g.seat] == "0")
      << "the player's seat is not ready";
  // Four ones after this single frame mean that the three computer players were ready beforehand.
  g.Say(c, "68," + g.S());
  ready = c.Next();
  EXPECT_TRUE(ready && *ready == (Fields{g.id, "16", "1", "1", "1", "1"}));
  // The 500 is not what decides the price: with this same frame the arena test pays 50 crystals
  // and the VIP test 20000 coins.
  g.Say(c, "109,555," + g.id + ",5,500,0,0");
  EXPECT_TRUE(c.UntilCommand("110"));
  // Starts the game. The server announces the hand and then waits for a second 40 before dealing,
  // which gives beforeDeal a quiet moment to look at the records.
  g.Say(c, "40,0");
  EXPECT_TRUE(c.UntilCommand("99"));
  EXPECT_TRUE(c.UntilCommand("97"));
  if (beforeDeal) beforeDeal();
  g.Say(c, "40,0");
  auto seven = c.UntilCommand("7");
  // Three leading fields and 13 cards make 16.
  EXPECT_TRUE(seven && seven->size() == 16 && (*seven)[2] == g.S());
  if (seven) g.TakeHand(*seven);
  return g;
}

// What a test does at the player's requests; returning true means it answered itself.
struct Hooks {
  // Either hook may stay unset. Returning false leaves the request to PlayToTheEnd, so a hook that
  // has sent its own final answer must return true or the request is answered twice.
  std::function<bool(Game&, const Fields&)> bid;
  std::function<bool(Game&, const Fields&)> play;
};

// Answers every request as a player would, up to the game-over frame.
std::optional<Fields> PlayToTheEnd(ScriptedClient& c, Game& g, const Hooks& hooks = {}) {
  for (;;) {
    // The ten seconds count per frame, not for the game.
    auto f = c.Next(10s);
    // A closed connection ends up here too; the rejoin test uses that to leave the loop in
    // mid-game.
    if (!f) return std::nullopt;
    // Lobby frames such as late errors or invitations are no part of the play.
    if (f->size() < 2 || (*f)[0] == "-10") continue;
    const std::string& command = (*f)[1];
    // The size is tested first because some commands have no third field.
    const bool mine = f->size() > 2 && (*f)[2] == g.S();
    if (command == "7") {
      g.TakeHand(*f);
    } else if (command == "21" && mine) {
      if (hooks.bid && hooks.bid(g, *f)) continue;
      // Bids the lowest number the request allows: a minimum of 7 is answered with 7, while 14
      // goes past the 13 tricks of a hand and is answered with -1, a pass. Raising like this is
      // how the player comes to name the trump.
      const int minimum = std::stoi((*f)[3]);
      g.Say(c, "43," + g.S() + "," + (minimum <= 13 ? std::to_string(minimum) : "-1") + ",0");
    } else if (command == "43" && mine) {
      // Taken from the server's echo, so a bid counts here once the table has accepted it.
      g.bids.push_back((*f)[3]);
    } else if (command == "23" && mine) {
      std::map<char, int> counts;
      // Names the suit held most often. The map is ordered by letter and max_element returns the
      // first maximum, so four hearts and four spades give "H". A hand must have been dealt before
      // this point.
      for (const std::string& card : g.hand) ++counts[card.back()];
      g.trump = std::string(1, std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                                 return a.second < b.second;
                               })->first);
      g.Say(c, "42," + g.S() + "," + g.trump + ",0");
    } else if (command == "22" && mine) {
      if (hooks.play && hooks.play(g, *f)) continue;
      // The fourth field is the suit that must be followed, or "A" when any card will do.
      const std::string card = g.Legal((*f)[3]);
      EXPECT_FALSE(card.empty()) << "the legal set " << (*f)[3] << " names a suit the hand lacks";
      g.Say(c, "41," + g.S() + "," + card + ",1200");
    } else if (command == "41") {
      // Removing on the echo keeps a refused card in the hand, ready for the next try.
      if (mine) g.hand.erase(std::remove(g.hand.begin(), g.hand.end(), (*f)[3]), g.hand.end());
    } else if (command == "8") {
      // These three follow the 8 directly and are read here, so the outer loop does not meet them;
      // the trick's number comes from the 87.
      for (const char* next : {"87", "11", "17"}) {
        auto after = c.Next();
        EXPECT_TRUE(after && IsTable(*after, next)) << "a trick ends with 8, 87, 11 and 17";
        if (after && IsTable(*after, "87")) g.tricks.push_back((*after)[2]);
      }
    } else if (command == "93" || command == "97") {
      // The table stands still at both of these until a 40 arrives, just as before the first deal
      // in Sit.
      g.Say(c, "40,0");
    } else if (command == "120") {
      // The caller needs the frame itself, because its fourth field holds the result sheet in
      // Base64.
      return f;
    }
  }
}

class GameServerTest : public ::testing::Test {
 protected:
  // Called by each test instead of SetUp, so options can be changed before the server reads them.
  void Start(devserver::Options options = TestOptions()) {
    server_ = std::make_unique<devserver::DevServer>(std::move(options));
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
  }
  int port() const { return server_->gamePort(); }
  // Clients are locals of the tests and so are gone before the server is destroyed.
  std::unique_ptr<devserver::DevServer> server_;
};

TEST_F(GameServerTest, WelcomesTheIdentificationAndEchoesHeartbeats) {
  Start();
  ScriptedClient c(port());
  auto welcome = Identify(c);
  ASSERT_TRUE(welcome);
  EXPECT_EQ((*welcome)[2], "555");
  EXPECT_EQ((*welcome)[3], "25000") << "a member seen for the first time starts with the guest's coins";
  c.Send("-10,911,555,-10,-911,4242,1,1766851200*");
  EXPECT_EQ(c.Next(), (Fields{"-10", "-911", "4242", "1", "1766851200"}));
  // Sent under another member's id, this heartbeat must vanish: the next echo carries 3, and a 2
  // in its place would mean that it was answered.
  c.Send("-10,911,556,-10,-911,4242,2,1766851200*");
  c.Send("-10,911,555,-10,-911,4242,3,1766851205*");
  EXPECT_EQ(c.Next(), (Fields{"-10", "-911", "4242", "3", "1766851205"}))
      << "a relay to another member is dropped";
}

TEST_F(GameServerTest, PlaysAWholeGameFromTheJoinToTheResults) {
  auto options = TestOptions();
  options.winScore = 2;  // forced: the join below asks for 31
  Start(options);
  ScriptedClient c(port());
  Game g = Sit(c, "-10,800,555,1,31,0,4321,1,1,3,0*");
  ASSERT_EQ(g.hand.size(), 13u);
  auto over = PlayToTheEnd(c, g);
  ASSERT_TRUE(over);
  EXPECT_FALSE(g.bids.empty());
  EXPECT_FALSE(g.trump.empty()) << "the player who keeps raising names the trump";
  // The numbers run from 1 to 13 once, so the forced score ended the game after a single hand.
  EXPECT_EQ(g.tricks,
            (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"}));
  EXPECT_TRUE(g.hand.empty());
  // Scores are sent repeatedly; searching from the back finds the latest.
  const auto scores =
      std::find_if(c.seen().rbegin(), c.seen().rend(), [](const Fields& f) { return IsTable(f, "3"); });
  ASSERT_NE(scores, c.seen().rend());
  EXPECT_EQ((*scores)[4], "2") << "the forced win score";

  const auto sheet = nlohmann::json::parse(Decode64((*over)[3]));
  ASSERT_TRUE(sheet["Win"].is_boolean()) << sheet.dump();
  // The test does not depend on who wins; the sheet decides which of the two sets of numbers must
  // hold.
  const bool won = sheet["Win"].get<bool>();
  EXPECT_EQ(sheet["Rewards"]["Coins"]["Total"], won ? 900 : 0);
  EXPECT_EQ(sheet["Rewards"]["XP"]["Total"], won ? 40 : 10);
  EXPECT_EQ(sheet["Score"]["XP"], 0);
  const auto member = server_->members().Find(kMember);
  ASSERT_TRUE(member);
  // A win leaves 25000 - 500 + 900 = 25400 coins, a loss 24500. The record is checked apart from
  // the sheet because the two could disagree.
  EXPECT_EQ(member->coins, 25000 - 500 + (won ? 900 : 0));
  EXPECT_EQ(member->xp, won ? 40 : 10);
  EXPECT_EQ(member->gamesStarted, 1);
  EXPECT_EQ(member->gamesWon + member->gamesLost, 1);
}

TEST_F(GameServerTest, AGameCountsAsStartedForTheMemberOnceItsFirstHandIsDealt) {
  Start();
  ScriptedClient c(port());
  // The -1 would remain if the callback did not run or the member was missing, so a 0 proves that
  // the record was read.
  int beforeDeal = -1;
  Game g = Sit(c, "-10,800,555,1,2,0,4321,1,1,3,0*", [&] {
    if (const auto member = server_->members().Find(kMember)) beforeDeal = member->gamesStarted;
  });
  ASSERT_EQ(g.hand.size(), 13u);
  EXPECT_EQ(beforeDeal, 0) << "the fee is taken and the game begun, but nothing is dealt yet";
  const auto member = server_->members().Find(kMember);
  ASSERT_TRUE(member);
  EXPECT_EQ(member->gamesStarted, 1);
}

TEST_F(GameServerTest, RefusesIllegalCardsAndAsksAgain) {
  Start();
  ScriptedClient c(port());
  Game g = Sit(c);
  bool refusedForeign = false;
  bool refusedRevoke = false;
  Hooks hooks;
  // Called at each play request, it tries one wrong card of each kind and then keeps out of the
  // way.
  hooks.play = [&](Game& game, const Fields& request) {
    const std::string& legal = request[3];
    std::string wrong;
    if (!refusedForeign) {
      // A card that is in no one's hand twice: one the player does not hold.
      for (const char* code : {"2H", "2C", "2S", "2D", "3H", "3C"})
        if (std::find(game.hand.begin(), game.hand.end(), code) == game.hand.end()) wrong = code;
      // The loop above has no break, so the last code missing from the hand is the one sent.
      refusedForeign = true;
    } else if (!refusedRevoke && legal != "A") {
      // Looks for a card of another suit: if "H" must be followed, a spade will do. A hand without
      // such a card leaves the flag unset, and a later request gets the try.
      for (const std::string& card : game.hand)
        if (card.back() != legal[0]) wrong = card;
      if (wrong.empty()) return false;
      refusedRevoke = true;
    } else {
      return false;
    }
    game.Say(c, "41," + game.S() + "," + wrong + ",900");
    // A refusal brings back the table and then the request. Both must be read here, since
    // PlayToTheEnd still answers the request it passed in and would otherwise find the repeated
    // one as a second.
    auto table = c.Next();
    EXPECT_TRUE(table && IsTable(*table, "9") && table->size() == 6) << "what lies on the table comes first";
    EXPECT_EQ(c.Next(), request) << "then the same request";
    return false;  // and now a legal card
  };
  ASSERT_TRUE(PlayToTheEnd(c, g, hooks));
  EXPECT_TRUE(refusedForeign);
  EXPECT_TRUE(refusedRevoke) << "this seed's game has a trick where the player must follow suit";
  EXPECT_TRUE(server_->log().Contains("not in the hand"));
  EXPECT_TRUE(server_->log().Contains("the hand must follow"));
}

TEST_F(GameServerTest, AnswersATimeOverWithTheServersChoice) {
  Start();
  ScriptedClient c(port());
  Game g = Sit(c);
  bool bidTimedOut = false;
  bool playTimedOut = false;
  Hooks hooks;
  hooks.bid = [&](Game& game, const Fields&) {
    if (bidTimedOut) return false;
    // Set before anything is sent, so later bid requests go back to the normal answer.
    bidTimedOut = true;
    game.Say(c, "46," + game.S() + ",2");
    // The 47 announces what the server chose, here a pass, and the 43 carries it out for the
    // table.
    EXPECT_EQ(c.Next(), (Fields{game.id, "47", game.S(), "2", "-1"}));
    EXPECT_EQ(c.Next(), (Fields{game.id, "43", game.S(), "-1"}));
    // The closing bid panel's pass, which the server must not take as the next answer.
    game.Say(c, "43," + game.S() + ",-1,0");
    // The server has answered for the player, so PlayToTheEnd must not bid on this request as
    // well.
    return true;
  };
  hooks.play = [&](Game& game, const Fields&) {
    if (playTimedOut) return false;
    playTimedOut = true;
    game.Say(c, "46," + game.S() + ",4");
    auto answer = c.Next();
    EXPECT_TRUE(answer && IsTable(*answer, "47") && (*answer)[3] == "4");
    // The choice must come from the player's own cards, and the 41 that follows must play the very
    // card the 47 named.
    EXPECT_TRUE(answer && std::find(game.hand.begin(), game.hand.end(), (*answer)[4]) != game.hand.end());
    auto played = c.Next();
    EXPECT_TRUE(played && answer && *played == (Fields{game.id, "41", game.S(), (*answer)[4]}));
    // This hook took the 41 out of the queue, so PlayToTheEnd cannot strike the card and it has to
    // happen here.
    if (played)
      game.hand.erase(std::remove(game.hand.begin(), game.hand.end(), (*played)[3]), game.hand.end());
    return true;
  };
  ASSERT_TRUE(PlayToTheEnd(c, g, hooks));
  EXPECT_TRUE(bidTimedOut && playTimedOut);
  EXPECT_TRUE(server_->log().Contains("ignored the pass that follows the player's time-over"));
}

TEST_F(GameServerTest, ADroppedPlayerRejoinsAndGetsTheTableBack) {
  Start();
  auto first = std::make_unique<ScriptedClient>(port());
  Game g = Sit(*first);
  Fields request;
  int plays = 0;
  Hooks hooks;
  // The first request is played normally. At the second the hook keeps the request for comparison
  // and closes the connection without an answer.
  hooks.play = [&](Game&, const Fields& f) {
    if (++plays < 2) return false;
    request = f;
    first->Close();
    return true;
  };
  // The first card played, then the connection drops at the second request.
  EXPECT_FALSE(PlayToTheEnd(*first, g, hooks));
  ASSERT_FALSE(request.empty());

  ScriptedClient again(port());
  ASSERT_TRUE(Identify(again));
  // Read directly after the welcome: the offer comes unasked as the next frame, with the game id
  // and the seat to return to.
  auto offer = again.Next();
  ASSERT_TRUE(offer);
  ASSERT_EQ(offer->size(), 6u);
  EXPECT_EQ((*offer)[1], "902");
  EXPECT_EQ((*offer)[3], g.id);
  EXPECT_EQ((*offer)[4], g.S());
  // The acceptance is the final 1. It and the ready frame are sent before any of the table's
  // frames are read.
  again.Send("-10,903," + g.id + ",555," + g.S() + ",1*");
  again.Send(g.id + ",68," + g.S() + "*");

  std::vector<std::string> order;
  std::optional<Fields> f;
  // Stops at the play request, which stays in f for the checks below; a timeout also ends the
  // loop, and the assertion on f then fails.
  while ((f = again.Next()) && !IsTable(*f, "22")) {
    order.push_back((*f)[1]);
    if (IsTable(*f, "11")) {
      EXPECT_EQ(f->size(), 6u) << "the last trick's four cards";
    }
    if (IsTable(*f, "7")) {
      EXPECT_EQ(std::count(f->begin(), f->end(), "00"), 1) << "the card already played shows as 00";
      g.TakeHand(*f);
    }
  }
  // The player's second card is asked in the second trick, so the first one is shown as the last.
  EXPECT_EQ(order,
            (std::vector<std::string>{"-10", "6", "30", "30", "30", "30", "7", "9", "3", "11", "17", "5"}));
  ASSERT_TRUE(f);
  EXPECT_EQ(*f, request) << "the pending request comes last";
  EXPECT_EQ(g.hand.size(), 12u);
  // The loop above has consumed the pending request, so PlayToTheEnd would wait in vain; the test
  // answers it by hand first.
  const std::string card = g.Legal((*f)[3]);
  g.Say(again, "41," + g.S() + "," + card + ",500");
  // When the echo arrives, PlayToTheEnd removes the same card again and finds nothing, which does
  // no harm.
  g.hand.erase(std::remove(g.hand.begin(), g.hand.end(), card), g.hand.end());
  EXPECT_TRUE(PlayToTheEnd(again, g));
}

TEST_F(GameServerTest, PlaysForASeatThatStaysAway) {
  auto options = TestOptions();
  // With no waiting time the empty seat's turns are played at once, so a whole game fits into the
  // polling below.
  options.awayTurnSeconds = 0;
  Start(options);
  auto c = std::make_unique<ScriptedClient>(port());
  Game g = Sit(*c);
  c.reset();
  // The server finishes the game without the player; its record shows the result.
  for (int i = 0; i < 500; ++i) {
    // Checks up to 500 times with 10 ms between, about five seconds. No client is left to receive
    // frames, so the record is the sign that the game ended; returning early is the passing case.
    const auto member = server_->members().Find(kMember);
    if (member && member->gamesWon + member->gamesLost == 1) return;
    std::this_thread::sleep_for(10ms);
  }
  ADD_FAILURE() << "the game never ended";
}

TEST_F(GameServerTest, RefusesAJoinWithTheWrongPasswordOrAnUnknownRoom) {
  Start();
  ScriptedClient c(port());
  ASSERT_TRUE(Identify(c));
  c.Send("-10,800,555,1,2,0,9999,1,1,3,0*");
  EXPECT_EQ(c.Next(), (Fields{"-10", "25", "215", "555"}));
  c.Send("-10,800,555,1,2,0,4321,1,1,12,0*");
  EXPECT_EQ(c.Next(), (Fields{"-10", "25", "201", "12"})) << "setting 12 is a VIP room, not a casual one";
  // Setting 12 asks for VIP and level 3, as the cases of the next test show; without both the join
  // would be refused before its length mattered.
  server_->members().Update(kMember, [](devserver::Member& m) {
    m.premium = true;
    m.xp = XpOfLevel(3);
  });
  // The casual joins above have eleven fields. This one lacks the last, and the server must accept
  // it all the same.
  c.Send("-10,805,555,1,2,1,4321,1,1,12*");
  auto placed = c.Next();
  EXPECT_TRUE(placed && (*placed)[1] == "553" && (*placed)[3] == "Seat0")
      << "a VIP join of ten fields plays again";
  for (const std::string& line : server_->log().Lines())
    EXPECT_EQ(line.find("9999"), std::string::npos) << "the table password never reaches the log: " << line;
}

TEST_F(GameServerTest, RefusesAJoinToARoomWhoseLevelVipRuleOrFeeTheMemberDoesNotMeet) {
  struct Case {
    const char* name;
    std::string join;  // the join's lobby code and room setting
    int level;
    bool vip;
    std::int64_t coins;
    int crystals;
    std::string code;  // the error frame's code; empty: seated
  };
  // Setting 12 appears twice at level 3: without VIP it is refused in spite of 25000 coins, with
  // VIP it is seated on 5000 coins and no crystals. The refused rows expect four different codes,
  // one per missing requirement.
  const std::vector<Case> cases = {
      {"level below the room's", "800,555,1,2,0,4321,1,1,5", 4, false, 25000, 50, "207"},
      {"VIP room without VIP", "805,555,1,2,0,4321,1,1,12", 3, false, 25000, 50, "200"},
      {"too few coins", "800,555,1,2,0,4321,1,1,6", 1, false, 49999, 50, "206"},
      {"too few crystals", "805,555,1,2,0,4321,1,1,14", 3, true, 25000, 4, "204"},
      {"everything there", "805,555,1,2,0,4321,1,1,12", 3, true, 5000, 0, ""},
  };
  Start();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ScriptedClient c(port());
    ASSERT_TRUE(Identify(c));
    // The same member serves all cases, so these four values are written anew after each
    // identification and nothing carries over from the case before.
    server_->members().Update(kMember, [&](devserver::Member& m) {
      m.xp = XpOfLevel(k.level);
      m.premium = k.vip;
      m.coins = k.coins;
      m.crystals = k.crystals;
    });
    // Adds the eleventh field, which the table's rows leave out.
    c.Send("-10," + k.join + ",0*");
    const auto answer = c.Next();
    ASSERT_TRUE(answer);
    if (k.code.empty()) {
      EXPECT_TRUE(answer->size() == 4 && (*answer)[1] == "553") << (*answer)[1];
    } else {
      EXPECT_EQ(*answer, (Fields{"-10", "25", k.code, "555"}));
      // Compared with the case's own numbers, so any charge made before the refusal would show.
      const auto member = server_->members().Find(kMember);
      EXPECT_EQ(member->coins, k.coins) << "a refused join takes no fee";
      EXPECT_EQ(member->crystals, k.crystals);
    }
  }
}

TEST_F(GameServerTest, SurvivesWhatAClientCannotMeanToSend) {
  Start();
  ScriptedClient c(port());
  ASSERT_TRUE(Identify(c));
  // Covers frames without a command, with missing or empty fields, with a number too large for 64
  // bits and with raw bytes. None may be answered, or the heartbeat below would not be the next
  // frame.
  for (const char* junk : {"abc*", "*,,,*", "102*", "-10,911*", "-10*", "99999999999999999999,41,0,AS*",
                           "1001,41*", "-10,903,1,2*", "-10,800,555*", ",,,,*", "\xff\xfe,\x01*"})
    c.Send(junk);
  c.Send("-10,911,555,-10,-911,1,1,1*");
  EXPECT_EQ(c.Next(), (Fields{"-10", "-911", "1", "1", "1"})) << "the connection still answers";
  // There is no "*" in these 5000 characters, so the frame never completes and the server has to
  // give up on the client.
  c.Send(std::string(5000, 'x'));
  EXPECT_FALSE(c.Next(2s));
  EXPECT_TRUE(c.closedByServer()) << "an endless frame ends the connection";
  ScriptedClient next(port());
  EXPECT_TRUE(Identify(next)) << "and the server serves the next one";
}

TEST_F(GameServerTest, ASilentServerNeverWelcomes) {
  auto options = TestOptions();
  options.silent = true;
  Start(options);
  ScriptedClient c(port());
  // The silence concerns frames, not the socket: the connection is still accepted.
  ASSERT_TRUE(c.connected());
  c.Send("102,555,Nadia,2026,12,27,16,5,0,11,1.0*");
  // Identify is not used because it expects a welcome. Checking closedByServer afterwards tells a
  // silent connection from a closed one.
  EXPECT_FALSE(c.Next(300ms));
  EXPECT_FALSE(c.closedByServer());
}

TEST_F(GameServerTest, DropsTheFirstConnectionWhenToldTo) {
  auto options = TestOptions();
  options.dropAfterSeconds = 0.1;
  Start(options);
  ScriptedClient c(port());
  ASSERT_TRUE(Identify(c));
  // No frame is due, so this wait ends with the closing, well before its three seconds.
  EXPECT_FALSE(c.Next(3s));
  EXPECT_TRUE(c.closedByServer());
  ScriptedClient again(port());
  ASSERT_TRUE(Identify(again));
  again.Send("-10,911,555,-10,-911,1,1,1*");
  EXPECT_TRUE(again.Next(1s)) << "only the first connection is dropped";
}

TEST_F(GameServerTest, KeepsToItsConnectionCap) {
  auto options = TestOptions();
  options.maxConnections = 1;
  Start(options);
  // The first client stays in scope and keeps the single place taken while the second one tries.
  ScriptedClient first(port());
  ASSERT_TRUE(Identify(first));
  ScriptedClient second(port());
  EXPECT_FALSE(second.Next(2s));
  EXPECT_TRUE(second.closedByServer());
}

// The player's own bid request: with the bots' bids before it sent, the table then waits on the
// player alone, so nothing else of the game is on its way.
std::optional<Fields> UntilOwnBidRequest(ScriptedClient& c, const Game& g) {
  // Takes the request out of the queue, so a caller that wants the game to go on must answer it
  // itself before calling PlayToTheEnd.
  return c.Until([&](const Fields& f) { return IsTable(f, "21") && f[2] == g.S(); });
}

std::string TauntRecord(int from, int to, int type) {
  // Sender and target are seats, not members. Base64 has no comma or "*", so the JSON fits into
  // one field of a frame.
  return devserver::Base64(R"({"fromMember":)" + std::to_string(from) + R"(,"toMember":)" +
                           std::to_string(to) + R"(,"tauntType":)" + std::to_string(type) + "}");
}

TEST_F(GameServerTest, RelaysChatAndTauntsToTheTableTheSenderIncluded) {
  Start();
  ScriptedClient c(port());
  Game g = Sit(c);
  ASSERT_TRUE(UntilOwnBidRequest(c, g));
  // The expected sender is what the server has on record, not what the frames claim.
  const std::string name = server_->members().Find(kMember)->screenName;

  g.Say(c, "69," + name + ",TXT_CANNEDCHAT_5," + g.S());
  EXPECT_EQ(c.UntilCommand("69"), (Fields{g.id, "69", name, "TXT_CANNEDCHAT_5", g.S()}));
  // Nobody speaks as another: the name and seat are the table's own.
  g.Say(c, "69,Bob,-e-15," + std::to_string((g.seat + 1) % 4));
  // The claimed seat was the neighbour's, wrapping from 3 to 0; name and seat both come back
  // corrected while the message is untouched.
  EXPECT_EQ(c.UntilCommand("69"), (Fields{g.id, "69", name, "-e-15", g.S()}));
  // The friendly room's form without a seat, and a ";" that would end the frame early.
  g.Say(c, "69," + name + ",A;B");
  // The seat is added although the sender left it out, and the ";" turns into a blank.
  EXPECT_EQ(c.UntilCommand("69"), (Fields{g.id, "69", name, "A B", g.S()}));

  // The seat across the table, so sender and target always differ.
  const int target = (g.seat + 2) % 4;
  // Each of these breaks one rule: a foreign sender seat, a target of 7, an unknown type, another
  // member, text that is not Base64, JSON that is no object, and a chat without a message.
  for (const std::string& bad :
       {"6969,555," + TauntRecord((g.seat + 1) % 4, target, 207), "6969,555," + TauntRecord(g.seat, 7, 207),
        "6969,555," + TauntRecord(g.seat, target, 999), "6969,556," + TauntRecord(g.seat, target, 207),
        std::string("6969,555,not-base64!"), "6969,555," + devserver::Base64("[1,2]"),
        std::string("69,x,,1")})
    g.Say(c, bad);
  // The type differs from the 207 and 999 used above, so if a bad taunt had been relayed, the
  // first 6969 to arrive would not match this record.
  const std::string record = TauntRecord(g.seat, target, 212);
  g.Say(c, "6969,555," + record);
  EXPECT_EQ(c.UntilCommand("6969"), (Fields{g.id, "6969", "555", record}))
      << "the first taunt back is the one a player could send";
  EXPECT_TRUE(server_->log().Contains("taunt 212 (High Five) from seat " + g.S() + " at seat " +
                                      std::to_string(target) + " relayed"));
  // One reason for each of the seven frames refused above.
  for (const char* why : {"ignored a taunt from seat", "which is no seat", "which the store does not sell",
                          "does not name this player", "not Base64", "not a JSON object",
                          "ignored a chat frame without a message"})
    EXPECT_TRUE(server_->log().Contains(why)) << why;

  // The game goes on as before.
  g.Say(c, "43," + g.S() + ",-1,0");
  // The pass just sent answers the request that UntilOwnBidRequest consumed; from here the loop
  // sees each request itself.
  EXPECT_TRUE(PlayToTheEnd(c, g));
}

TEST_F(GameServerTest, ALeaverSeatGoesToAComputerPlayerThatFinishesTheGameWithoutIt) {
  Start();
  auto c = std::make_unique<ScriptedClient>(port());
  Game g = Sit(*c);
  // The leave happens while the table waits for this player, so the computer player has to take
  // over an open request.
  ASSERT_TRUE(UntilOwnBidRequest(*c, g));
  // One write, so the chat reaches the table before the computer player can end the game.
  ASSERT_TRUE(c->Send(g.id + ",71," + g.id + ",555*" + g.id + ",69,x,TXT_CANNEDCHAT_1," + g.S() + "*"));
  bool over = false;
  for (int i = 0; i < 1000 && !over; ++i) {
    // The leaver receives no more frames of the game, so the log is what tells its end. The loop
    // allows about ten seconds.
    over = server_->log().Contains("game over: the computer player finished the game of the player who left");
    if (!over) std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(over) << "the game never ended";
  EXPECT_TRUE(server_->log().Contains("computer player 7004 takes seat " + g.S()));
  EXPECT_TRUE(server_->log().Contains("hand 1 ends")) << "the hand was played out after the leave";
  EXPECT_TRUE(server_->log().Contains("ignored a frame of the player, who left this game"));
  EXPECT_EQ(c->Next(300ms), std::nullopt) << "not one frame of the game after the leave";
  EXPECT_FALSE(c->closedByServer()) << "leaving a game keeps the connection";

  const auto member = server_->members().Find(kMember);
  ASSERT_TRUE(member);
  EXPECT_EQ(member->gamesAbandoned, 1);
  // An abandoned game has its own counter, so won and lost both stay 0 although the game was
  // finished.
  EXPECT_EQ(member->gamesWon + member->gamesLost, 0) << "the computer player's result is not the leaver's";
  EXPECT_EQ(member->coins, 25000 - 500) << "the fee stays paid and no prize comes";

  // A later connection is offered nothing to rejoin, and the member can sit down again.
  c.reset();
  ScriptedClient again(port());
  ASSERT_TRUE(Identify(again));
  again.Send("-10,800,555,1,2,0,4321,1,1,3,0*");
  // The welcome was consumed by Identify, so an offer would have arrived ahead of the placement.
  auto next = again.Next();
  ASSERT_TRUE(next);
  EXPECT_EQ((*next)[1], "553") << "a placement, not a rejoin offer";
}

// ---- The arena

// The table header among the frames read so far.
std::optional<Fields> HeaderSeen(const ScriptedClient& c) {
  // Searches from the oldest frame, so a client that has sat at several tables gets the header of
  // its first.
  for (const Fields& f : c.seen())
    if (f.size() == 6 && f[0] != "-10" && f[1] == "-10") return f;
  return std::nullopt;
}

TEST_F(GameServerTest, AnArenaJoinPlaysTheTierToTheEventsLengthForItsFeeAndALife) {
  Start();
  ScriptedClient c(port());
  // Event 301, tier 13: 50 crystals in, 500 coins and one item (reward 7) for a win.
  const std::string join = "-10,801,555,301,13,50,1,500,0,0,7,0,31*";
  Game g = Sit(c, join);
  ASSERT_EQ(g.hand.size(), 13u);
  const auto header = HeaderSeen(c);
  ASSERT_TRUE(header);
  EXPECT_EQ((*header)[2], "851") << "an arena table";
  auto member = server_->members().Find(kMember);
  ASSERT_TRUE(member);
  // The 500 in Sit's fee frame is not charged: 50 crystals go down to 0 and the coins stay as they
  // were.
  EXPECT_EQ(member->crystals, 0) << "the fee in the tier's currency";
  EXPECT_EQ(member->coins, 25000);
  // The day starts with one life, which is why the second join at the end is refused.
  EXPECT_EQ(server_->members().Lives(kMember, 301, 1)->lives, 0) << "the game took the day's life";

  auto over = PlayToTheEnd(c, g);
  ASSERT_TRUE(over);
  const auto scores =
      std::find_if(c.seen().rbegin(), c.seen().rend(), [](const Fields& f) { return IsTable(f, "3"); });
  ASSERT_NE(scores, c.seen().rend());
  EXPECT_EQ((*scores)[4], "31") << "the event's length";
  const auto sheet = nlohmann::json::parse(Decode64((*over)[3]));
  const bool won = sheet["Win"].get<bool>();
  EXPECT_EQ(sheet["Rewards"]["Coins"]["Total"], won ? 500 : 0);
  // A lost game has a null item, which the default-constructed JSON value stands for.
  EXPECT_EQ(sheet["Rewards"]["Item"],
            (won ? nlohmann::json{{"Id", 7}, {"Type", "single"}} : nlohmann::json()))
      << sheet.dump();
  // Looked up again because the prize is added after the earlier reading.
  member = server_->members().Find(kMember);
  EXPECT_EQ(member->coins, 25000 + (won ? 500 : 0));

  c.Send(join);
  // Table frames may still be queued on this connection, so the search skips to the first lobby
  // frame.
  EXPECT_EQ(c.Until([](const Fields& f) { return f[0] == "-10"; }), (Fields{"-10", "25", "217", "555"}))
      << "no life left for another game";
}

TEST_F(GameServerTest, ABundleTierNamesItsBundleForAWin) {
  auto options = TestOptions();
  // Keeps the games short, as up to twenty may be needed.
  options.winScore = 2;
  Start(options);
  // Lives enough for as many one-hand games as it takes to win one.
  server_->members().Update(kMember, [](devserver::Member& m) { m.arena[301] = {20, 0}; });
  // The loop ends at the first win. Twenty fees of 200 coins come to 4000, which the starting
  // 25000 cover, so neither coins nor lives run out early.
  for (int round = 0; round < 20; ++round) {
    ScriptedClient c(port());
    // Event 301, tier 11: 200 coins in, 40 crystals and a bundle of two items (9) for a win.
    Game g = Sit(c, "-10,801,555,301,11,200,0,0,40,0,0,9,31*");
    auto over = PlayToTheEnd(c, g);
    ASSERT_TRUE(over);
    const auto sheet = nlohmann::json::parse(Decode64((*over)[3]));
    // A loss still checks that no bundle is named, then a new connection tries again.
    if (!sheet["Win"].get<bool>()) {
      EXPECT_TRUE(sheet["Rewards"]["Item"].is_null());
      continue;
    }
    EXPECT_EQ(sheet["Rewards"]["Item"], (nlohmann::json{{"Id", 9}, {"Type", "bundle"}}));
    EXPECT_EQ(sheet["Rewards"]["Crystals"]["Total"], 40) << "the tier wins crystals";
    // Each game takes one life, lost ones included: a win in the third game, round 2, leaves 20 -
    // 2 - 1 = 17.
    EXPECT_EQ(server_->members().Lives(kMember, 301, 1)->lives, 20 - round - 1);
    return;
  }
  ADD_FAILURE() << "not one game of twenty was won";
}

TEST_F(GameServerTest, RefusesArenaJoinsItCannotSeat) {
  Start();
  ScriptedClient c(port());
  ASSERT_TRUE(Identify(c));
  // Each differs in one place from the join that the arena test plays: the last field missing,
  // another member, a fee that is no number, a currency of 2, a length of 0, and a negative fee.
  for (const char* unread :
       {"-10,801,555,301,13,50,1,500,0,0,7,0*", "-10,801,556,301,13,50,1,500,0,0,7,0,31*",
        "-10,801,555,301,13,x,1,500,0,0,7,0,31*", "-10,801,555,301,13,50,2,500,0,0,7,0,31*",
        "-10,801,555,301,13,50,1,500,0,0,7,0,0*", "-10,801,555,301,13,-5,1,500,0,0,7,0,31*"})
    c.Send(unread);
  c.Send("-10,911,555,-10,-911,1,1,1*");
  EXPECT_EQ(c.Next(), (Fields{"-10", "-911", "1", "1", "1"})) << "joins it cannot read go unanswered";
  struct Case {
    std::string join;
    Fields answer;
  };
  // These can be read and so are answered. The error's last field is the event even when the tier
  // is at fault: tier 99 of event 301 gives 201 with 301.
  const std::vector<Case> cases = {
      {"-10,801,555,999,13,50,1,500,0,0,7,0,31*", {"-10", "25", "201", "999"}},
      {"-10,801,555,300,1,500,0,1000,0,0,0,0,21*", {"-10", "25", "203", "300"}},
      {"-10,801,555,302,21,5,1,0,100,0,5,0,21*", {"-10", "25", "203", "302"}},
      {"-10,801,555,301,99,50,1,500,0,0,7,0,31*", {"-10", "25", "201", "301"}},
  };
  for (const Case& k : cases) {
    c.Send(k.join);
    EXPECT_EQ(c.Next(), k.answer) << k.join;
  }
  // Checked after both groups, so neither the unread joins nor the answered ones may have cost a
  // life.
  EXPECT_EQ(server_->members().Lives(kMember, 301, 1)->lives, 1) << "no refusal takes a life";
}

TEST_F(GameServerTest, AnArenaFeeThePlayerCannotPayKeepsItsLife) {
  Start();
  struct Case {
    std::int64_t coins;
    int crystals;
    std::string tier;  // the join's event, tier, fee and prize fields
    std::string code;
  };
  // Each row is one short of its tier's fee: 199 of 200 coins, 49 of 50 crystals.
  const std::vector<Case> cases = {
      {199, 50, "301,11,200,0,0,40,0,0,9", "206"},
      {25000, 49, "301,13,50,1,500,0,0,7,0", "204"},
  };
  for (const Case& k : cases) {
    ScriptedClient c(port());
    ASSERT_TRUE(Identify(c));
    server_->members().Update(kMember, [&](devserver::Member& m) {
      m.coins = k.coins;
      m.crystals = k.crystals;
    });
    c.Send("-10,801,555," + k.tier + ",31*");
    // Unlike a casual join, this one is placed although the fee cannot be paid; the refusal comes
    // later at the table.
    auto placed = c.Until([](const Fields& f) { return f.size() == 4 && f[1] == "553"; });
    ASSERT_TRUE(placed) << k.tier;
    const std::string id = (*placed)[2];
    c.Send(id + ",101,-1,555," + id + "*");
    // Waits out the table's opening frames, so the fee is offered by a seated player.
    ASSERT_TRUE(c.UntilCommand("16"));
    // The frame offers 0, yet the tier's fee is demanded.
    c.Send(id + ",109,555," + id + ",5,0,0,0*");
    // Being refused at the table, the error frame starts with the game id instead of "-10".
    EXPECT_EQ(c.UntilCommand("25"), (Fields{id, "25", k.code, "555"})) << k.tier;
    const auto member = server_->members().Find(kMember);
    EXPECT_EQ(member->coins, k.coins);
    EXPECT_EQ(member->crystals, k.crystals);
    // The life is taken together with a paid fee, so a refusal must leave it.
    EXPECT_EQ(server_->members().Lives(kMember, 301, 1)->lives, 1) << k.tier;
  }
}

TEST_F(GameServerTest, TheVipOptionSeatsThePlayerAsVip) {
  auto options = TestOptions();
  options.vip = true;
  Start(options);
  ScriptedClient c(port());
  // Works before the member has ever connected. The level alone is set here; VIP comes from the
  // option.
  server_->members().Update(kMember, [](devserver::Member& m) { m.xp = XpOfLevel(5); });
  Game g = Sit(c, "-10,805,555,1,2,0,4321,1,1,15,0*");
  ASSERT_EQ(g.hand.size(), 13u);
  const auto header = HeaderSeen(c);
  ASSERT_TRUE(header);
  EXPECT_EQ((*header)[2], "855");
  // Keyed by member, so repeated data frames collapse and a size of 4 means four different people.
  std::map<std::string, bool> premium;
  for (const Fields& f : c.seen())
    if (IsTable(f, "30")) premium[f[3]] = nlohmann::json::parse(Decode64(f[4]))["IsPremium"].get<bool>();
  // Indexing would insert a missing member as false, so this check also fails when no data frame
  // for 555 arrived.
  EXPECT_TRUE(premium["555"]);
  EXPECT_EQ(premium.size(), 4u);
  for (const auto& [member, vip] : premium)
    if (member != "555") {
      EXPECT_FALSE(vip) << "computer player " << member;
    }
  // Sit offered 500 in its fee frame; the room's own 20000 are what was taken, leaving 5000.
  EXPECT_EQ(server_->members().Find(kMember)->coins, 25000 - 20000) << "the sheesha lounge's fee";
}

}  // namespace

TEST_F(GameServerTest, AFriendlyRoomsStartPlaysItsGameToTheHostsLengthWithTheGuestOnItsOwnSeat) {
  Start();
  ScriptedClient host(port());
  ScriptedClient guest(port());
  ASSERT_TRUE(Identify(host));
  ASSERT_TRUE(Identify(guest, 556));
  host.Send("-10,806,555,1,31,1,4321,1,0,25*");
  auto header = host.Next();
  ASSERT_TRUE(header && header->size() == 6 && (*header)[2] == "853");
  // Sit follows the casual route of placement and fee, which a friendly room does not have, so the
  // id and seat are filled in by hand; the hand follows with the first 7.
  Game g;
  g.id = (*header)[0];
  g.seat = 0;
  guest.Send("-10,803,556," + g.id + ",4321,1,-1*");
  // Seated first, ready afterwards: a ready frame for a seat that is not the sender's would be
  // refused.
  ASSERT_TRUE(guest.UntilCommand("16"));
  guest.Send(g.id + ",68,1*");
  g.Say(host, "152,1");
  g.Say(host, "40,0");  // two seats are still free
  // Both free seats are filled in one write, so the second start finds the table complete.
  host.Send(g.id + ",63,2*," + g.id + ",63,3*");
  g.Say(host, "68,0");
  g.Say(host, "40,0");

  // The guest answers for seat 1 as the host does for seat 0, each on its own connection.
  Game other;
  other.id = g.id;
  other.seat = 1;
  std::optional<Fields> theirOver;
  // The table waits for whichever seat is to act, so the two clients must answer at the same time;
  // played in turn, the first would time out waiting. Each thread uses its own client and Game.
  std::thread guestPlays([&] { theirOver = PlayToTheEnd(guest, other); });
  // The room told its game state (not started) when it opened; the next one is the start.
  auto started = host.UntilCommand("100");
  if (started && (*started)[2] == "0") started = host.UntilCommand("100");
  std::optional<Fields> over;
  // No ASSERT may stand between the thread's start and its join, because leaving the test with a
  // joinable std::thread terminates the program. The result is therefore tested with an if and
  // asserted later.
  if (started) {
    EXPECT_EQ((*started)[2], "1") << "after the opening's state the room's game state is the start";
    over = PlayToTheEnd(host, g);
  }
  // From here on the guest's frames and result can be read without a second thread writing them.
  guestPlays.join();
  ASSERT_TRUE(started);
  ASSERT_TRUE(over);
  ASSERT_TRUE(theirOver);
  for (const Fields& f : host.seen())
    if (IsTable(f, "3")) {
      EXPECT_EQ(f[4], "2") << "a room picked \"1\" plays to 2";
    }
  EXPECT_FALSE(other.bids.empty()) << "the guest's own bids were taken";
  const auto guestHand =
      std::find_if(guest.seen().begin(), guest.seen().end(), [](const Fields& f) { return IsTable(f, "7"); });
  ASSERT_NE(guestHand, guest.seen().end());
  EXPECT_EQ((*guestHand)[2], "1") << "the guest sees its own seat's cards, not the host's";
  // Collected from the log in one pass: the first start must have been refused, and the server
  // must not have had to play for the guest.
  bool freeSeatRefused = false;
  bool guestTimedOut = false;
  for (const std::string& line : server_->log().Lines()) {
    freeSeatRefused =
        freeSeatRefused || line.find("ignored the start: a seat is still free") != std::string::npos;
    guestTimedOut = guestTimedOut || line.find("the turn of seat 1 ran out") != std::string::npos;
  }
  EXPECT_TRUE(freeSeatRefused);
  EXPECT_FALSE(guestTimedOut);
  const auto mine = nlohmann::json::parse(Decode64((*over)[3]));
  const auto theirs = nlohmann::json::parse(Decode64((*theirOver)[3]));
  // The two seats are opponents, so exactly one of them has won.
  EXPECT_NE(mine["Win"], theirs["Win"]) << "seats 0 and 1 play on different sides";
}

// With --friend-hosts the server's friend hosts rooms of her own: a member that leaves the room it
// hosted is invited to hers with its next heartbeat, its word in her chat starts her game with
// computer players on the free seats, she plays her own seat at once, and with the member's second
// heartbeat after the game she invites it back.
TEST_F(GameServerTest, TheServersFriendHostsAMemberWhoLeftItsRoomAndInvitesItBackAfterTheGame) {
  auto options = TestOptions();
  options.winScore = 2;
  options.friendHosts = true;
  Start(options);
  ScriptedClient c(port());
  ASSERT_TRUE(Identify(c));
  // Looks for a part of a line; the lines are copied first, so both iterators belong to the same
  // list.
  const auto logged = [this](const std::string& text) {
    const std::vector<std::string> lines = server_->log().Lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  const auto isInvitation = [](const Fields& f) { return f.size() == 9 && f[0] == "-10" && f[1] == "504"; };
  // A heartbeat and its echo; true when an invitation came with it.
  int beat = 0;
  // Sends two heartbeats and reports an invitation seen up to the second echo. The first field
  // differs (5, then 6) and the number grows with each call, so an older echo cannot end a wait.
  // An invitation that follows the second echo is counted by the next call.
  const auto heartbeat = [&] {
    const std::string n = std::to_string(++beat);
    c.Send("-10,911,555,-10,-911,5," + n + ",1*");
    bool invited = false;
    const auto echo = c.Until([&](const Fields& f) {
      invited = invited || isInvitation(f);
      return f.size() > 3 && f[1] == "-911" && f[3] == n;
    });
    EXPECT_TRUE(echo);
    // The invitation follows the echo it came with.
    c.Send("-10,911,555,-10,-911,6," + n + ",1*");
    c.Until([&](const Fields& f) {
      invited = invited || isInvitation(f);
      return f.size() > 3 && f[1] == "-911" && f[2] == "6" && f[3] == n;
    });
    return invited;
  };
  // Gives an empty list if there was none, so index its fields after heartbeat() has returned
  // true.
  const auto lastInvitation = [&c, &isInvitation] {
    const auto found = std::find_if(c.seen().rbegin(), c.seen().rend(), isInvitation);
    return found == c.seen().rend() ? Fields{} : *found;
  };

  c.Send("-10,806,555,1,31,1,4321,1,0,25*");
  auto own = c.Next();
  ASSERT_TRUE(own && own->size() == 6 && (*own)[2] == "853");
  const std::string mine = (*own)[0];
  ASSERT_TRUE(c.UntilCommand("16"));
  EXPECT_FALSE(heartbeat()) << "nothing while the member is in its own room";
  c.Send(mine + ",71," + mine + ",555*");
  ASSERT_TRUE(heartbeat()) << "the next heartbeat after it left brings her invitation";
  // Kept as a copy, because later frames change what lastInvitation finds.
  const Fields invited = lastInvitation();
  const std::string g = invited[5];
  EXPECT_NE(g, mine) << "a room of her own";
  EXPECT_EQ((Fields{invited[2], invited[4], invited[6], invited[7]}), (Fields{"555", "7", "7005", "Layla"}));
  EXPECT_EQ(invited[3].size(), 19u) << "MM/dd/yyyy HH:mm:ss: " << invited[3];
  // The JSON must name the same room as the frame's own field, or the guest would join the wrong
  // one.
  EXPECT_NE(invited[8].find("\"gameid\":" + g + "2Xx@xX2"), std::string::npos) << invited[8];

  c.Send("-10,803,555," + g + ",4321,1,-1*");
  EXPECT_EQ(c.Next(), (Fields{g, "-10", "853", "0", "0", "1"}));
  EXPECT_EQ(c.UntilCommand("6"), (Fields{g, "6", "7005", "555", "0", "0"}))
      << "her seat 0, the guest's seat 1";
  EXPECT_EQ(c.UntilCommand("152"), (Fields{g, "152", "31"}))
      << "her game length, as a host tells each newcomer";
  auto greeting = c.UntilCommand("69");
  ASSERT_TRUE(greeting && greeting->size() == 4);
  EXPECT_EQ((*greeting)[2], "Layla");
  c.Send(g + ",68,1*");
  // Also serves as a fence: with its echoes read, a game started by the ready flag alone would
  // already show among the frames seen.
  EXPECT_FALSE(heartbeat());
  for (const Fields& f : c.seen()) EXPECT_FALSE(IsTable(f, "99")) << "no game before the guest's word";

  c.Send(g + ",69,Nadia,ready*");
  // The hand is left empty and gets filled by the 7 that PlayToTheEnd meets first.
  Game guest;
  guest.id = g;
  guest.seat = 1;
  ASSERT_TRUE(PlayToTheEnd(c, guest));
  EXPECT_FALSE(guest.bids.empty()) << "the guest bid for its own seat";
  // The latest seat list, as earlier ones still show seats 2 and 3 free.
  const auto state =
      std::find_if(c.seen().rbegin(), c.seen().rend(), [](const Fields& f) { return IsTable(f, "6"); });
  ASSERT_NE(state, c.seen().rend());
  EXPECT_EQ(*state, (Fields{g, "6", "7005", "555", "404", "404"})) << "computer players took the free seats";
  EXPECT_FALSE(logged("ran out")) << "nobody's turn waited: she plays her seat at once";

  EXPECT_FALSE(heartbeat()) << "the guest's client is still on its way to the results";
  ASSERT_TRUE(heartbeat()) << "she asks her guest back after the game";
  // The same id as before, so her room has outlived its game.
  EXPECT_EQ(lastInvitation()[5], g);
  EXPECT_EQ(lastInvitation()[6], "7005");

  c.Send(g + ",71," + g + ",555*");
  // Asked twice because the invitation after the game also took a second call to appear.
  EXPECT_FALSE(heartbeat());
  EXPECT_FALSE(heartbeat()) << "leaving her room is no leaving of a room of its own";
  c.Send("-10,803,555," + g + ",4321,1,-1*");
  // Skips anything else that is queued and stops at the first error frame, which must say that the
  // room is gone.
  EXPECT_EQ(c.Until([](const Fields& f) { return f.size() > 1 && f[0] == "-10" && f[1] == "25"; }),
            (Fields{"-10", "25", "210", "555"}))
      << "her room closed with its last guest";
  EXPECT_TRUE(logged("her last guest left"));
}
