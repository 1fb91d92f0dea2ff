// The leaderboard replies: the three weekly boards, the member's own ranks, the wall of fame (also
// fetched through the REST client) and a spectator of the live game.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "core/records/GameRecords.h"
#include "core/records/SocialRecords.h"
#include "net/parse/ParseManager.h"
#include "net/rest/NetworkManager.h"
#include "platform/engine/Component.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/settings/Settings.h"
#include "platform/text/Localization.h"
#include "services/store/IAPStoreFactory.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEngine.h"

namespace {

using nlohmann::json;
using platform::ConsoleCapture;
using platform::LogLevel;
using testing_support::LoopbackHttpServer;
using testing_support::ScriptedReply;
using testing_support::TestEngine;
using Kind = ParseManager::ParserType;
using Wall = std::map<std::string, std::vector<WallOfFameBO>>;

// The English text behind the key FB_NOT_CONNECT. It becomes the message of a board whose reply
// could not be read, so a change to the translation has to be made here too.
constexpr char kNotConnected[] = "Could not connect. Please try again.";
// 2025-12-29 00:00 UTC, a Monday.
constexpr long long kWeekStartMs = 1766966400000LL;

// The name and the photo are derived from the member id, so a row that got mixed up with another
// shows. The coins are a text above the 32-bit range, and MaxConsecutiveWins is a text too.
json Row(int rank, int memberId) {
  return {{"Country", "Jordan"},
          {"CountryCode", "JO"},
          {"DisplayName", "Player " + std::to_string(memberId)},
          {"MemberPhoto", "https://img.example/" + std::to_string(memberId) + ".png"},
          {"QuorinRank", "Captain"},
          {"WeekStartDate", "/Date(" + std::to_string(kWeekStartMs) + ")/"},
          {"MemberId", memberId},
          {"MemberRank", rank},
          {"TotalQuorinCoins", "3000000000"},
          {"QuorinLevel", 12},
          {"MaxConsecutiveWins", "4"}};
}

// A board answer whose current week arrives ranked 3, 1, 2.
json BoardAnswer(int status = 0, const std::string& message = "OK") {
  // Each id ends in its rank, so the sorted week reads 1:#11 2:#12 3:#13. The data stays in the
  // answer whatever the status, which lets a test show that a status other than 0 keeps it from
  // being taken.
  return {{"Status", status},
          {"Message", message},
          {"Data", {{"CurrentWeek", {Row(3, 13), Row(1, 11), Row(2, 12)}}, {"PreviousWeek", {Row(1, 21)}}}}};
}

json OwnAnswer(int status = 0) {
  // One rank is a text and the coins of the previous week exceed 32 bits. The key
  // "currentWeekRank" begins with a small letter, unlike its neighbours, and has to be read in
  // that spelling.
  return {{"Status", status},
          {"Message", "OK"},
          {"Data",
           {{"CurrentWeekQuorinCoins", 1500},
            {"currentWeekRank", "5"},
            {"CurrentWeekRankCountry", 2},
            {"PreviousWeekQuorinCoins", 5000000000LL},
            {"PreviousWeekRank", 9},
            {"PreviousWeekRankCountry", 3}}}};
}

// Writes a week as "rank:#id" pairs, such as "[1:#11 2:#12]". A week that was never set gives "-"
// and an empty one "[]", so the two cannot be confused in a comparison.
std::string Weeks(const std::optional<std::vector<DataLeaderBoard>>& rows) {
  if (!rows) return "-";
  std::string out = "[";
  for (const DataLeaderBoard& row : *rows) {
    if (out.size() > 1) out += " ";
    out += std::to_string(row.MemberRank) + ":#" + std::to_string(row.MemberId);
  }
  return out + "]";
}

// A board that was never written gives nothing at all, so it leaves no trace in the joined text.
std::string Board(const std::string& name, const std::optional<LeaderBoardBO>& board) {
  if (!board) return "";
  return name + " " + std::to_string(board->Status) + " '" + board->Message + "' " +
         Weeks(board->CurrentWeek) + " " + Weeks(board->PreviousWeek) + "; ";
}

// The order is world rank, country rank, coins, first for this week and then for the previous one:
// "now 5/2/1500 before 9/3/5000000000". A record without data ends in "-".
std::string Own(const std::optional<UserLeaderBoardBO>& own) {
  if (!own) return "";
  std::string out = "own " + std::to_string(own->Status) + " '" + own->Message + "' ";
  if (const auto& d = own->UserData) {
    out += "now " + std::to_string(d->CurrentWeekRank) + "/" + std::to_string(d->CurrentWeekRankCountry) +
           "/" + std::to_string(d->CurrentWeekCoins) + " before " + std::to_string(d->PreviousWeekRank) +
           "/" + std::to_string(d->PreviousWeekRankCountry) + "/" + std::to_string(d->PreviousWeekCoins);
  } else {
    out += "-";
  }
  return out + "; ";
}

// The map hands out its categories in key order, so the text does not depend on the order in the
// reply. The entries within a category stay as stored, each followed by a comma.
std::string WallText(const std::optional<Wall>& wall) {
  if (!wall) return "";
  std::string out = "wall {";
  for (const auto& [category, entries] : *wall) {
    out += category + ":[";
    for (const WallOfFameBO& e : entries) {
      out += e.Name + " " + std::to_string(e.Position) + " #" + std::to_string(e.MemberId) + " x" +
             std::to_string(e.Counter) + ",";
    }
    out += "]";
  }
  return out + "}";
}

// Every store these replies write, the ones never written left out.
std::string Stored() {
  // Comparing all stores as one text also catches a reply that lands in the wrong board, which a
  // check of the expected board alone would miss.
  return Board("master", UserPrefs::MasterLeague) + Board("country", UserPrefs::CountryLeague) +
         Board("friends", UserPrefs::LeaderBoardFriends) + Own(UserPrefs::LeaderBoardUser) +
         WallText(UserPrefs::WallOfFame);
}

std::string InAppLog() {
  return UserPrefs::DataToEmail.Text();
}

class LeaderboardReplies : public testing::Test {
 protected:
  void SetUp() override {
    // The game's own translations, the texts a player reads.
    platform::Resources::SetRoot(TestEngine::GameResources());
    // A failed ASSERT in SetUp keeps the test body from running, so no test compares untranslated
    // texts. The language is held in two places, the texts here and LangType below, and both have
    // to agree.
    ASSERT_TRUE(platform::Localization::SetLanguage("English"));
    UserPrefs::LangType = UserPrefs::LangTypeEnum::EN;
  }

  // The wall the screen showed before the reply.
  static void ShowPreviousWall() {
    // The values are name, position, member id and counter, which WallText writes as "Kept 1 #9
    // x3,".
    UserPrefs::WallOfFame = Wall{{"Before", {WallOfFameBO{"Kept", 1, 9, 3}}}};
  }

  TestEngine engine;
  ConsoleCapture console;
};

TEST_F(LeaderboardReplies, EachReplyStoresItsRecordAndNothingElse) {
  // The last field is the complete text Stored() has to give, including the previous wall wherever
  // the reply must leave it alone.
  struct Case {
    const char* name;
    Kind kind;
    std::string reply;
    std::string stored;
  };
  const std::string nc = kNotConnected;
  const std::string kept = "wall {Before:[Kept 1 #9 x3,]}";
  // What BoardAnswer() turns into: its current week arrives as 3, 1, 2 and is stored by rank.
  const std::string sorted = "[1:#11 2:#12 3:#13] [1:#21]; ";
  // Each variant departs from a good answer in one key. Without a status the board gets -1 and its
  // weeks are not taken, as with status 1. Without data the status stays 0 and both weeks stay
  // unset.
  json textStatus = BoardAnswer();
  textStatus["Status"] = "0";
  json withoutStatus = BoardAnswer();
  withoutStatus.erase("Status");
  json withoutData = BoardAnswer();
  withoutData.erase("Data");
  json nullData = BoardAnswer();
  nullData["Data"] = nullptr;
  json onlyCurrent = BoardAnswer();
  onlyCurrent["Data"].erase("PreviousWeek");
  json withoutMessage = BoardAnswer();
  withoutMessage.erase("Message");
  json ownWithoutStatus = OwnAnswer();
  ownWithoutStatus.erase("Status");
  const std::vector<Case> cases = {
      {"all-time board", Kind::LEADERBOARD, BoardAnswer().dump(), "master 0 'OK' " + sorted + kept},
      {"country board", Kind::LEADERBOARD_COUNTRY, BoardAnswer().dump(), "country 0 'OK' " + sorted + kept},
      {"friends board", Kind::LEADERBOARD_FRIENDS, BoardAnswer().dump(), "friends 0 'OK' " + sorted + kept},
      {"status as a text", Kind::LEADERBOARD, textStatus.dump(), "master 0 'OK' " + sorted + kept},
      {"status 1", Kind::LEADERBOARD_COUNTRY, BoardAnswer(1, "Closed").dump(),
       "country 1 'Closed' - -; " + kept},
      {"no status", Kind::LEADERBOARD_FRIENDS, withoutStatus.dump(), "friends -1 'OK' - -; " + kept},
      {"no data", Kind::LEADERBOARD, withoutData.dump(), "master 0 'OK' - -; " + kept},
      {"null data", Kind::LEADERBOARD, nullData.dump(), "master 0 'OK' - -; " + kept},
      {"one week only", Kind::LEADERBOARD, onlyCurrent.dump(),
       "master 0 'OK' [1:#11 2:#12 3:#13] -; " + kept},
      {"no message", Kind::LEADERBOARD_COUNTRY, withoutMessage.dump(), "country 0 '' " + sorted + kept},
      {"empty weeks", Kind::LEADERBOARD,
       json{{"Status", 0}, {"Data", {{"CurrentWeek", json::array()}, {"PreviousWeek", json::array()}}}}
           .dump(),
       "master 0 '' [] []; " + kept},
      {"Failed as the friends board", Kind::LEADERBOARD_FRIENDS, "Failed",
       "friends -1 '" + nc + "' - -; " + kept},
      {"Failed as the all-time board", Kind::LEADERBOARD, "Failed", "master -1 '" + nc + "' - -; " + kept},
      {"Failed as the country board", Kind::LEADERBOARD_COUNTRY, "Failed",
       "country -1 '" + nc + "' - -; " + kept},
      {"an empty board reply", Kind::LEADERBOARD_COUNTRY, "", "country -1 '" + nc + "' - -; " + kept},
      {"a list as a board", Kind::LEADERBOARD, "[]", "master -1 '" + nc + "' - -; " + kept},
      {"own ranks", Kind::LEADERBOARD_USER, OwnAnswer().dump(),
       "own 0 'OK' now 5/2/1500 before 9/3/5000000000; " + kept},
      {"own ranks with status 2", Kind::LEADERBOARD_USER, OwnAnswer(2).dump(), "own 2 'OK' -; " + kept},
      {"own ranks without status", Kind::LEADERBOARD_USER, ownWithoutStatus.dump(), "own -1 'OK' -; " + kept},
      {"Failed as own ranks", Kind::LEADERBOARD_USER, "Failed", "own -1 '" + nc + "' -; " + kept},
      {"wall of two categories", Kind::WALL_OF_FAME,
       R"({"MostWins":[{"Name":"Rana","Position":1,"MemberId":5,"Counter":5000000000},
                       {"Name":"Omar","Position":2,"MemberId":6,"Counter":"40"}],
           "Streaks":[{"Name":"Zaid","Position":1,"MemberId":7,"Counter":12}]})",
       "wall {MostWins:[Rana 1 #5 x5000000000,Omar 2 #6 x40,]Streaks:[Zaid 1 #7 x12,]}"},
      {"an empty wall reply", Kind::WALL_OF_FAME, "", ""},
      {"a category that is no list", Kind::WALL_OF_FAME, R"({"MostWins":5})", kept},
      {"Failed as the wall", Kind::WALL_OF_FAME, "Failed", kept},
      {"a list as the wall", Kind::WALL_OF_FAME, "[]", kept},
  };
  // The boards are cleared and the old wall is put back for each row, so a row's text cannot
  // contain what an earlier one stored.
  for (const Case& c : cases) {
    UserPrefs::MasterLeague.reset();
    UserPrefs::CountryLeague.reset();
    UserPrefs::LeaderBoardFriends.reset();
    UserPrefs::LeaderBoardUser.reset();
    ShowPreviousWall();
    console.Clear();
    EXPECT_NO_THROW(ParseManager::ParseResponse(c.reply, c.kind)) << c.name;
    EXPECT_EQ(Stored(), c.stored) << c.name;
    // The own ranks are logged as they arrived, before their content matters, so even "Failed" has
    // to appear.
    if (c.kind == Kind::LEADERBOARD_USER) {
      EXPECT_TRUE(console.Contains(LogLevel::Log, "user data leaderboard : " + c.reply)) << c.name;
    }
    // An unreadable wall keeps the old one and warns. The empty reply is different: it removes the
    // wall, so it is not among the rows that expect the warning.
    if (c.kind == Kind::WALL_OF_FAME && c.stored == kept) {
      EXPECT_TRUE(console.Contains(LogLevel::Warning, "wall of fame not read")) << c.name;
    }
  }
  // Looks at the log after all rows together: none of these replies, not even the broken ones,
  // counts as an exception.
  EXPECT_EQ(InAppLog(), "");
}

TEST_F(LeaderboardReplies, ARowTakesEveryKeyAndANullPhotoKeepsTheDefault) {
  json answer = BoardAnswer();
  json withoutPhoto = Row(2, 12);
  withoutPhoto["MemberPhoto"] = nullptr;
  withoutPhoto.erase("WeekStartDate");
  // The incomplete row is sent first but has rank 2, so after sorting it is found at index 1 and
  // the full row at index 0.
  answer["Data"]["CurrentWeek"] = {withoutPhoto, Row(1, 11)};
  ParseManager::ParseResponse(answer.dump(), Kind::LEADERBOARD_FRIENDS);

  ASSERT_TRUE(UserPrefs::LeaderBoardFriends && UserPrefs::LeaderBoardFriends->CurrentWeek);
  const std::vector<DataLeaderBoard>& week = *UserPrefs::LeaderBoardFriends->CurrentWeek;
  ASSERT_EQ(week.size(), 2u);
  const DataLeaderBoard& first = week[0];
  EXPECT_EQ(first.Country, "Jordan");
  EXPECT_EQ(first.CountryCode, "JO");
  EXPECT_EQ(first.DisplayName, "Player 11");
  EXPECT_EQ(first.MemberPhoto, "https://img.example/11.png");
  EXPECT_EQ(first.QuorinRank, "Captain");
  EXPECT_EQ(first.WeekStartDate, platform::DateTime{std::chrono::milliseconds{kWeekStartMs}});
  EXPECT_EQ(first.MemberId, 11);
  EXPECT_EQ(first.MemberRank, 1);
  EXPECT_EQ(first.TotalQuorinCoins, 3000000000L);
  EXPECT_EQ(first.QuorinLevel, 12);
  EXPECT_EQ(first.MaxConsecutiveWins, 4);
  EXPECT_EQ(week[1].MemberPhoto, "");
  // A missing date leaves what a newly made row has, so the comparison is with one of those.
  EXPECT_EQ(week[1].WeekStartDate, DataLeaderBoard{}.WeekStartDate);
  EXPECT_TRUE(UserPrefs::LeaderBoardFriends->IsLoaded());
}

TEST_F(LeaderboardReplies, ABoardThatFailsHalfwayLeavesThePreviousOne) {
  // Two ways to fail: a number too large for its field is caught inside the parser and written to
  // the in-app log, while a value of the wrong type or a missing id lets the exception out to the
  // caller. The board is kept in both.
  enum class Failure { Logged, Throws };
  struct Case {
    const char* name;
    json row;
    Failure failure;
  };
  const auto row = [](const char* key, json value) {
    json r = Row(4, 14);
    r[key] = std::move(value);
    return r;
  };
  json withoutId = Row(4, 14);
  withoutId.erase("MemberId");
  const std::vector<Case> cases = {
      {"coins beyond 64 bits", row("TotalQuorinCoins", "99999999999999999999"), Failure::Logged},
      {"a rank beyond 32 bits", row("MemberRank", 3000000000LL), Failure::Logged},
      {"a rank that is a word", row("MemberRank", "first"), Failure::Throws},
      {"a member without id", withoutId, Failure::Throws},
      {"a name that is an object", row("DisplayName", json::object()), Failure::Throws},
      {"a week start that is no date", row("WeekStartDate", "/Date(soon)/"), Failure::Throws},
      {"a row that is a number", json(7), Failure::Throws},
  };
  for (const Case& c : cases) {
    // A previous board without weeks, which Stored() writes as "country 0 'previous' - -; ". Any
    // part of the new answer would change that text.
    LeaderBoardBO previous;
    previous.Status = 0;
    previous.Message = "previous";
    UserPrefs::CountryLeague = previous;
    // Empties the in-app log, so that the exception logged for an earlier row does not count for
    // this one.
    UserPrefs::DataToEmail.Replace({});
    json answer = BoardAnswer();
    // The bad row is the very last one, behind a good current week and a good previous row. The
    // board may therefore be stored only once everything has been read.
    answer["Data"]["PreviousWeek"].push_back(c.row);
    if (c.failure == Failure::Throws) {
      EXPECT_ANY_THROW(ParseManager::ParseResponse(answer.dump(), Kind::LEADERBOARD_COUNTRY)) << c.name;
      EXPECT_EQ(InAppLog(), "") << c.name;
    } else {
      EXPECT_NO_THROW(ParseManager::ParseResponse(answer.dump(), Kind::LEADERBOARD_COUNTRY)) << c.name;
      EXPECT_NE(InAppLog().find("Exception : "), std::string::npos) << c.name;
    }
    EXPECT_EQ(Stored(), "country 0 'previous' - -; ") << c.name;
  }
  // The envelope and the weeks are read as strictly as the rows.
  for (const json& answer : {json{{"Status", "ok"}}, json{{"Status", 0}, {"Data", {{"CurrentWeek", "x"}}}},
                             json{{"Status", 0}, {"Data", json::array()}}}) {
    UserPrefs::CountryLeague.reset();
    // Three levels are tried: a status that is a word, a week that is a text and data that is a
    // list. Each has to throw this type and leave the board unset.
    EXPECT_THROW(ParseManager::ParseResponse(answer.dump(), Kind::LEADERBOARD_COUNTRY), std::invalid_argument)
        << answer.dump();
    EXPECT_FALSE(UserPrefs::CountryLeague) << answer.dump();
  }
  json ownOverflow = OwnAnswer();
  // The number does not fit 64 bits. As on the boards, an overflow does not reach the caller, and
  // the record stays unset instead of being stored in part.
  ownOverflow["Data"]["PreviousWeekRank"] = "99999999999999999999";
  EXPECT_NO_THROW(ParseManager::ParseResponse(ownOverflow.dump(), Kind::LEADERBOARD_USER));
  EXPECT_FALSE(UserPrefs::LeaderBoardUser);
}

TEST_F(LeaderboardReplies, TheNotConnectedTextIsShapedForRightToLeftDisplay) {
  ASSERT_TRUE(platform::Localization::SetLanguage("Arabic"));
  UserPrefs::LangType = UserPrefs::LangTypeEnum::AR;
  const std::string translated = platform::Localization::Get("FB_NOT_CONNECT");
  // Makes sure that shaping changes this text at all; otherwise the comparisons below would pass
  // for a message that was never shaped.
  ASSERT_NE(GameManager::ArabicFix(translated), translated);
  ParseManager::ParseResponse("Failed", Kind::LEADERBOARD_FRIENDS);
  ParseManager::ParseResponse("Failed", Kind::LEADERBOARD_USER);
  ASSERT_TRUE(UserPrefs::LeaderBoardFriends && UserPrefs::LeaderBoardUser);
  EXPECT_EQ(UserPrefs::LeaderBoardFriends->Message, GameManager::ArabicFix(translated));
  EXPECT_EQ(UserPrefs::LeaderBoardUser->Message, GameManager::ArabicFix(translated));
}

TEST_F(LeaderboardReplies, ASpectatorIsAppendedToTheLiveGameWithItsNameShaped) {
  UserPrefs::LangType = UserPrefs::LangTypeEnum::AR;
  const std::string name = "\xd9\x86\xd8\xa7\xd8\xaf\xd9\x8a\xd8\xa9";
  // The same precaution for the name: it has to be one that shaping alters.
  ASSERT_NE(GameManager::ArabicFix(name), name);
  UserPrefs::CurrentGame.emplace();
  // A spectator already watching, so the test can tell appending from replacing.
  UserPrefs::CurrentGame->SpectatorInfos.push_back(SpectatorBO{3, "https://img.example/3.png", "Omar", 4});
  const json reply = {
      {"ScreenName", name}, {"Id", "41"}, {"Level", 17}, {"MemberImage", "https://img.example/41.png"}};

  ParseManager::ParseResponse(reply.dump(), Kind::SPECTATORINFO);
  EXPECT_EQ(UserPrefs::CurrentGame->SpectatorInfos.size(), 1u) << "the dispatcher ignores the kind";

  // The dispatcher leaves this kind alone, so the handler has to be called directly. The id
  // arrives as a text and the level as a number.
  ParseManager::SpectatorInfoResponse(reply.dump());
  const std::vector<SpectatorBO>& spectators = UserPrefs::CurrentGame->SpectatorInfos;
  ASSERT_EQ(spectators.size(), 2u);
  EXPECT_EQ(spectators[0].Id, 3);
  EXPECT_EQ(spectators[1].Id, 41);
  EXPECT_EQ(spectators[1].Level, 17);
  EXPECT_EQ(spectators[1].ScreenName, GameManager::ArabicFix(name));
  EXPECT_EQ(spectators[1].profileTextureURL, "https://img.example/41.png");

  // Nothing half-read joins the game.
  EXPECT_NO_THROW(ParseManager::SpectatorInfoResponse("Failed"));
  EXPECT_THROW(ParseManager::SpectatorInfoResponse(R"({"ScreenName":"x","Id":"x","Level":1})"),
               std::invalid_argument);
  EXPECT_NO_THROW(ParseManager::SpectatorInfoResponse(R"({"ScreenName":"x","Id":1,"Level":"99999999999"})"));
  EXPECT_EQ(UserPrefs::CurrentGame->SpectatorInfos.size(), 2u);
  EXPECT_NE(InAppLog().find("Exception : "), std::string::npos);

  UserPrefs::CurrentGame.reset();
  // The reply is a good one, but there is no game to join. It ends in a warning with the
  // spectator's id, and no game is created for it.
  EXPECT_NO_THROW(ParseManager::SpectatorInfoResponse(reply.dump()));
  EXPECT_FALSE(UserPrefs::CurrentGame);
  EXPECT_TRUE(console.Contains(LogLevel::Warning, "spectator 41 arrived without a live game"));
}

// An empty component, needed because a routine has to be started on one.
struct Screen : platform::Component {};

TEST_F(LeaderboardReplies, TheWallOfFameScreensRequestStoresTheWallItGets) {
  LoopbackHttpServer server;
  platform::Settings::Override("RestSigningKey", "0123456789abcdef0123456789abcdef");
  Constants::SetSERVICE_URL(server.Url("/v0.1/"));
  IAPStoreFactory::Create();
  // The reply's way needs both: the REST client fetches it and the parser stores it.
  platform::SceneObject::Create("ParseManager").AddComponent<ParseManager>();
  platform::SceneObject::Create("NetworkManager").AddComponent<NetworkManager>();
  Screen& screen = platform::SceneObject::Create("WallOfFameScreen").AddComponent<Screen>();
  ScriptedReply wall;
  wall.body = R"({"Generous":[{"Name":"Huda","Position":1,"MemberId":8,"Counter":250}]})";
  server.Reply("GET", "/v0.1/wallOfFame", wall);

  // The handle is kept to find out when the request routine has finished. By then the wall has to
  // be stored, as it is compared without running another frame.
  const auto handle = screen.StartRoutine(NetworkManager::Request(Constants::WALL_OF_FAME));
  ASSERT_TRUE(engine.RunUntil([&] { return handle.done(); }, 10));
  // No earlier wall was set in this test, so the whole text comes from the server's answer, and
  // the boards have to be absent from it.
  EXPECT_EQ(Stored(), "wall {Generous:[Huda 1 #8 x250,]}");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].method, "GET");
}

}  // namespace
