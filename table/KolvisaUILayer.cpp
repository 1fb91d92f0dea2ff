/*
 * Turns the server's frames, lists of text fields, into changes of the live game and messages to
 * the UI. UIMessagesParser sends headers to GameHeader and lets other frames through to
 * ParseGameMesage only for the current game. There the fields are read, stored in UserPrefs and
 * announced through SendUIMessage; where a raise comes before a store, the handlers are meant to
 * see the old state. The field readers throw FrameFormatError for what is missing or unreadable,
 * and it leaves the parser except while the game-over sheet is read, as a game has to end
 * regardless.
 */
#include "table/KolvisaUILayer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "core/IntegerText.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/links/ScreensLink.h"
#include "core/records/GameRecords.h"
#include "core/records/RoomRecords.h"
#include "net/rest/ParseHelper.h"
#include "net/services/GameDataRequests.h"
#include "net/socket/ClientManager.h"
#include "net/socket/CommunicationConstants.h"
#include "net/socket/FrameText.h"
#include "platform/crypto/Encoding.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "services/GAManager.h"
#include "table/TableFrames.h"
#include "table/TableHelpers.h"
#include "ui/dialogs/GenericDialogueBox.h"

REGISTER_COMPONENT(KolvisaUILayer);

namespace {

using UI = COMMConstants::UIMessages;
using Error = COMMConstants::ErrorCodes;
using Mode = GameSettingsBO::GAME_MODE;
using Type = GameSettingsBO::GAMETYPE;

constexpr int kHeader = -10;
constexpr int kErrorCommand = 25;

void Raise(UI code) {
  KolvisaUILayer::SendUIMessage(static_cast<int>(code));
}

// Marked as not returning, so readers can end in it without a value. The index in the text tells
// which field of the frame failed.
[[noreturn]] void Unreadable(std::size_t index, std::string_view what) {
  throw FrameFormatError("field " + std::to_string(index) + " " + std::string(what));
}

// The reference points into the frame and is good only as long as the frame is.
const std::string& Field(const SocketFrame& frame, std::size_t index) {
  if (index >= frame.size()) Unreadable(index, "is missing");
  return frame[index];
}

std::string Trimmed(const SocketFrame& frame, std::size_t index) {
  return std::string(FrameText::Trim(Field(frame, index)));
}

int TrimmedInt(const SocketFrame& frame, std::size_t index) {
  const std::optional<int> value = ParseFrameInt(Trimmed(frame, index));
  if (!value) Unreadable(index, "is not an integer");
  return *value;
}

// PlayerSit has to be tested too: a member who only watches keeps an old PlayerSeat, which would
// otherwise match.
bool IsOwnSeat(int seat) {
  const CurrentGameBO& game = UserPrefs::LiveGame();
  return game.PlayerSit && seat == game.PlayerSeat;
}

bool IsSeat(int seat) {
  return seat >= 0 && seat <= 3;
}

// Gives a reference to the field of one seat, so the result can be read or assigned. The seat is
// used as an index unchecked: callers test IsSeat first or loop over 0 to 3.
template <typename T>
T& BySeat(int seat, T& seat0, T& seat1, T& seat2, T& seat3) {
  std::array<T*, 4> all{&seat0, &seat1, &seat2, &seat3};
  return *all[static_cast<std::size_t>(seat)];
}

// Collects the hand in a local first, so a frame with too few cards throws before the stored hand
// is overwritten.
HandCards ThirteenCards(const SocketFrame& frame, std::size_t first) {
  HandCards cards;
  for (std::size_t i = 0; i < cards.size(); ++i) cards[i] = Trimmed(frame, first + i);
  return cards;
}

// --- The Base64 JSON of commands 30 and 120

nlohmann::json JsonField(const SocketFrame& frame, std::size_t index) {
  const std::optional<platform::Bytes> bytes = platform::Base64Decode(FrameText::Trim(Field(frame, index)));
  if (!bytes) Unreadable(index, "is not Base64");
  nlohmann::json root = ParseHelper::ParseNodes(std::string(bytes->begin(), bytes->end()));
  // The readers below look values up by key, so any other kind of root is refused here.
  if (!root.is_object()) Unreadable(index, "is not a JSON object");
  return root;
}

[[noreturn]] void BadKey(std::string_view key, std::string_view what) {
  throw FrameFormatError("JSON key \"" + std::string(key) + "\" " + std::string(what));
}

// The reference points into the node; the parsed root must outlive what is taken from it.
const nlohmann::json& Key(const nlohmann::json& node, std::string_view key) {
  if (!node.is_object()) BadKey(key, "is not in an object");
  const auto found = node.find(std::string(key));
  if (found == node.end()) BadKey(key, "is missing");
  return *found;
}

const nlohmann::json& Object(const nlohmann::json& node, std::string_view key) {
  const nlohmann::json& value = Key(node, key);
  if (!value.is_object()) BadKey(key, "is not an object");
  return value;
}

// Numbers are read through their text, as the server writes them either way.
int JsonInt(const nlohmann::json& node, std::string_view key) {
  const std::optional<int> value = IntegerText::Parse<int>(ParseHelper::NodeText(Key(node, key)));
  if (!value) BadKey(key, "is not a 32-bit integer");
  return *value;
}

// Takes a JSON boolean or the four spellings below. A number such as 1, or the text "1", is
// refused, not taken for true.
bool JsonFlag(const nlohmann::json& node, std::string_view key) {
  const nlohmann::json& value = Key(node, key);
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (text == "True" || text == "true") return true;
    if (text == "False" || text == "false") return false;
  }
  BadKey(key, "is not a flag");
}

std::string JsonText(const nlohmann::json& node, std::string_view key) {
  return ParseHelper::NodeText(Key(node, key));
}

// The member is complete before it is appended, so a field that does not read leaves the list as
// it was.
void ReadNewMember(const SocketFrame& frame) {
  const int memberId = FrameInt(frame, 3);
  const nlohmann::json root = JsonField(frame, 4);
  MinMemberDataBO member;
  member.level = JsonInt(root, "QuorinLevel");
  member.imageURL = JsonText(root, "MemberImage");
  member.isVIP = JsonFlag(root, "IsPremium");
  member.displayName = GameManager::ArabicFix(JsonText(root, "DisplayName"));
  member.memberID = memberId;
  UserPrefs::LiveGame().MinimumMemebersDetail.push_back(std::move(member));
}

// The first reward of the arena tiers, room by room, that the item names.
std::optional<RewardBO> RotatingReward(int id, bool single) {
  // The catalogue may not be loaded, or a room may have no tiers; both simply give no reward.
  // `single` decides which of a reward's two ids is compared, and the match is returned as a copy.
  if (!UserPrefs::GameData.Rotating) return std::nullopt;
  for (const GameDataBO& room : *UserPrefs::GameData.Rotating) {
    if (!room.rotatingGames) continue;
    for (const RotatingGames& tier : *room.rotatingGames)
      for (const RewardBO& reward : tier.rewards)
        if ((single ? reward.rewardID : reward.BundleID) == id) return reward;
  }
  return std::nullopt;
}

// A group's amounts into the sheet's fields, all of them or, when the group does not read
// (missing, not an object, or an amount unreadable), none: they stay 0 and `unread` says why.
void ReadGroup(const nlohmann::json& node, std::string_view key,
               std::initializer_list<std::pair<const char*, long*>> amounts,
               std::vector<std::string>& unread) {
  try {
    const nlohmann::json& group = Object(node, key);
    // Reading everything before writing anything is what makes a group all or nothing: with "Base"
    // 10 and an unreadable "Total", the base field stays 0 too.
    std::vector<long> read;
    for (const auto& amount : amounts) read.push_back(JsonInt(group, amount.first));
    auto value = read.begin();
    for (const auto& amount : amounts) *amount.second = *value++;
  } catch (const FrameFormatError& failure) {
    unread.emplace_back(failure.what());
  }
}

// The JSON itself and the flags "Win" and "IsPremium" are required, and their failure goes up to
// ReadGameOver. What fails after them is noted in `unread` and the sheet goes on.
GameOverSheetBO GameOverSheet(const SocketFrame& frame, std::vector<std::string>& unread) {
  const nlohmann::json root = JsonField(frame, 3);
  GameOverSheetBO sheet;
  sheet.isWIN = JsonFlag(root, "Win");
  sheet.isPremium = JsonFlag(root, "IsPremium");
  // Stands in when "Rewards" does not read, so the lookups below need no null check. The three
  // groups then fail one by one, which makes four notes for one missing object.
  static const nlohmann::json kNoRewards = nlohmann::json::object();
  const nlohmann::json* rewards = &kNoRewards;
  try {
    rewards = &Object(root, "Rewards");
  } catch (const FrameFormatError& failure) {
    unread.emplace_back(failure.what());
  }
  ReadGroup(*rewards, "Coins",
            {{"Base", &sheet.baseCoins},
             {"SheeshaBonus", &sheet.sheeshaCoinsBonus},
             {"PremiumBonus", &sheet.vipCoins},
             {"Total", &sheet.totalCoins}},
            unread);
  ReadGroup(*rewards, "Crystals",
            {{"Base", &sheet.baseCR},
             {"SheeshaBonus", &sheet.sheeshaCR},
             {"PremiumBonus", &sheet.PremiumCR},
             {"Total", &sheet.TotalCr}},
            unread);
  ReadGroup(*rewards, "XP",
            {{"Base", &sheet.baseXP}, {"PremiumBonus", &sheet.vipXP}, {"Total", &sheet.TotalXP}}, unread);
  ReadGroup(root, "Score", {{"XP", &sheet.beforeXP}}, unread);

  // Set even when nothing was won, so that a sheet that was read holds an empty list, not an
  // absent one.
  sheet.itemRewards.emplace();
  const auto item = rewards->find("Item");
  // No item, or one without an "Id", means nothing was won and is not noted; an "Id" that does not
  // read is.
  if (item != rewards->end() && item->is_object() && item->contains("Id")) {
    try {
      const int id = JsonInt(*item, "Id");
      const auto type = item->find("Type");
      // A missing "Type" counts as a bundle, like any text other than "single".
      const bool single = type != item->end() && ParseHelper::NodeText(*type) == "single";
      if (std::optional<RewardBO> reward = RotatingReward(id, single)) sheet.itemRewards->push_back(*reward);
    } catch (const FrameFormatError& failure) {
      unread.emplace_back(failure.what());
    }
  }

  // Every game carries the league's points; wide arithmetic, as the catalogue's numbers are the
  // server's.
  std::int64_t entryPoints = 0;
  std::int64_t winPoints = 0;
  if (UserPrefs::GameData.League && UserPrefs::GameData.League->LeagueData &&
      UserPrefs::GameData.League->LeagueData->gameParameters) {
    entryPoints = UserPrefs::GameData.League->LeagueData->gameParameters->entryPoints;
    winPoints = UserPrefs::GameData.League->LeagueData->gameParameters->winPoints;
  }
  // The entry is paid either way: with 20 points to enter and 50 to win, a win brings 30 and a
  // loss -20. Without league data both are 0.
  sheet.winLP = static_cast<int>(winPoints - entryPoints);
  sheet.loseLP = static_cast<int>(-entryPoints);
  return sheet;
}

// The game ends whatever the sheet holds: a player is never left at a table that has ended.
void ReadGameOver(const SocketFrame& frame) {
  GameOverSheetBO& sheet = UserPrefs::LiveGame().GameOverSheet;
  std::vector<std::string> unread;
  try {
    sheet = GameOverSheet(frame, unread);
  } catch (const FrameFormatError& failure) {
    // Clears what an earlier game may have left, so old amounts are not shown as this game's.
    sheet = GameOverSheetBO();
    platform::Console::Warning(std::string("KolvisaUILayer: the game-over sheet did not read (") +
                               failure.what() + "); the game ends with an empty sheet");
    return;
  }
  if (unread.empty()) return;
  // Joins the notes into a single warning, separated by semicolons.
  std::string why;
  for (const std::string& one : unread) why += (why.empty() ? "" : "; ") + one;
  platform::Console::Warning("KolvisaUILayer: the game-over sheet read what it could, the rest as 0 (" + why +
                             ")");
}

// --- Error frames

void GoHome() {
  if (GameManager* manager = GameManager::Instance())
    manager->ChangeState(GameManager::GameState::GAMESELECTIONSCREEN);
}

// --- Game header

void ApplyHeaderCode(int headerCode) {
  GameSettingsBO& settings = UserPrefs::GameSettings;
  switch (headerCode) {
    // A league game arrives under the same code as a casual one; only its game type, compared with
    // the league's, tells them apart. Without league data it is casual.
    case 850: {
      const bool league = UserPrefs::GameData.League &&
                          settings.GameTypeSetting == UserPrefs::GameData.League->KolvisaGameTypeSettingsId;
      settings.gameType = Type::PLAY_GAME;
      settings.gameMode = league ? Mode::LEAGUE : Mode::CASUAL;
      return;
    }
    case 851:
      settings.gameType = Type::ROTATING_GAME;
      settings.gameMode = Mode::ROTATING;
      return;
    case 853:
      // With no mode set the player has come by joining a friend's game: the room is opened and
      // the start is reported. That stores FRIENDS, so a repeated 853 takes the other branch and
      // does neither again.
      if (settings.gameMode == Mode::NONE) {
        settings.gameType = Type::JOIN_GAME;
        settings.gameMode = Mode::FRIENDS;
        table_helpers::OpenFriendlyRoom("KolvisaUILayer");
        GAManager::AttributionEvent(GAManager::AttributionEventsDescription::ATTRIBUTION_EVENT_GAME_START);
      } else {
        settings.gameType = Type::FRIEND_GAME;
        settings.gameMode = Mode::FRIENDS;
      }
      return;
    case 855:
      settings.gameType = Type::PREMIUM_PLAY;
      settings.gameMode = Mode::VIP;
      return;
    // The codes 852 and 856 pass GameHeader's test but end here, leaving type and mode as they
    // are.
    default:
      return;
  }
}

}  // namespace

// The message is stored before the raise, so a handler can already read it from currentUIMessage.
void KolvisaUILayer::SendUIMessage(int Message) {
  currentUIMessage = Message;
  OnUIMessageChange.Raise(Message);
}

platform::Routine KolvisaUILayer::CoSendUIMessageLater(int Message) {
  co_await platform::EndOfFrame{};
  SendUIMessage(Message);
}

// Wraps a number into a range with both ends included; bounds the wrong way round give the lower
// one. Adding the range after the first remainder deals with negative numbers: -1 in 0 to 3 gives
// (-1 + 4) % 4 = 3. The 64-bit steps keep extreme arguments from overflowing.
int KolvisaUILayer::Wrap(int kX, int kLowerBound, int kUpperBound) {
  if (kUpperBound < kLowerBound) return kLowerBound;
  const std::int64_t range = std::int64_t{kUpperBound} - kLowerBound + 1;
  const std::int64_t offset = ((std::int64_t{kX} - kLowerBound) % range + range) % range;
  return static_cast<int>(kLowerBound + offset);
}

void KolvisaUILayer::UIMessagesParser(const SocketFrame& Response) {
  const int command = FrameInt(Response, 1);
  // Headers skip the test of the game id below, because a header is what brings the id of a new
  // game.
  if (command == kHeader) {
    GameHeader(Response);
    return;
  }
  // Frames of any other table, such as one just left, are dropped silently.
  if (FrameInt(Response, 0) != UserPrefs::CurrentGameId()) return;
  ParseGameMesage(Response, command);
}

void KolvisaUILayer::GameHeader(const SocketFrame& Response) {
  GameSettingsBO& settings = UserPrefs::GameSettings;
  // With no game held, the header's id is taken over, and a differing id starts a fresh record so
  // nothing of the last table stays. An id that does not parse counts as 0. This happens even for
  // header codes that are ignored below.
  if (settings.GameId == 0 || UserPrefs::CurrentGameId() == 0) {
    const int id = ParseFrameInt(Response[0]).value_or(0);
    if (id != UserPrefs::CurrentGameId()) UserPrefs::CurrentGame.emplace();
    settings.GameId = id;
    UserPrefs::LiveGame().GameId = id;
  }

  const int headerCode = FrameInt(Response, 2);
  // Lets through 850 to 853, 855 and 856.
  if (headerCode < 850 || headerCode > 856 || headerCode == 854) return;

  settings.GameStatus = Field(Response, 5);
  if (const std::optional<int> id = ParseFrameInt(Response[0])) {
    settings.GameId = *id;
  } else {
    platform::Console::Log("FAILED TO PARSE GAME ID: " + Response[0]);
  }
  // The id is kept in two records, the settings and the live game, and they have to agree.
  UserPrefs::LiveGame().GameId = settings.GameId;

  // Must come after the id is stored, since the frame is addressed with it.
  if (headerCode == 855 && settings.isPremiumAddKivras == 1)
    table_helpers::SendFrame("KolvisaUILayer", TableFrames::ComputerPlayersAndReady(settings.GameId));

  // The handlers run before the new mode is stored: they compare it with the previous one.
  Raise(UI::GAME_MODE);
  ApplyHeaderCode(headerCode);
}

// Field 0 is the game and field 1 the command, so a command's own fields start at 2. Cases that
// fill several values mostly read them all before storing the first, so that a short frame does
// not leave a half-changed table. Keep that order when adding one.
void KolvisaUILayer::ParseGameMesage(const SocketFrame& Response, int comNum) {
  // Records are looked up again after every raise: a handler may replace the live table.
  switch (comNum) {
    case 3: {
      const int blue = FrameInt(Response, 2);
      const int red = FrameInt(Response, 3);
      UserPrefs::GameSettings.WinScore = FrameInt(Response, 4);
      ScoreSheetBO& sheet = UserPrefs::LiveGame().ScoreSheet;
      // The key is the number of entries so far: the first score goes under "0", the next under
      // "1". The list grows with each such frame, even when the score is the same.
      sheet.TeamScores[std::to_string(sheet.TeamScores.size())] = {blue, red};
      sheet.BlueTeamScore = blue;
      sheet.RedTeamScore = red;
      Raise(UI::GAME_SCORES);
      return;
    }
    case 5: {
      CurrentGameBO& game = UserPrefs::LiveGame();
      game.KolvisaDetails.SeatNo = FrameInt(Response, 2);
      game.KolvisaDetails.TurnsBetted = FrameInt(Response, 3);
      game.KolvisaDetails.DeckChoosen = Trimmed(Response, 4);
      // The winning bid is known now, so the bids of the single seats are cleared.
      game.BetRequest.Seat0Bet = game.BetRequest.Seat1Bet = game.BetRequest.Seat2Bet =
          game.BetRequest.Seat3Bet = 0;
      // "0" means that the suit is not chosen yet: bidder and bid are stored, but nobody is told.
      if (game.KolvisaDetails.DeckChoosen != "0") Raise(UI::KOLVISA_DETAILS);
      return;
    }
    case 6: {
      // All four ids are read before the table changes.
      std::array<int, 4> ids{};
      for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = FrameInt(Response, 2 + i);
      const int own = UserPrefs::MemberId();
      // An empty seat (0) is nobody's, even before a member is signed in.
      const auto ownSeat =
          std::find_if(ids.begin(), ids.end(), [own](int id) { return id != 0 && id == own; });
      CurrentGameBO& game = UserPrefs::LiveGame();
      PlayerStateBO& state = game.PlayerState;
      game.PlayerSit = ownSeat != ids.end();
      for (int seat = 0; seat < 4; ++seat) {
        const int id = ids[static_cast<std::size_t>(seat)];
        int& current = BySeat(seat, state.Player0ID, state.Player1ID, state.Player2ID, state.Player3ID);
        // The old id moves to the previous field before the new one replaces it, so handlers can
        // tell who came and who left.
        BySeat(seat, state.PreviousPlayer0ID, state.PreviousPlayer1ID, state.PreviousPlayer2ID,
               state.PreviousPlayer3ID) = current;
        current = id;
        BySeat(seat, state.Seat0State, state.Seat1State, state.Seat2State, state.Seat3State) = id != 0;
      }
      // A member without a seat keeps the last PlayerSeat, and the places below are then turned by
      // that one.
      if (game.PlayerSit) game.PlayerSeat = static_cast<int>(ownSeat - ids.begin());
      // Turns the table so that the own seat comes to place 0. For own seat 2 the seats 0, 1, 2, 3
      // get the places 2, 3, 0, 1.
      for (int i = 0; i < 4; ++i)
        game.CurrentMembersDetail.localSeats[static_cast<std::size_t>(i)] = Wrap(i - game.PlayerSeat, 0, 3);
      Raise(UI::PLAYER_STATE);
      return;
    }
    case 7: {
      const int seat = FrameInt(Response, 2);
      UserPrefs::LiveGame().Cards.showSeat = seat;
      // A seat outside 0 to 3 changes no hand, but it is kept in showSeat and the message is still
      // raised.
      if (IsSeat(seat)) {
        CardsBO& cards = UserPrefs::LiveGame().Cards;
        BySeat(seat, cards.Seat0Cards, cards.Seat1Cards, cards.Seat2Cards, cards.Seat3Cards) =
            ThirteenCards(Response, 3);
      }
      Raise(UI::PLAYER_X_CARDS);
      // The same message comes again at the end of the frame, so its handlers must bear running
      // twice for one hand.
      StartRoutine(CoSendUIMessageLater(static_cast<int>(UI::PLAYER_X_CARDS)));
      return;
    }
    case 8:
      UserPrefs::LiveGame().TurnsRecord.RoundXWinner = TrimmedInt(Response, 2);
      Raise(UI::ROUND_X_WINNER);
      return;
    case 9:
    case 11: {
      std::array<std::string, 4> cards;
      // The two commands have the same shape, one card for each seat, and differ only in where the
      // cards go. The texts are kept untrimmed, unlike those of a hand.
      for (std::size_t i = 0; i < cards.size(); ++i) cards[i] = Field(Response, 2 + i);
      (comNum == 9 ? UserPrefs::LiveGame().CardsOnTable : UserPrefs::LiveGame().LastTurnCards) = cards;
      Raise(comNum == 9 ? UI::CARDS_ON_TABLE : UI::LAST_ROUND_CARDS);
      return;
    }
    case 10: {
      const int count = FrameInt(Response, 2);
      std::vector<int> watching;
      // The ids follow their count. They are gathered first, so a count larger than the ids sent
      // leaves the record unchanged.
      for (int i = 0; i < count; ++i) watching.push_back(FrameInt(Response, 3 + static_cast<std::size_t>(i)));
      CurrentGameBO& game = UserPrefs::LiveGame();
      game.SpectatorNum = count;
      // Merges instead of replacing, so those who stay keep their place in the list. With 5 and 7
      // held and 7 and 9 sent, 9 is appended and then 5 is removed.
      for (int id : watching)
        if (std::find(game.SpectatorIDs.begin(), game.SpectatorIDs.end(), id) == game.SpectatorIDs.end())
          game.SpectatorIDs.push_back(id);
      std::erase_if(game.SpectatorIDs, [&watching](int id) {
        return std::find(watching.begin(), watching.end(), id) == watching.end();
      });
      Raise(UI::SPECTATOR_NUMBER);
      return;
    }
    case 13:
      Raise(UI::SAYONARA);
      return;
    case 16: {
      std::array<int, 4> flags{};
      for (std::size_t i = 0; i < flags.size(); ++i) flags[i] = FrameInt(Response, 2 + i);
      ReadyStatesBO& ready = UserPrefs::LiveGame().ReadyState;
      using R = ReadyStatesBO::ReadyStates;
      for (int seat = 0; seat < 4; ++seat)
        BySeat(seat, ready.Player0ReadyState, ready.Player1ReadyState, ready.Player2ReadyState,
               ready.Player3ReadyState) =
            flags[static_cast<std::size_t>(seat)] != 0 ? R::READY : R::NOT_READY;
      ready.AllReady = std::all_of(flags.begin(), flags.end(), [](int flag) { return flag == 1; });
      Raise(UI::PLAYER_READY_STATE);
      return;
    }
    case 17: {
      TurnsRecordBO& tricks = UserPrefs::LiveGame().TurnsRecord;
      tricks.TeamOneCount = FrameInt(Response, 2);
      tricks.TeamTwoCount = FrameInt(Response, 3);
      Raise(UI::TEAMS_SCORE);
      return;
    }
    case 21: {
      const int seat = FrameInt(Response, 2);
      const int minimum = FrameInt(Response, 3);
      UserPrefs::LiveGame().BetRequest.SeatNo = seat;
      UserPrefs::LiveGame().BetRequest.MinimumBet = minimum;
      // The handlers still see the seat that acted before.
      Raise(UI::REQUEST_PLAYER_X_BET);
      UserPrefs::LiveGame().ActiveSeat = seat;
      return;
    }
    case 22: {
      const int seat = FrameInt(Response, 2);
      // The deck is taken only when the turn is the player's own; for another seat the old value
      // stays.
      if (IsOwnSeat(seat)) UserPrefs::LiveGame().Cards.ActiveDeck = Trimmed(Response, 3);
      // Unlike command 21, the seat is stored before the raise, so these handlers see the new one.
      UserPrefs::LiveGame().ActiveSeat = seat;
      Raise(UI::REQUEST_PLAYER_X_PLAY);
      return;
    }
    case 23:
      UserPrefs::LiveGame().ActiveSeat = FrameInt(Response, 2);
      Raise(UI::REQUEST_PLAYER_X_SUIT);
      return;
    case 24:
      // An offer to another seat is ignored without a message.
      if (IsOwnSeat(FrameInt(Response, 2))) Raise(UI::ENABLE_BURST_OPTION);
      return;
    case kErrorCommand:
      HandleError(Response);
      return;
    case 27: {
      const int seat = FrameInt(Response, 2);
      UserPrefs::LiveGame().BurstCard.SeatWin = seat;
      UserPrefs::LiveGame().BurstCard.BurstCards = ThirteenCards(Response, 3);
      Raise(UI::DISPLAY_BURST_ROUTINE);
      return;
    }
    case 28: {
      const int member = FrameInt(Response, 2);
      const int joinedOrLeft = FrameInt(Response, 3);
      UserPrefs::LiveGame().JoinLeft = JoinLeftBO(member, joinedOrLeft);
      Raise(UI::MEMBER_JOIN_LEFT_TABLE);
      return;
    }
    case 30:
      ReadNewMember(Response);
      Raise(UI::NEW_MEMBER_DATA);
      return;
    case 41: {
      const int seat = FrameInt(Response, 2);
      if (IsSeat(seat)) {
        CardsBO& cards = UserPrefs::LiveGame().Cards;
        BySeat(seat, cards.Seat0CardPlayed, cards.Seat1CardPlayed, cards.Seat2CardPlayed,
               cards.Seat3CardPlayed) = Trimmed(Response, 3);
        // The range test above is also what makes this cast give a real seat.
        cards.activeSeat = static_cast<CardsBO::ActiveSeat>(seat);
      }
      Raise(UI::PLAYER_X_PLAYED_CARD);
      return;
    }
    case 42: {
      const int seat = FrameInt(Response, 2);
      UserPrefs::LiveGame().KolvisaPicked.DeckChoosen = Field(Response, 3);
      UserPrefs::LiveGame().KolvisaPicked.SeatNo = seat;
      Raise(UI::PLAYER_X_PICKED_SUIT);
      return;
    }
    case 43: {
      const int seat = FrameInt(Response, 2);
      const int bid = TrimmedInt(Response, 3);
      BetRequestBO& bets = UserPrefs::LiveGame().BetRequest;
      if (IsSeat(seat)) BySeat(seat, bets.Seat0Bet, bets.Seat1Bet, bets.Seat2Bet, bets.Seat3Bet) = bid;
      bets.MaximumBetted = bid;
      bets.SeatNo = seat;
      Raise(UI::PLAYER_X_BETTED);
      return;
    }
    case 47: {
      // The time of another seat is none of this player's business; the frame is left before its
      // other fields are read.
      if (!IsOwnSeat(FrameInt(Response, 2))) return;
      const int stage = FrameInt(Response, 3);
      UserPrefs::LiveGame().TimerOverResponse.StageResponse = Field(Response, 4);
      UserPrefs::LiveGame().TimerOverResponse.Stage = stage;
      Raise(UI::TIME_OVER_RESPONSE);
      return;
    }
    case 69: {
      ChatMessageBO& chat = UserPrefs::LiveGame().ChatMessage;
      chat.ScreenName = Field(Response, 2);
      chat.Message = Field(Response, 3);
      // Only a frame of exactly five fields names the sender's seat. Without it, or when it does
      // not parse, -1 stands for no seat.
      chat.seatID = Response.size() == 5 ? ParseFrameInt(Response[4]).value_or(-1) : -1;
      Raise(UI::CHAT);
      return;
    }
    case 87: {
      UserPrefs::LiveGame().TurnsRecord.RoundNumJustDone = FrameInt(Response, 2);
      // The handlers still see the trick's four cards.
      Raise(UI::ROUND_COMPLETED);
      CardsBO& cards = UserPrefs::LiveGame().Cards;
      cards.Seat0CardPlayed.clear();
      cards.Seat1CardPlayed.clear();
      cards.Seat2CardPlayed.clear();
      cards.Seat3CardPlayed.clear();
      return;
    }
    case 93:
    case 97:
      // Both commands ask the server for the new hand before the handlers run; they differ only in
      // the message raised.
      table_helpers::SendFrame("KolvisaUILayer", TableFrames::NewHand(UserPrefs::CurrentGameId()));
      Raise(comNum == 93 ? UI::RESTART_GAME : UI::START_NEW_FATTIYEH);
      return;
    case 99: {
      CurrentGameBO& game = UserPrefs::LiveGame();
      // The records of the last game are emptied before the handlers run. Otherwise command 3
      // would go on numbering its scores after the old ones.
      game.ScoreSheet = {};
      game.TurnsRecord = {};
      game.GameOverSheet = {};
      game.KolvisaDetails = {};
      game.GameReady = true;
      Raise(UI::GAME_CREATED_AND_READY);
      return;
    }
    case 100: {
      // Anything but 1 counts as not started.
      const bool started = FrameInt(Response, 2) == 1;
      platform::Console::Log(started ? "GAME STARTED TRUE" : "GAME STARTED FALSE");
      Raise(started ? UI::GAME_STATE_TRUE : UI::GAME_STATE_FALSE);
      return;
    }
    case 110:
      Raise(UI::ENTRY_FEE_PAID);
      return;
    case 112:
      if (GameDataRequests* requests = GameDataRequests::Instance()) requests->SyncMemberData(true, false);
      Raise(UI::SHEESHA_EQUIPPED);
      return;
    case 120:
      // Someone who only watches gets the message without a sheet being read.
      if (UserPrefs::LiveGame().PlayerSit) ReadGameOver(Response);
      // Cleared before the raise; 0 is what GameHeader takes for no game, so the next header can
      // start a new one.
      UserPrefs::LiveGame().GameId = 0;
      Raise(UI::GAME_OVER_SHEET);
      return;
    case 152: {
      const std::string gameLength = Trimmed(Response, 2);
      Link<ScreensLink>::Ask("FriendlyRoomSetGameType", "the friendly room's game length", false,
                             [&gameLength](ScreensLink& s) { return s.FriendlyRoomSetGameType(gameLength); });
      Raise(UI::ON_GAMETYPE_CHANGED);
      return;
    }
    case 201:
      UserPrefs::GameSettings.ThemeID = FrameInt(Response, 2);
      Raise(UI::THEME_ID);
      return;
    case 550:
      Raise(UI::SPECTATOR_BECOME_PLAYERX);
      return;
    case 904:
      Raise(UI::RECONNECT_GAME_FINISHED);
      return;
    case 931: {
      const int entry = FrameInt(Response, 5);
      const int win = FrameInt(Response, 6);
      // The friendly game's data may not have been loaded yet; it is created here to hold the two
      // amounts.
      if (!UserPrefs::GameData.Friendly) UserPrefs::GameData.Friendly.emplace();
      UserPrefs::GameData.Friendly->EntryGL = entry;
      UserPrefs::GameData.Friendly->WinGL = win;
      Raise(UI::FRIEND_BETS_UPDATE);
      return;
    }
    case 6969:
      // A record that does not read raises no message: the frame is refused as a whole.
      if (!UserPrefs::LiveGame().TauntMessage.Deserialize(FrameText::Trim(Field(Response, 3))))
        Unreadable(3, "is not a taunt record");
      Raise(UI::TAUNT_MESSAGE);
      return;
    case 7063:
      // Any other value is ignored; this command does not turn the voice off.
      if (FrameInt(Response, 2) == 1) Raise(UI::ENABLE_VOICE);
      return;
    case 7064:
      Raise(UI::SWAPED_PLAYERS);
      return;
    // Commands not listed above are passed over, so a new one from the server does no harm here.
    default:
      return;
  }
}

// Records the error first and acts afterwards, so a code that is unreadable or unknown still
// leaves its trace. The errors handled below end the game on this side: the stored values are
// reset, a dialogue says why, and the player leaves the table. A frame without a code in field 2
// is dropped before all this.
void KolvisaUILayer::HandleError(const SocketFrame& response) {
  if (response.size() < 3) return;
  platform::Console::Log("++++---- ERROR RECEIVED: " + response[1] + " " + response[2]);
  GameManager::addDataToString("Error received from server: " + response[1] + " " + response[2], false);
  GAManager::ErrorEvent(platform::ErrorSeverity::Error, "Error25," + response[2]);

  const std::optional<int> code = ParseFrameInt(response[2]);
  if (!code) return;
  // A number without a name in the enum falls to the default and changes nothing.
  switch (static_cast<Error>(*code)) {
    case Error::JoinGameError:
      UserPrefs::ResetValues();
      GenericDialogueBox::ShowLocalized("ERROR", "FAILED_JOING_GAME", {GenericDialogueBox::ButtonType::OK});
      GoHome();
      return;
    case Error::TooManyStuck:
      // The frame may be about another member, whose removal must not take this player from the
      // table; without the detail field nobody is named and nothing happens.
      if (response.size() < 4 || !table_helpers::ErrorDetailNamesMember(response[3], UserPrefs::MemberId()))
        return;
      UserPrefs::ResetValues();
      GenericDialogueBox::ShowLocalized("ERROR", "TXT_MISSED_TURNS", {GenericDialogueBox::ButtonType::OK});
      GoHome();
      return;
    case Error::MemberAlreadyConnected:
      UserPrefs::ResetValues();
      GenericDialogueBox::ShowLocalized("ERROR", "TXT_ANOTHER_ACTIVE_CONNECTION",
                                        {GenericDialogueBox::ButtonType::OK});
      // The account is in use on another connection, so the player is signed out instead of being
      // sent home.
      if (GameManager* manager = GameManager::Instance()) manager->Logout();
      return;
    case Error::ExeIsShuttingDown:
      UserPrefs::ResetValues();
      // Drops a kept request to reconnect as well, since the server that would answer it is going
      // down.
      UserPrefs::ReconnectRequest = ReconnectRequestBO();
      GenericDialogueBox::ShowLocalized("ERROR", "server_shutdown", {GenericDialogueBox::ButtonType::OK});
      GoHome();
      return;
    default:
      return;
  }
}
