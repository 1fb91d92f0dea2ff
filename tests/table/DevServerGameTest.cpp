// The card table's decoders against the development back end: every frame of a whole game, from
// the join to the results, reads into the live table. The test answers each request itself, as
// the waiting room and the table controller will.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "net/socket/ClientManager.h"
#include "net/socket/CommParseManager.h"
#include "net/socket/ReconnectionManager.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/SceneObject.h"
#include "platform/settings/Settings.h"
#include "table/KolvisaUILayer.h"
#include "table/Lobby.h"
#include "table/TableFrames.h"
#include "tests/support/DevServerFixture.h"
#include "tests/support/SocketScene.h"
#include "tests/support/TestEngine.h"

namespace {

using UI = COMMConstants::UIMessages;

// One client plays a whole game against the back end running in the same test. The observer added
// in the test passes each UI code to Answer, which reads the live table the decoder has just
// filled and sends the player's next frame, so the game advances inside the raise itself. Between
// codes the fixture remembers the cards still held and whether the first hand was asked for.
class DevServerGameTest : public ::testing::Test {
 protected:
  DevServerGameTest() {
    // Takes the password from the running server's own options, so the join frame the test builds
    // carries what this server expects.
    platform::Settings::Override("TablePassword", back.server().options().tablePassword);
    // The same member id, 42, stands as text in the identification, the join and the 109 frame,
    // and the server's record is looked up by it at the end; change them together.
    UserPrefs::SetMemberId(42);
    testing_support::AddFrameParser();
    testing_support::AddTagged<KolvisaUILayer>("KolvisaUIMessage", "KolvisaUIMessage");
    testing_support::AddTagged<Lobby>("LobbyParser", "Lobby");
    client = &testing_support::AddSocketClient(back.server().gamePort());
    engine.RunFrames(1);
  }

  // Gives 0 both when no game exists and after the game-over frame has zeroed the id. Game() below
  // has no such fallback and needs a current game, which must therefore exist before the first
  // code reaches Answer.
  int G() const { return UserPrefs::CurrentGame ? UserPrefs::CurrentGame->GameId : 0; }
  CurrentGameBO& Game() { return *UserPrefs::CurrentGame; }
  void Send(const std::string& frame) { client->Send(frame, true); }

  // What the waiting room and the table controller answer.
  void Answer(int code) {
    CurrentGameBO& game = Game();
    const int seat = game.PlayerSeat;
    switch (static_cast<UI>(code)) {
      case UI::PLAYER_READY_STATE: {
        const ReadyStatesBO& r = game.ReadyState;
        const ReadyStatesBO::ReadyStates states[] = {r.Player0ReadyState, r.Player1ReadyState,
                                                     r.Player2ReadyState, r.Player3ReadyState};
        // PlayerSeat can keep an old seat while the player is not sitting, so PlayerSit is tested
        // as well. Once the server reports this seat as ready, further ready-state codes send
        // nothing.
        if (game.PlayerSit && states[seat] == ReadyStatesBO::ReadyStates::NOT_READY)
          Send(TableFrames::Ready(G(), seat));
        return;
      }
      case UI::PLAYER_STATE: {
        const auto taken = game.PlayerState.GetSeatStates();
        // The seat code can come more than once with all four seats taken; the flag keeps the
        // start of the game from being asked for a second time.
        if (!started && std::all_of(taken.begin(), taken.end(), [](bool t) { return t; })) {
          started = true;
          Send(std::to_string(G()) + ",109,42," + std::to_string(G()) + ",5,500,0,0*");
          Send(TableFrames::NewHand(G()));
        }
        return;
      }
      case UI::PLAYER_X_CARDS:
        // Hands shown for other seats are ignored, so the list holds this player's cards alone.
        if (game.Cards.showSeat != seat) return;
        {
          const HandCards* cards[] = {&game.Cards.Seat0Cards, &game.Cards.Seat1Cards, &game.Cards.Seat2Cards,
                                      &game.Cards.Seat3Cards};
          // One hand frame raises this code twice, so the list is rebuilt from nothing each time;
          // appending would double it to 26 cards. Absent cards, "0" and "00" are left out, which
          // lets the list end truly empty.
          hand.clear();
          for (const std::optional<std::string>& card : *cards[seat])
            if (card && *card != "0" && *card != "00") hand.push_back(*card);
        }
        return;
      case UI::REQUEST_PLAYER_X_BET:
        // The seat is read from the request, because ActiveSeat still holds the previous seat
        // while a bid code is raised. The bid is at least 7: a minimum of 5 gives 7, a minimum of
        // 9 gives 9.
        if (game.BetRequest.SeatNo == seat)
          Send(std::to_string(G()) + ",43," + std::to_string(seat) + "," +
               std::to_string(std::max(7, game.BetRequest.MinimumBet)) + ",0*");
        return;
      case UI::REQUEST_PLAYER_X_SUIT:
        if (game.ActiveSeat == seat) {
          std::map<char, int> counts;
          // The suit is the last character, which also holds for the three-character "10S". On a
          // tie the suit earlier in the alphabet wins, since the map is sorted and max_element
          // returns the first of equals: four C and four S give C.
          for (const std::string& c : hand) ++counts[c.back()];
          const char suit = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                              return a.second < b.second;
                            })->first;
          Send(std::to_string(G()) + ",42," + std::to_string(seat) + "," + std::string(1, suit) + ",0*");
        }
        return;
      case UI::REQUEST_PLAYER_X_PLAY:
        if (game.ActiveSeat == seat) {
          // "A" allows any card; otherwise the first character names the suit to follow, so "H"
          // picks the first heart in the hand.
          const std::string legal = game.Cards.ActiveDeck;
          auto card = std::find_if(hand.begin(), hand.end(), [&](const std::string& c) {
            return legal == "A" || c.back() == legal[0];
          });
          // Leaves Answer before the end iterator is read. No card is then sent, and the failure
          // message names the suit.
          ASSERT_NE(card, hand.end()) << "the legal set " << legal << " names a suit the hand lacks";
          Send(std::to_string(G()) + ",41," + std::to_string(seat) + "," + *card + ",700*");
        }
        return;
      case UI::PLAYER_X_PLAYED_CARD:
        // A card leaves the hand when the server reports it as played, not when it is sent, so the
        // final empty hand also proves that the server accepted the plays.
        if (game.Cards.activeSeat == static_cast<CardsBO::ActiveSeat>(seat)) {
          const std::string* played[] = {&game.Cards.Seat0CardPlayed, &game.Cards.Seat1CardPlayed,
                                         &game.Cards.Seat2CardPlayed, &game.Cards.Seat3CardPlayed};
          std::erase(hand, *played[seat]);
        }
        return;
      default:
        return;
    }
  }

  std::string Printed() const {
    std::string out;
    for (const auto& line : console.Lines()) out += line.text + "\n";
    return out;
  }

  // Members are built in this order and destroyed in reverse, so the engine and the console
  // capture exist before the back end starts and outlive it.
  testing_support::TestEngine engine;
  platform::ConsoleCapture console;
  testing_support::DevServerFixture back;
  ClientManager* client = nullptr;
  std::vector<std::string> hand;
  bool started = false;
};

TEST_F(DevServerGameTest, EveryFrameOfAWholeGameReadsIntoTheLiveTable) {
  ASSERT_TRUE(back.started());
  client->ConnectSocket();
  // The connection is awaited twice: the plain flag before identification is sent, and
  // IsConnected() after it, before the join goes out.
  ASSERT_TRUE(engine.RunUntil([&] { return client->isConnected.load(); }, 5));
  Send(ReconnectionManager::VisitorIdentification(42, "Nadia", platform::Clock::LocalNow(), "1.0"));
  ASSERT_TRUE(engine.RunUntil([&] { return client->IsConnected(); }, 5));

  std::vector<int> codes;
  bool over = false;
  // Added before the join, so the first codes are recorded too. The code is stored before it is
  // answered, which keeps the list in the order of the raises.
  KolvisaUILayer::OnUIMessageChange.Add([&](int code) {
    codes.push_back(code);
    if (code == static_cast<int>(UI::GAME_OVER_SHEET)) over = true;
    Answer(code);
  });
  // This join is the last frame the test body sends; from here the observer's answers drive the
  // game while the engine runs, for at most 120 seconds.
  Send("-10,800,42,1,2,0," + TableFrames::TablePassword() + ",1,1,3,0*");
  ASSERT_TRUE(engine.RunUntil([&] { return over; }, 120)) << Printed();

  auto count = [&codes](UI code) { return std::count(codes.begin(), codes.end(), static_cast<int>(code)); };
  EXPECT_GE(count(UI::GAME_MODE), 1);
  EXPECT_EQ(count(UI::NEW_MEMBER_DATA), 4);
  EXPECT_EQ(count(UI::ENTRY_FEE_PAID), 1);
  EXPECT_EQ(count(UI::GAME_CREATED_AND_READY), 1);
  EXPECT_GE(count(UI::START_NEW_FATTIYEH), 1);
  EXPECT_EQ(count(UI::ROUND_COMPLETED), 13) << "one hand of thirteen tricks";
  EXPECT_EQ(count(UI::GAME_SCORES), 1);
  EXPECT_TRUE(hand.empty()) << "every card of the hand was played";
  EXPECT_EQ(G(), 0) << "the game-over frame ends the game";
  const auto member = back.server().members().Find(42);
  ASSERT_TRUE(member);
  // Either result passes, since the cards decide it; what must agree is the sheet the client read
  // and the win the server recorded. The current game still exists here, with its id at 0.
  EXPECT_EQ(Game().GameOverSheet.isWIN, member->gamesWon == 1);
  EXPECT_FALSE(console.Contains("Dropped an unreadable frame")) << Printed();
}

}  // namespace
