// The catalogue and configuration replies: the rooms of every mode and the arena events with
// their tiers, the league definition, the cache of the catalogue and its replay, the life-reward
// checks it starts, the level table, the versions, the online counts, the stored rate-app state,
// the store-item reader and the hiding of a notification.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "core/records/RecordJson.h"
#include "net/parse/ParseManager.h"
#include "net/parse/ReplyReading.h"
#include "net/rest/NetworkManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/SceneObject.h"
#include "platform/settings/Settings.h"
#include "platform/storage/Prefs.h"
#include "platform/text/Format.h"
#include "services/RateAppManager.h"
#include "services/store/IAPStoreFactory.h"
#include "tests/net/parse/ReplyFixtures.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"

namespace {

using nlohmann::json;
using platform::ConsoleCapture;
using platform::DateTime;
using platform::Prefs;
using testing_support::LoopbackHttpServer;
using testing_support::ScriptedReply;
using testing_support::TestEngine;
using Kind = ParseManager::ParserType;
using Mode = GameSettingsBO::GAME_MODE;
namespace fx = reply_fixtures;

// printf '03/01/2025 00:00:00Gold' | md5sum, in upper case.
constexpr char kGoldTierOfMarchFirst[] = "9299333DCFBB7BCD8C17ABF813EE913A";
// Compared with the request path without its query, so checks for different events all match it.
// The 77 must stay equal to the member id set in SetUp, and /v0.1/ to the end of the service URL
// set there.
constexpr char kLifeRewardPath[] = "/v0.1/members/77/lifeRewardAllowed";

// Builds the day from its calendar parts and adds the time as durations, with no time zone
// involved: Utc(2025, 3, 1, 19, 5, 9) is 19:05:09 UTC on 1 March. Month comes before day, as in
// the US dates of the replies.
DateTime Utc(int y, unsigned m, unsigned d, int h = 0, int min = 0, int s = 0) {
  using namespace std::chrono;
  return DateTime{sys_days{year{y} / month{m} / day{d}}} + hours{h} + minutes{min} + seconds{s};
}

// The json type keeps object keys sorted and dump() adds no spaces, so the same value gives the
// same text each time. That is what lets a test compare the cache with Text(reply). A test that
// depends on another key order, or on text that is not valid JSON, has to write the reply as a raw
// string.
std::string Text(const json& reply) {
  return reply.dump();
}

// Gives each test an engine and a local HTTP server, and points the service URL at that server.
// Tests feed a reply to ParseManager::ParseResponse and then look at three outcomes: the static
// records in UserPrefs, the stored "GameData" text, and the requests that reached the server.
// Errors show up either as an exception from ParseResponse or as "Exception : " in the in-app log.
class CatalogueRepliesTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::Settings::Override("RestSigningKey", "0123456789abcdef0123456789abcdef");
    // Has to be set before a test parses a catalogue, because a current event sends its request
    // during the parse.
    Constants::SetSERVICE_URL(server.Url("/v0.1/"));
    // The service answers the life-reward check with a bare JSON true, not with an object.
    ScriptedReply allowed;
    allowed.body = "true";
    server.Reply("GET", kLifeRewardPath, allowed);
    IAPStoreFactory::Create();
    // The follow-up requests carry this id in their path. With another id they would miss both the
    // scripted reply above and the filter in LifeRewardTargets.
    UserPrefs::MemberInfo.Id = 77;
    // The launch scene builds these: the parser runs the follow-up requests, the REST client their
    // retries.
    platform::SceneObject::Create("ParseManager").AddComponent<ParseManager>();
    platform::SceneObject::Create("NetworkManager").AddComponent<NetworkManager>();
  }

  // Reads the whole log collected so far. A test that runs several cases clears it with
  // DataToEmail.Replace({}) before each one, otherwise an entry of an earlier case would count for
  // a later one.
  static std::string InAppLog() { return UserPrefs::DataToEmail.Text(); }
  // The "(none)" marker keeps a key that was never stored apart from one stored with an empty
  // text.
  static std::string Cached() { return Prefs::HasKey("GameData") ? Prefs::GetString("GameData") : "(none)"; }

  // The life-reward checks that reached the service, by target.
  std::vector<std::string> LifeRewardTargets() const {
    // Filters by path but returns the target, which still has the query, so the caller can see
    // which rotatingGameId was asked for.
    std::vector<std::string> targets;
    for (const auto& request : server.Requests())
      if (request.path == kLifeRewardPath) targets.push_back(request.target);
    return targets;
  }
  // The count covers the whole test, not the time since the last call: after two requests and a
  // replay that sends two more, the second call must ask for 4. The ASSERT ends only this helper,
  // so a test goes on after a timeout and still has to compare the targets itself.
  void WaitForRequests(std::size_t count) {
    ASSERT_TRUE(engine.RunUntil([&] { return LifeRewardTargets().size() >= count; }, 5))
        << LifeRewardTargets().size();
    engine.Step(0.5);  // nothing more follows
  }

  // Declared before the server, so the engine is built first and destroyed last.
  TestEngine engine;
  LoopbackHttpServer server;
};

// --- The room catalogue

TEST_F(CatalogueRepliesTest, ACatalogueFillsEveryModeAndIsCachedAsReceived) {
  // The second room differs from the default fixture only by its name and its null Key, which is a
  // case of its own: null is accepted, while a missing Key ends the reply, as a later test shows.
  json secondCasual = fx::CatalogueRoom(102, "Room_Casual_2");
  secondCasual["Key"] = nullptr;
  // A braced list whose items are all pairs starting with a string becomes a JSON object, any
  // other list an array. So the outer braces make the reply object and the inner ones the array of
  // rooms of each mode.
  const json reply = {
      {"FFA", {fx::CatalogueRoom(101), secondCasual}}, {"Premium", {fx::CatalogueRoom(301, "Room_VIP")}},
      {"Rotating", {fx::EventRoom(501, "Next")}},      {"Friendly", {fx::FriendlyRoom(401)}},
      {"League", {fx::LeagueRoom(601, "{}")}},         {"VIPArenaOpened", "True"}};
  // Must exist before the parse, since the test also checks that a good catalogue prints nothing.
  ConsoleCapture console;
  ParseManager::ParseResponse(Text(reply), Kind::GAMEDATA_URL);

  const GameDataTypeBO& data = UserPrefs::GameData;
  ASSERT_TRUE(data.FFA && data.Premium && data.Rotating && data.Friendly && data.League);
  ASSERT_EQ(data.FFA->size(), 2u);
  const GameDataBO& room = data.FFA->front();
  EXPECT_EQ(room.AltCr, 1);
  EXPECT_EQ(room.EntryCr, 5);
  EXPECT_EQ(room.EntryGL, 1000);
  EXPECT_EQ(room.LeavePenalty, 100);
  EXPECT_EQ(room.LoseCr, 2);
  EXPECT_EQ(room.LoseGL, 900);
  EXPECT_EQ(room.LoseXP, 5);
  EXPECT_FALSE(room.BugattiOnly);
  EXPECT_TRUE(room.AllowChat);
  EXPECT_FALSE(room.AllowTaunt);
  EXPECT_TRUE(room.HasChatCooldown);
  EXPECT_EQ(room.KolvisaGameTypeSettingsId, 101);
  EXPECT_EQ(room.WinCr, 3);
  EXPECT_EQ(room.WinGL, 1800);
  EXPECT_EQ(room.WinXP, 20);
  EXPECT_EQ(room.MinQuorinLevel, 4);
  EXPECT_EQ(room.ThemeID, 6);
  // The theme's URLHi ends up in an integer field. The forms that are not a plain number are
  // covered by the event field test below.
  EXPECT_EQ(room.ThemeURLHi, 12);
  EXPECT_EQ(room.ThemeURLMe, "") << "the theme's other keys are not used";
  EXPECT_EQ(room.RoomType, "Room_Casual_1");
  EXPECT_EQ(room.gameMode, Mode::CASUAL);
  EXPECT_EQ((*data.FFA)[1].RoomType, "Room Key not set") << "a null key keeps the default";
  EXPECT_EQ(data.Premium->front().gameMode, Mode::VIP);
  EXPECT_EQ(data.Rotating->front().gameMode, Mode::ROTATING);
  // Friendly and League hold a single room, not a list, although the reply sends them as lists
  // like the other modes.
  EXPECT_EQ(data.Friendly->gameMode, Mode::FRIENDS);
  EXPECT_EQ(data.League->gameMode, Mode::LEAGUE);
  EXPECT_EQ(data.League->KolvisaGameTypeSettingsId, 601);
  // The reply sends this flag as the text "True". A number in its place is refused, see the arena
  // flag case further down.
  EXPECT_TRUE(data.VIPArenaOpened);

  // The stored text is the reply itself, not records written back as JSON, so keys the parser does
  // not use survive in the cache as well.
  EXPECT_EQ(Cached(), Text(reply));
  EXPECT_EQ(InAppLog(), "");
  EXPECT_TRUE(console.Lines().empty());
  // Leaves time for an unwanted request to reach the server; without this step the empty list
  // would prove nothing.
  engine.Step(1);
  EXPECT_TRUE(LifeRewardTargets().empty()) << "no event is current";
}

// A room of fx::CatalogueRoom as the reader fills it.
GameDataBO ReadCatalogueRoom(int settingsId, const std::string& key, Mode mode) {
  // Mirrors the values that the first test checks field by field, so a change of the fixture's
  // numbers has to be made in both places. Fields not set here keep the defaults of GameDataBO,
  // which is also what the parser is expected to leave in them.
  GameDataBO room;
  room.AltCr = 1;
  room.EntryCr = 5;
  room.EntryGL = 1000;
  room.LeavePenalty = 100;
  room.LoseCr = 2;
  room.LoseGL = 900;
  room.LoseXP = 5;
  room.BugattiOnly = false;
  room.AllowChat = true;
  room.AllowTaunt = false;
  room.HasChatCooldown = true;
  room.KolvisaGameTypeSettingsId = settingsId;
  room.WinCr = 3;
  room.WinGL = 1800;
  room.WinXP = 20;
  room.MinQuorinLevel = 4;
  room.ThemeID = 6;
  room.ThemeURLHi = 12;
  room.RoomType = key;
  room.gameMode = mode;
  return room;
}

TEST_F(CatalogueRepliesTest, ALargeCatalogueIsStoredByteForByteEachTimeItArrives) {
  GameDataTypeBO expected;
  // The lists are optional, so they have to be created before rooms can be added. The modes left
  // out here stay unset and must be unset in the parsed result too.
  expected.FFA.emplace();
  expected.Premium.emplace();
  for (int i = 0; i < 150; ++i)
    expected.FFA->push_back(ReadCatalogueRoom(1000 + i, "Room_Casual_" + std::to_string(i), Mode::CASUAL));
  // With the 150 casual rooms above this makes the 200 rooms of the fixture. Ids, keys and order
  // have to follow fx::CatalogueOf200Rooms exactly, since the comparison below is on the whole
  // text.
  for (int i = 0; i < 50; ++i)
    expected.Premium->push_back(ReadCatalogueRoom(3000 + i, "Room_VIP_" + std::to_string(i), Mode::VIP));
  expected.VIPArenaOpened = true;
  // Comparing the records as JSON text checks the whole catalogue in one step, without an equality
  // operator on the record types.
  const std::string records = RecordJson::ToEngineJson(expected);

  const std::string reply = fx::CatalogueOf200Rooms();
  // Guards the point of the test: if the fixture shrank, the steps below would still pass but no
  // longer cover a large reply.
  ASSERT_GT(reply.size(), 75000u);
  json changedReply = json::parse(reply);
  // One digit changes from 3 to 4 and the length stays the same, so a cache that compared only
  // sizes would miss the new text. The expected records get the same change at the same index.
  changedReply["FFA"][7]["WinCr"] = 4;
  const std::string changed = changedReply.dump();
  GameDataTypeBO changedRecords = expected;
  (*changedRecords.FFA)[7].WinCr = 4;

  // The periodic sync brings the same catalogue again, then one room changes, then the first
  // catalogue comes back.
  struct Step {
    // Points at one of the two local texts, which outlive the loop, so the large reply is not
    // copied into each step.
    const std::string* text;
    std::string records;
  };
  for (const Step& step : {Step{&reply, records}, Step{&reply, records},
                           Step{&changed, RecordJson::ToEngineJson(changedRecords)}, Step{&reply, records}}) {
    // Cleared before each parse so the records can only come from this reply. If the parser
    // skipped the repeated text as already known, the records would stay empty and the second step
    // would fail.
    UserPrefs::GameData = {};
    ParseManager::ParseResponse(*step.text, Kind::GAMEDATA_URL);
    EXPECT_EQ(RecordJson::ToEngineJson(UserPrefs::GameData), step.records);
    // EXPECT_TRUE on the comparison, not EXPECT_EQ, keeps a failure from printing two texts of
    // more than 75000 characters.
    EXPECT_TRUE(Cached() == *step.text);
    // Drops the values held in memory and reads them back, so the next check sees what was really
    // saved.
    Prefs::Reload();
    EXPECT_TRUE(Cached() == *step.text) << "the store file holds the reply as received";
  }
}

TEST_F(CatalogueRepliesTest, AnEventCarriesItsPeriodDefinitionAndTiers) {
  // Four rewards of different types numbered 1 to 4. Coins and crystals are left out of the
  // record, so vip (2) and sheesha (4) move up to positions 0 and 1.
  const json rewards = {fx::TierReward("coins", 1), fx::TierReward("vip", 2), fx::TierReward("crystals", 3),
                        fx::TierReward("sheesha", 4)};
  // The start is written out because its text, exactly as sent, goes into the tier hash checked
  // below. Another spelling of the same moment would give another hash.
  json room = fx::EventRoom(501, "Next", "03/01/2025 00:00:00",
                            {fx::EventTier("Silver", 70, 1), fx::EventTier("Gold", 71, 2, rewards)});
  ParseManager::ParseResponse(Text({{"Rotating", {room}}}), Kind::GAMEDATA_URL);

  ASSERT_TRUE(UserPrefs::GameData.Rotating);
  const GameDataBO& event = UserPrefs::GameData.Rotating->front();
  EXPECT_EQ(event.GameFor, "Next");
  EXPECT_EQ(event.StartDate, Utc(2025, 3, 1));
  EXPECT_EQ(event.EndDate, Utc(2025, 3, 8));
  EXPECT_EQ(event.RotatingLives, 3);
  EXPECT_EQ(event.eventType, GameDataBO::EventType::OneTier);
  EXPECT_EQ(event.length, 21);
  EXPECT_TRUE(event.AllowExtraLife);
  EXPECT_EQ(event.LifeCrystalCost, 10);
  EXPECT_EQ(event.TitleEN, "Spring Cup");
  EXPECT_EQ(event.TitleAR, "كأس الربيع");
  EXPECT_EQ(event.descriptionEN, "Three tiers");
  EXPECT_EQ(event.descriptionAR, "ثلاث فئات");
  EXPECT_EQ(event.rotatingGameId, 71) << "the last tier's id stays";
  ASSERT_TRUE(event.rotatingGames);
  ASSERT_EQ(event.rotatingGames->size(), 2u);
  const RotatingGames& gold = (*event.rotatingGames)[1];
  EXPECT_EQ(gold.rotatingGameID, 71);
  EXPECT_EQ(gold.rotatingGameSubID, 2);
  EXPECT_EQ(gold.winAmount, 500);
  EXPECT_EQ(gold.winRelative, 1);
  EXPECT_EQ(gold.entryAmount, 50);
  EXPECT_EQ(gold.entryRelative, 0);
  EXPECT_EQ(gold.winCurrency, "coins");
  EXPECT_EQ(gold.entryCurrency, "crystals");
  EXPECT_EQ(gold.tierEn, "Gold");
  EXPECT_EQ(gold.tierAr, "ذهبي");
  // Silver has the same start date, so the check after this one holds because the tier name is
  // part of the hash as well.
  EXPECT_EQ(gold.idHash, kGoldTierOfMarchFirst);
  EXPECT_NE((*event.rotatingGames)[0].idHash, gold.idHash);

  // Only the item rewards stay, in the order sent.
  ASSERT_EQ(gold.rewards.size(), 2u);
  EXPECT_EQ(gold.rewards[0].rewardType, RewardBO::RewardType::VIP);
  EXPECT_EQ(gold.rewards[1].rewardType, RewardBO::RewardType::Sheesha);
  const RewardBO& vip = gold.rewards[0];
  EXPECT_EQ(vip.Name, "Prize 2");
  EXPECT_EQ(vip.ProductID, 2);
  EXPECT_EQ(vip.Quantity, 2);
  EXPECT_EQ(vip.PurchaseOptionID, 31);
  EXPECT_EQ(vip.rewardID, 41);
  EXPECT_EQ(vip.BundleID, 51);
  EXPECT_EQ(vip.Description, "");
  EXPECT_EQ(vip.DescriptionAr, "جائزة");
  // The Silver tier was built without rewards and yields an empty list, not an error.
  EXPECT_TRUE((*event.rotatingGames)[0].rewards.empty());
}

TEST_F(CatalogueRepliesTest, EventFieldsReadInTheFormsTheServerSends) {
  // Each case overwrites one key of a good event room with its value and hands the parsed event to
  // its check, so a failure points at that key alone.
  struct Case {
    const char* what;
    const char* key;
    json value;
    std::function<void(const GameDataBO&)> check;
  };
  // Dates are normalised to UTC: 02:00 at offset +02:00 on 8 March is midnight UTC that day. The
  // event type is taken as a number, as a number in text or as a name in any case. URLHi is
  // lenient: letters, or 99999999999, which does not fit a 32-bit integer, give 0, while the same
  // overflow in a room's entry fee drops the list.
  const std::vector<Case> cases = {
      {"US date", "StartDate", "3/1/2025 7:05:09",
       [](const GameDataBO& e) { EXPECT_EQ(e.StartDate, Utc(2025, 3, 1, 7, 5, 9)); }},
      {"US date with AM/PM", "StartDate", "03/01/2025 07:05:09 PM",
       [](const GameDataBO& e) { EXPECT_EQ(e.StartDate, Utc(2025, 3, 1, 19, 5, 9)); }},
      {"ISO date", "StartDate", "2025-03-01T07:05:09",
       [](const GameDataBO& e) { EXPECT_EQ(e.StartDate, Utc(2025, 3, 1, 7, 5, 9)); }},
      {"ISO date with offset", "EndDate", "2025-03-08T02:00:00+02:00",
       [](const GameDataBO& e) { EXPECT_EQ(e.EndDate, Utc(2025, 3, 8)); }},
      {"event type by number", "RotatingEventType", 5,
       [](const GameDataBO& e) { EXPECT_EQ(e.eventType, GameDataBO::EventType::Ladder); }},
      {"event type by text number", "RotatingEventType", "4",
       [](const GameDataBO& e) { EXPECT_EQ(e.eventType, GameDataBO::EventType::ThreeTierDynamic); }},
      {"event type in upper case", "RotatingEventType", "THREETIER",
       [](const GameDataBO& e) { EXPECT_EQ(e.eventType, GameDataBO::EventType::ThreeTier); }},
      {"URLHi as a number",
       "Theme",
       {{"ID", 1}, {"URLHi", 7}},
       [](const GameDataBO& e) { EXPECT_EQ(e.ThemeURLHi, 7); }},
      {"URLHi with letters",
       "Theme",
       {{"ID", 1}, {"URLHi", "https://cdn.example/7.png"}},
       [](const GameDataBO& e) { EXPECT_EQ(e.ThemeURLHi, 0); }},
      {"URLHi beyond the field",
       "Theme",
       {{"ID", 1}, {"URLHi", "99999999999"}},
       [](const GameDataBO& e) { EXPECT_EQ(e.ThemeURLHi, 0); }},
      {"rewards not a list", "RotatingGameObject2",
       json{{"length", 21},
            {"allowExtraLife", 0},
            {"lifeCrystalCost", 0},
            {"body", {{"title", {{"en", ""}, {"ar", ""}}}, {"description", {{"en", ""}, {"ar", ""}}}}},
            {"games", {[] {
               // The definition travels as JSON text inside the room, hence the dump() around the
               // whole object. This tier's rewards are a text that is not a JSON list, which
               // counts as no rewards and does not end the reply.
               json tier = fx::EventTier("Gold", 1, 1);
               tier["rewards"] = "no list";
               return tier;
             }()}}}
           .dump(),
       [](const GameDataBO& e) {
         // The definition sends the flag as the number 0 here, unlike a room's AllowChat, so this
         // also covers reading a flag from a number.
         EXPECT_FALSE(e.AllowExtraLife);
         ASSERT_TRUE(e.rotatingGames);
         EXPECT_TRUE(e.rotatingGames->front().rewards.empty());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without the reset, a case that stored no event would be checked against the event of the
    // case before it.
    UserPrefs::GameData = {};
    json room = fx::EventRoom(501, "Next");
    room[c.key] = c.value;
    ParseManager::ParseResponse(Text({{"Rotating", {room}}}), Kind::GAMEDATA_URL);
    ASSERT_TRUE(UserPrefs::GameData.Rotating);
    c.check(UserPrefs::GameData.Rotating->front());
  }
}

TEST_F(CatalogueRepliesTest, AnEmptyOrNullModeListKeepsTheRoomsOfTheLastAnswer) {
  ParseManager::ParseResponse(
      Text({{"Rotating", {fx::EventRoom(501, "Next")}}, {"FFA", {fx::CatalogueRoom(1)}}}),
      Kind::GAMEDATA_URL);
  // Three forms side by side: an empty list keeps the earlier rooms, a filled list replaces them,
  // and null leaves a mode as it was, here unset because the first answer had no Premium.
  const json next = {{"Rotating", json::array()}, {"FFA", {fx::CatalogueRoom(2)}}, {"Premium", nullptr}};
  ParseManager::ParseResponse(Text(next), Kind::GAMEDATA_URL);
  ASSERT_TRUE(UserPrefs::GameData.Rotating);
  ASSERT_EQ(UserPrefs::GameData.Rotating->size(), 1u);
  EXPECT_EQ(UserPrefs::GameData.Rotating->front().KolvisaGameTypeSettingsId, 501);
  EXPECT_EQ(UserPrefs::GameData.FFA->front().KolvisaGameTypeSettingsId, 2);
  EXPECT_FALSE(UserPrefs::GameData.Premium);
  // The cache takes the newest reply alone. It is not merged with the Rotating room that was kept
  // in memory.
  EXPECT_EQ(Cached(), Text(next));
}

TEST_F(CatalogueRepliesTest, OnlyTheFirstFriendlyRoomIsKeptWithItsSliderInTheOrderSent) {
  // The slider is raw text because its order matters: a json object would sort the keys to 100,
  // 2000, 500. Each key is an entry fee and its value the prize, which may be sent as text ("900")
  // or as a number (3600).
  const json reply = {{"Friendly",
                       {fx::FriendlyRoom(401, R"({"slider":{"500":"900","100":"180","2000":3600}})"),
                        fx::FriendlyRoom(402)}}};
  ParseManager::ParseResponse(Text(reply), Kind::GAMEDATA_URL);
  ASSERT_TRUE(UserPrefs::GameData.Friendly);
  EXPECT_EQ(UserPrefs::GameData.Friendly->KolvisaGameTypeSettingsId, 401);
  ASSERT_TRUE(UserPrefs::GameData.Friendly->BettingRanges);
  const auto& ranges = *UserPrefs::GameData.Friendly->BettingRanges;
  // Expected in the order sent, 500, 100, 2000, and not by amount.
  ASSERT_EQ(ranges.size(), 3u);
  EXPECT_EQ(ranges[0].Entry, 500);
  EXPECT_EQ(ranges[0].Prize, 900);
  EXPECT_EQ(ranges[1].Entry, 100);
  EXPECT_EQ(ranges[1].Prize, 180);
  EXPECT_EQ(ranges[2].Entry, 2000);
  EXPECT_EQ(ranges[2].Prize, 3600);
}

TEST_F(CatalogueRepliesTest, TheLastLeagueRoomIsTheLeagueWithItsOpeningsInDateOrder) {
  // The test clock stands on Thursday 2026-01-01 12:00 UTC.
  const std::string league =
      R"({"leagueSchedule":{"leagueModeActive":true,"start":"2025-12-01T0:00:00",)"
      R"("end":"2026-02-01T0:00:00"},"parameters":{"numberOfGames":5},"roomSchedule":[)"
      R"({"day":"friday","start":"20:00:00","duration":"02:00:00"},)"
      R"({"day":"Funday","start":"10:00:00","duration":"01:00:00"},)"
      R"({"day":"monday","start":"10:00:00","duration":"01:00:00"},)"
      R"({"day":"thursday","start":"08:00:00","duration":"01:00:00"},)"
      R"({"day":"friday","start":"20:00:00","duration":"03:00:00"}]})";
  // The plain room 602 between the two league rooms has no definition, and it must not stop the
  // reading of 603 or clear the result.
  const json reply = {
      {"League", {fx::LeagueRoom(601, league), fx::CatalogueRoom(602), fx::LeagueRoom(603, league)}}};
  ParseManager::ParseResponse(Text(reply), Kind::GAMEDATA_URL);

  ASSERT_TRUE(UserPrefs::GameData.League);
  const GameDataBO& room = *UserPrefs::GameData.League;
  EXPECT_EQ(room.KolvisaGameTypeSettingsId, 603);
  ASSERT_TRUE(room.LeagueData && room.LeagueData->roomSchedule && room.LeagueData->parameters);
  EXPECT_EQ(room.LeagueData->parameters->numberOfGames, 5);
  // The clock lies between the start of 1 December 2025 and the end of 1 February 2026, and the
  // schedule has leagueModeActive set. The hour is sent with one digit ("T0:00:00"), so this also
  // shows that such dates are read.
  EXPECT_TRUE(room.LeagueData->leagueActiveNow());
  std::vector<std::string> order;
  for (const auto& item : *room.LeagueData->roomSchedule) order.push_back(item.day + " " + item.duration);
  // Counted from the Thursday of the test clock, thursday is day 0, friday day 1 and monday day 4,
  // so monday follows friday although it was sent earlier. "Funday" names no weekday and goes last
  // instead of ending the reply. The two friday openings have the same start and come out in the
  // order sent, told apart here by their durations.
  EXPECT_EQ(order, (std::vector<std::string>{"thursday 01:00:00", "friday 02:00:00", "friday 03:00:00",
                                             "monday 01:00:00", "Funday 01:00:00"}));
}

TEST_F(CatalogueRepliesTest, EachCurrentEventAsksForItsLifeRewardOnceAlsoOnTheLaunchReplay) {
  // Events 501 and 503 are "Current" and ask for their reward. 502 is not running yet, and 504 has
  // a lower-case "current", which does not match because the comparison respects case.
  const json reply = {{"Rotating",
                       {fx::EventRoom(501, "Current"), fx::EventRoom(502, "Next"),
                        fx::EventRoom(503, "Current"), fx::EventRoom(504, "current")}}};
  ParseManager::ParseResponse(Text(reply), Kind::GAMEDATA_URL);
  WaitForRequests(2);
  // Kept in sorted order, because the received targets are sorted before they are compared.
  const std::vector<std::string> once = {"/v0.1/members/77/lifeRewardAllowed?rotatingGameId=501",
                                         "/v0.1/members/77/lifeRewardAllowed?rotatingGameId=503"};
  // The two requests may reach the server in either order.
  std::vector<std::string> first = LifeRewardTargets();
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, once);

  // The next launch replays the stored answer before any network reply.
  UserPrefs::GameData = {};
  // UserPrefs::Load reaches the parser through the network link, which is a test double here.
  // Forwarding it to the real ParseManager lets the replay run the same code as a reply from the
  // server.
  testing_support::Fake<testing_support::FakeNetwork>().parseResponse =
      [](const std::string& text, Kind kind) { ParseManager::ParseResponse(text, kind); };
  UserPrefs::Load();
  ASSERT_TRUE(UserPrefs::GameData.Rotating);
  EXPECT_EQ(UserPrefs::GameData.Rotating->size(), 4u);
  // Two requests from the first answer plus two from the replay, since the server's list is never
  // cleared in between.
  WaitForRequests(4);
  // A multiset ignores the order but keeps duplicates, so it demands each target exactly twice. A
  // plain set would also accept a replay that asked for nothing.
  std::multiset<std::string> twice(once.begin(), once.end());
  twice.insert(once.begin(), once.end());
  const std::vector<std::string> sent = LifeRewardTargets();
  EXPECT_EQ(std::multiset<std::string>(sent.begin(), sent.end()), twice);
}

TEST_F(CatalogueRepliesTest, ALaterBrokenRoomLeavesTheModesReadBeforeAndTheCache) {
  // Rooms 500, 400 and 100 differ from those of the next reply, so each id checked below tells
  // whether a mode was replaced or kept.
  const json old = {{"Rotating", {fx::EventRoom(500, "Next")}},
                    {"Friendly", {fx::FriendlyRoom(400)}},
                    {"FFA", {fx::CatalogueRoom(100)}}};
  ParseManager::ParseResponse(Text(old), Kind::GAMEDATA_URL);

  // Marked "Current" and lacking its EndDate, so the room starts its life-reward check and then
  // fails.
  json broken = fx::EventRoom(502, "Current");
  broken.erase("EndDate");
  // Modes are read in the parser's own order, not in that of the text: Text() sorts the keys and
  // puts Friendly before Rotating, yet the failure in Rotating leaves Friendly unread.
  const json reply = {{"FFA", {fx::CatalogueRoom(101)}},
                      {"Premium", {fx::CatalogueRoom(301)}},
                      {"Rotating", {fx::EventRoom(501, "Next"), broken}},
                      {"Friendly", {fx::FriendlyRoom(401)}}};
  EXPECT_THROW(ParseManager::ParseResponse(Text(reply), Kind::GAMEDATA_URL), ReplyFormatError);
  EXPECT_EQ(UserPrefs::GameData.FFA->front().KolvisaGameTypeSettingsId, 101);
  EXPECT_EQ(UserPrefs::GameData.Premium->front().KolvisaGameTypeSettingsId, 301);
  // A mode's list is stored only after all its rooms have been read. The good room 501 is
  // therefore lost together with the broken one, and the old list with room 500 stays.
  ASSERT_EQ(UserPrefs::GameData.Rotating->size(), 1u);
  EXPECT_EQ(UserPrefs::GameData.Rotating->front().KolvisaGameTypeSettingsId, 500);
  EXPECT_EQ(UserPrefs::GameData.Friendly->KolvisaGameTypeSettingsId, 400) << "not reached";
  // The text is cached although the parse threw, so the cache may hold a reply whose modes were
  // only partly taken over.
  EXPECT_EQ(Cached(), Text(reply)) << "the next launch replays the same text";
  EXPECT_EQ(InAppLog().find("Exception"), std::string::npos)
      << "the failure goes to the request, not to the log";
  // Its life-reward check had started before the room failed.
  WaitForRequests(1);
  EXPECT_EQ(LifeRewardTargets(),
            std::vector<std::string>{"/v0.1/members/77/lifeRewardAllowed?rotatingGameId=502"});
}

TEST_F(CatalogueRepliesTest, AReplyThatIsNoCatalogueChangesNothingAndIsNotCached) {
  // One hundred thousand open brackets, closed again, are valid JSON, but a reader that recurses
  // once per level could run out of stack on them. The reply has to be turned down like the other
  // texts that are no catalogue.
  std::string deep(100000, '[');
  deep += std::string(100000, ']');
  for (const std::string& reply :
       {std::string("Failed"), std::string("not json {"), std::string("[]"), std::string("42"),
        std::string(R"({"Error":{"Message":"busy","ErrorCode":"1"}})"), R"({"FFA":)" + deep + "}",
        std::string("")}) {
    // Cuts the trace to 40 characters, since the nested reply has more than 200000.
    SCOPED_TRACE(reply.substr(0, 40));
    UserPrefs::GameData = {};
    // Set to true as a mark: a parser that reset the records before rejecting the reply would lose
    // it.
    UserPrefs::GameData.VIPArenaOpened = true;
    // Created inside the loop so that the count below starts from zero for each reply.
    ConsoleCapture console;
    ParseManager::ParseResponse(reply, Kind::GAMEDATA_URL);
    EXPECT_FALSE(UserPrefs::GameData.FFA);
    EXPECT_TRUE(UserPrefs::GameData.VIPArenaOpened);
    EXPECT_EQ(Cached(), "(none)");
    // A rejected text is reported once on the console. An empty reply is passed over without a
    // line.
    EXPECT_EQ(console.Count("GAMEDATA_URL: no catalogue"), reply.empty() ? 0 : 1);
  }
  EXPECT_EQ(InAppLog(), "");
}

TEST_F(CatalogueRepliesTest, ARoomThatDoesNotReadEndsTheReplyOrLogsAnOverflow) {
  // The two ways a bad value can end the parse. Request: the exception leaves ParseResponse and
  // reaches the caller. Log: ParseResponse returns normally and the error is written to the in-app
  // log, which happens for a number too large for its field.
  enum class Ends { Request, Log };
  struct Case {
    const char* what;
    std::function<void(json& reply)> edit;
    Ends ends;
  };
  // Each edit spoils one thing in a reply with a single good casual room. The numbers of a room
  // may be sent as text, so "99999999999" is read as a number first and then overflows, while
  // "many" is no number at all and goes to the request.
  const std::vector<Case> cases = {
      {"a number where the list belongs", [](json& r) { r["FFA"] = 5; }, Ends::Request},
      {"a number where a room belongs", [](json& r) { r["FFA"] = json::array({7}); }, Ends::Request},
      {"a number where the theme belongs", [](json& r) { r["FFA"][0]["Theme"] = 7; }, Ends::Request},
      {"a word where a number belongs", [](json& r) { r["FFA"][0]["WinCr"] = "many"; }, Ends::Request},
      {"a fraction where an integer belongs", [](json& r) { r["FFA"][0]["WinCr"] = 1.5; }, Ends::Request},
      {"a missing key", [](json& r) { r["FFA"][0].erase("Key"); }, Ends::Request},
      {"a missing theme id", [](json& r) { r["FFA"][0]["Theme"].erase("ID"); }, Ends::Request},
      {"a flag that is no flag", [](json& r) { r["FFA"][0]["AllowChat"] = "yes"; }, Ends::Request},
      {"an arena flag that is no flag",
       [](json& r) {
         // The room is taken out because a good FFA list could be stored before the flag fails,
         // and the check for an unset FFA at the end of the loop would then break.
         r.erase("FFA");
         r["VIPArenaOpened"] = 1;
       },
       Ends::Request},
      {"a number beyond the field", [](json& r) { r["FFA"][0]["EntryQuorinCoins"] = "99999999999"; },
       Ends::Log},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UserPrefs::GameData = {};
    // Clears the entries of the case before, so the log checks below see this case alone.
    UserPrefs::DataToEmail.Replace({});
    json reply = {{"FFA", {fx::CatalogueRoom(101)}}};
    c.edit(reply);
    if (c.ends == Ends::Request) {
      EXPECT_THROW(ParseManager::ParseResponse(Text(reply), Kind::GAMEDATA_URL), std::invalid_argument);
      EXPECT_EQ(InAppLog(), "");
    } else {
      ParseManager::ParseResponse(Text(reply), Kind::GAMEDATA_URL);
      EXPECT_NE(InAppLog().find("Exception : "), std::string::npos) << InAppLog();
    }
    EXPECT_FALSE(UserPrefs::GameData.FFA);
    // Holds for both endings: a reply that is a JSON object is cached even if its rooms cannot be
    // read.
    EXPECT_EQ(Cached(), Text(reply));
  }
}

TEST_F(CatalogueRepliesTest, AnEventOrFriendlyOrLeagueRoomThatDoesNotReadEndsTheReply) {
  struct Case {
    const char* what;
    const char* mode;
    json room;
  };
  // Replaces one key of a readable event, so the case fails for that key and nothing else.
  const auto event = [](const char* key, json value) {
    json room = fx::EventRoom(501, "Next");
    room[key] = std::move(value);
    return room;
  };
  // The event definition is stored in the room as JSON text. It has to be parsed, edited and
  // written back as text; assigning the object itself would make the case fail for the wrong
  // reason.
  const auto eventDefinition = [](const std::function<void(json&)>& edit) {
    json room = fx::EventRoom(501, "Next");
    json definition = json::parse(room["RotatingGameObject2"].get<std::string>());
    edit(definition);
    room["RotatingGameObject2"] = definition.dump();
    return room;
  };
  // Unlike the lenient parts of the event field test, none of these has a fallback. Dates must be
  // texts in a known form, with the month first, so "13/01/2025" is refused and not read as 13
  // January. For rewards the line is thin: a text that is no list counts as none, but a list with
  // one unknown type ends the reply.
  const std::vector<Case> cases = {
      {"an unreadable start", "Rotating", event("StartDate", "soon")},
      {"an empty start", "Rotating", event("StartDate", "")},
      {"a null end", "Rotating", event("EndDate", nullptr)},
      {"a number for a date", "Rotating", event("StartDate", 20250301)},
      {"a month beyond December", "Rotating", event("StartDate", "13/01/2025 00:00:00")},
      {"an unknown event type", "Rotating", event("RotatingEventType", "TwoTier")},
      {"a definition that is no object", "Rotating", event("RotatingGameObject2", "[1,2]")},
      {"a definition that is no JSON", "Rotating", event("RotatingGameObject2", "{length")},
      {"a definition without games", "Rotating", eventDefinition([](json& d) { d.erase("games"); })},
      {"a tier that is a number", "Rotating", eventDefinition([](json& d) { d["games"] = {3}; })},
      {"a reward of an unknown type", "Rotating", eventDefinition([](json& d) {
         // The rewards are JSON text inside the definition, which is itself text inside the room,
         // so the list needs its own dump() here.
         d["games"][0]["rewards"] = json::array({fx::TierReward("gems", 1)}).dump();
       })},
      {"a reward without its product", "Rotating", eventDefinition([](json& d) {
         json reward = fx::TierReward("vip", 1);
         reward.erase("productID");
         d["games"][0]["rewards"] = json::array({reward}).dump();
       })},
      {"a slider that is no object", "Friendly", fx::FriendlyRoom(401, "[]")},
      {"a slider without its entries", "Friendly", fx::FriendlyRoom(401, R"({"sliders":{}})")},
      {"a slider fee that is no number", "Friendly", fx::FriendlyRoom(401, R"({"slider":{"free":"10"}})")},
      {"a room without its slider", "Friendly",
       [] {
         // A friendly room cannot do without its slider, whereas a league room without a
         // definition is merely passed over, as the end of this test shows.
         json room = fx::FriendlyRoom(401);
         room.erase("FriendSlider");
         return room;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UserPrefs::GameData = {};
    EXPECT_THROW(ParseManager::ParseResponse(Text({{c.mode, {c.room}}}), Kind::GAMEDATA_URL),
                 std::invalid_argument);
    // The failing room must not be left behind half read, in either mode that the cases use.
    EXPECT_FALSE(UserPrefs::GameData.Rotating);
    EXPECT_FALSE(UserPrefs::GameData.Friendly);
  }

  // The league definition goes through the record reader, which refuses it as a whole.
  for (const char* league : {"{not json", R"({"roomSchedule":5})", "[]"}) {
    SCOPED_TRACE(league);
    UserPrefs::GameData = {};
    // Asks for RecordReadError, the error of the record reader, where the cases above expect
    // std::invalid_argument.
    EXPECT_THROW(
        ParseManager::ParseResponse(Text({{"League", {fx::LeagueRoom(601, league)}}}), Kind::GAMEDATA_URL),
        RecordReadError);
    EXPECT_FALSE(UserPrefs::GameData.League);
  }
  UserPrefs::DataToEmail.Replace({});
  // 99999999999 does not fit numberOfGames. As with a room's own fields, the overflow goes to the
  // log, the call returns and the league stays unset.
  ParseManager::ParseResponse(
      Text({{"League", {fx::LeagueRoom(601, R"({"parameters":{"numberOfGames":99999999999}})")}}}),
      Kind::GAMEDATA_URL);
  EXPECT_FALSE(UserPrefs::GameData.League);
  EXPECT_NE(InAppLog().find("Exception : "), std::string::npos);

  // A league room without a definition is a plain room.
  ParseManager::ParseResponse(Text({{"League", {fx::CatalogueRoom(602)}}}), Kind::GAMEDATA_URL);
  // Neither thrown nor stored: League was unset before this reply and remains so.
  EXPECT_FALSE(UserPrefs::GameData.League);
}

// --- The level table

TEST_F(CatalogueRepliesTest, TheLevelTableIsStoredInLevelOrder) {
  // Crystals are ten times the level, so a value shows which row it came from: 30 belongs to level
  // 3. The XP is a long long because level 2 is given 6000000000, more than 32 bits can hold.
  const auto row = [](int level, long long xp) {
    return json{{"QuorinLevel", level},
                {"QuorinRank", "Rank " + std::to_string(level)},
                {"QuorinXP", xp},
                {"CrystalsAwarded", level * 10}};
  };
  // Sent as levels 3, 1, 2, so the order checked below can only come from sorting.
  ParseManager::ParseResponse(Text({{"Data", {row(3, 5000), row(1, 0), row(2, 6000000000LL)}}}),
                              Kind::QUORINLEVELSINFO);
  ASSERT_TRUE(UserPrefs::LevelsInfo);
  const auto& levels = *UserPrefs::LevelsInfo;
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels[0].QuorinLevel, 1);
  EXPECT_EQ(levels[1].QuorinLevel, 2);
  EXPECT_EQ(levels[2].QuorinLevel, 3);
  EXPECT_EQ(levels[1].QuorinRank, "Rank 2");
  EXPECT_EQ(levels[1].QuorinXP, 6000000000LL);
  EXPECT_EQ(levels[2].Crystals, 30);
  EXPECT_EQ(InAppLog(), "");
}

TEST_F(CatalogueRepliesTest, ALevelTableThatDoesNotReadKeepsThePreviousTable) {
  // Quietly: the call returns and logs nothing. Request: the exception reaches the caller. Log:
  // the error is written to the in-app log. In all three the previous table stays.
  enum class Ends { Quietly, Request, Log };
  struct Case {
    const char* reply;
    Ends ends;
  };
  // A Data that is null or a number is passed over, but an object with no Data key at all, such as
  // an error reply, goes to the request. The level must be a JSON number here, so "1" in quotes is
  // refused. The last two overflow: 99999999999 exceeds a 32-bit level, and 18446744073709551615
  // is the largest unsigned 64-bit value, beyond the signed XP.
  const std::vector<Case> cases = {
      {"", Ends::Quietly},
      {"Failed", Ends::Quietly},
      {"[1,2]", Ends::Quietly},
      {R"({"Data":null})", Ends::Quietly},
      {R"({"Data":5})", Ends::Quietly},
      {R"({"Error":"busy"})", Ends::Request},
      {R"({"Data":[7]})", Ends::Request},
      {R"({"Data":[{"QuorinLevel":1,"QuorinRank":"A","CrystalsAwarded":1}]})", Ends::Request},
      {R"({"Data":[{"QuorinLevel":"1","QuorinRank":"A","QuorinXP":0,"CrystalsAwarded":1}]})", Ends::Request},
      {R"({"Data":[{"QuorinLevel":1,"QuorinRank":5,"QuorinXP":0,"CrystalsAwarded":1}]})", Ends::Request},
      {R"({"Data":[{"QuorinLevel":1,"QuorinRank":"A","QuorinXP":0.5,"CrystalsAwarded":1}]})", Ends::Request},
      {R"({"Data":[{"QuorinLevel":99999999999,"QuorinRank":"A","QuorinXP":0,"CrystalsAwarded":1}]})",
       Ends::Log},
      {R"({"Data":[{"QuorinLevel":1,"QuorinRank":"A","QuorinXP":18446744073709551615,"CrystalsAwarded":1}]})",
       Ends::Log},
  };
  const std::vector<LevelInfoBO> previous = {LevelInfoBO{1, "Old", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    // Set again for each case, so a table damaged by one reply cannot hide or cause a failure in
    // the next.
    UserPrefs::LevelsInfo = previous;
    UserPrefs::DataToEmail.Replace({});
    if (c.ends == Ends::Request) {
      EXPECT_THROW(ParseManager::ParseResponse(c.reply, Kind::QUORINLEVELSINFO), std::invalid_argument);
    } else {
      ParseManager::ParseResponse(c.reply, Kind::QUORINLEVELSINFO);
    }
    ASSERT_TRUE(UserPrefs::LevelsInfo);
    ASSERT_EQ(UserPrefs::LevelsInfo->size(), 1u);
    EXPECT_EQ(UserPrefs::LevelsInfo->front().QuorinRank, "Old");
    // Checks both directions at once: the entry must be there for the Log cases and must be absent
    // for the others.
    EXPECT_EQ(InAppLog().find("Exception : ") != std::string::npos, c.ends == Ends::Log) << InAppLog();
  }
}

// --- The versions

class VersionsReply : public CatalogueRepliesTest {
 protected:
  void SetUp() override {
    // Comes first, since the base sets up the service and the parser's own components.
    CatalogueRepliesTest::SetUp();
    rate = &platform::SceneObject::Create("RateAppManager").AddComponent<RateAppManager>();
  }
  // The update link ends in the device name, so the link found in the record shows which row was
  // taken.
  static json Row(const std::string& device, const std::string& version, bool mandatory) {
    return {{"DeviceType", device},
            {"Mandatory", mandatory},
            {"Version", version},
            {"VersionDate", "2025-03-01"},
            {"UpdateUrl", "https://store.example/" + device}};
  }
  // Borrowed from the scene object that holds the component; the fixture must not delete it.
  RateAppManager* rate = nullptr;
};

TEST_F(VersionsReply, TheAndroidRowIsTakenWhereverItStandsAndTheRatingLinkRebuilt) {
  // Two rows carry the Android device name. The first of them, 2.4.0, wins, and the later 0.1 must
  // not overwrite it.
  const json reply = {Row("quorinIOS", "9.9", false), Row("other", "1.0", false),
                      Row("quorinAndroid", "2.4.0", true), Row("quorinAndroid", "0.1", false)};
  ParseManager::ParseResponse(Text(reply), Kind::DEVICE_VERSION);
  EXPECT_EQ(UserPrefs::AppVersion.remoteVersion, "2.4.0");
  EXPECT_TRUE(UserPrefs::AppVersion.mandatory);
  EXPECT_EQ(UserPrefs::AppVersion.androidAppLink, "https://store.example/quorinAndroid");
  // The iOS row of the reply is not used, so its link stays unset.
  EXPECT_FALSE(UserPrefs::AppVersion.iosAppLink);
  EXPECT_EQ(rate->rateUrl(), "https://store.example/quorinAndroid")
      << "the link is rebuilt from the new record";
}

TEST_F(VersionsReply, WithoutAnAndroidRowTheVersionIsBlankAndTheLinkKept) {
  UserPrefs::AppVersion.remoteVersion = "2.0";
  UserPrefs::AppVersion.mandatory = true;
  UserPrefs::AppVersion.androidAppLink = "https://store.example/old";
  // Builds the link from androidAppLink, so it has to run after the assignment above. It gives the
  // test an old link that the reply could wrongly replace.
  rate->InitRateString();
  // "quorinandroid" differs from the expected name only in case and does not count as the Android
  // row.
  ParseManager::ParseResponse(Text({Row("quorinIOS", "9.9", true), Row("quorinandroid", "9.9", true)}),
                              Kind::DEVICE_VERSION);
  // The old 2.0 is wiped and not kept: a list without an Android row is a valid answer that says
  // no version is known.
  EXPECT_FALSE(UserPrefs::AppVersion.remoteVersion);
  EXPECT_FALSE(UserPrefs::AppVersion.mandatory);
  EXPECT_FALSE(UserPrefs::AppVersion.androidAppLink);
  EXPECT_EQ(rate->rateUrl(), "https://store.example/old") << "the link is not rebuilt";
}

TEST_F(VersionsReply, AVersionsReplyThatDoesNotReadKeepsTheVersion) {
  struct Case {
    const char* what;
    std::string reply;
    // True if the reply ends with an exception, false if it is passed over; the stored version
    // survives either way.
    bool ends;
  };
  // This row belongs to another device and stands after a good Android row, yet it still ends the
  // reply. All rows have to be readable before the version is taken from one of them.
  json missing = Row("quorinIOS", "1", false);
  missing.erase("UpdateUrl");
  json textFlag = Row("quorinAndroid", "1", false);
  // Here the flag must be a JSON boolean. The text "True", which the catalogue accepts for
  // VIPArenaOpened, is refused.
  textFlag["Mandatory"] = "True";
  json numberVersion = Row("quorinAndroid", "1", false);
  numberVersion["Version"] = 2.4;
  // One-row replies are built with json::array, because braces around a single json value may copy
  // that value instead of making a list of it.
  const std::vector<Case> cases = {
      {"empty", "", false},
      {"Failed", "Failed", false},
      {"an object", R"({"Error":"busy"})", false},
      {"a missing key in another device's row", Text({Row("quorinAndroid", "3", false), missing}), true},
      {"a flag as text", Text(json::array({textFlag})), true},
      {"a number as version", Text(json::array({numberVersion})), true},
      {"a row that is a number", "[5]", true},
  };
  UserPrefs::AppVersion.androidAppLink = "https://store.example/kept";
  // Called once, before the loop. Each case then clears the record along with its link, so a
  // rebuild in any of them would change the link that the last check expects.
  rate->InitRateString();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UserPrefs::AppVersion = {};
    UserPrefs::AppVersion.remoteVersion = "2.0";
    if (c.ends) {
      EXPECT_THROW(ParseManager::ParseResponse(c.reply, Kind::DEVICE_VERSION), std::invalid_argument);
    } else {
      ParseManager::ParseResponse(c.reply, Kind::DEVICE_VERSION);
    }
    EXPECT_EQ(UserPrefs::AppVersion.remoteVersion, "2.0");
  }
  EXPECT_EQ(rate->rateUrl(), "https://store.example/kept") << "the link is never rebuilt";
}

// --- The online counts

TEST_F(CatalogueRepliesTest, OnlineCountsReplaceTheCountsByRoom) {
  // A room that the reply does not mention; it has to be gone afterwards, which the size of 3
  // proves.
  UserPrefs::PlayersOnline.Data["Gone"] = {1, 1};
  // The total is separate from the counts by room and must survive the reply.
  UserPrefs::PlayersOnline.onlineCount = 9;
  // The counts come as numbers or as text. A word, null or a missing key gives 0 and does not end
  // the reply, in contrast to the numbers of a catalogue room.
  const std::string reply =
      R"({"Data":[{"type":"VIP1","countPlayers":30,"countGames":"7"},{"type":"Casual","countPlayers":"12"},)"
      R"({"type":"Arena","countPlayers":"many","countGames":null}]})";
  ConsoleCapture console;
  ParseManager::ParseResponse(reply, Kind::ONLINE_PLAYERS_COUNT);
  const auto& data = UserPrefs::PlayersOnline.Data;
  ASSERT_EQ(data.size(), 3u);
  EXPECT_EQ(data.at("VIP1").PlayersCount, 30);
  EXPECT_EQ(data.at("VIP1").GamesCount, 7);
  EXPECT_EQ(data.at("Casual").PlayersCount, 12);
  EXPECT_EQ(data.at("Casual").GamesCount, 0) << "countGames missing";
  EXPECT_EQ(data.at("Arena").PlayersCount, 0);
  EXPECT_EQ(UserPrefs::PlayersOnline.onlineCount, 9);
  // Asked for "VIP", the lookup finds the count stored under "VIP1".
  EXPECT_EQ(UserPrefs::PlayersOnline.GetPlayersCountAtRoom("VIP"), 30);
  // The whole reply is echoed to the console behind this prefix.
  EXPECT_TRUE(console.Contains("+++--- " + reply));
  EXPECT_EQ(InAppLog(), "");
}

TEST_F(CatalogueRepliesTest, OnlineCountsThatDoNotReadKeepOrPartlyKeepTheCounts) {
  struct Case {
    const char* reply;
    bool ends;
    std::vector<std::string> rooms;  // after the reply
  };
  // What remains depends on how far the parse came. Without a Data key nothing is touched. A Data
  // that is no list ends the reply before the old counts are cleared. A bad entry ends it after
  // the clearing, so the map is empty or holds the rooms read until then: A and B are in when the
  // second A is refused as a duplicate.
  const std::vector<Case> cases = {
      {"", false, {"Old"}},
      {"Failed", false, {"Old"}},
      {"[]", false, {"Old"}},
      {R"({"Count":3})", false, {"Old"}},
      {R"({"Data":5})", true, {"Old"}},
      {R"({"Data":[{"countPlayers":3}]})", true, {}},
      {R"({"Data":[4]})", true, {}},
      {R"({"Data":[{"type":"A","countPlayers":1},{"type":"B"},{"type":"A","countPlayers":2}]})",
       true,
       {"A", "B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    // A single old room, so the list after the reply shows whether the counts were kept, cleared
    // or partly refilled.
    UserPrefs::PlayersOnline.Data = {{"Old", {5, 1}}};
    ConsoleCapture console;
    if (c.ends) {
      EXPECT_THROW(ParseManager::ParseResponse(c.reply, Kind::ONLINE_PLAYERS_COUNT), std::invalid_argument);
    } else {
      ParseManager::ParseResponse(c.reply, Kind::ONLINE_PLAYERS_COUNT);
    }
    std::vector<std::string> rooms;
    for (const auto& [room, counts] : UserPrefs::PlayersOnline.Data) rooms.push_back(room);
    EXPECT_EQ(rooms, c.rooms);
    // Only the duplicate case leaves these two rooms. The repeated A with 2 players must not
    // replace the 1 already stored.
    if (rooms == std::vector<std::string>{"A", "B"}) {
      EXPECT_EQ(UserPrefs::PlayersOnline.Data.at("A").PlayersCount, 1) << "the first count stays";
    }
  }
}

// --- The players-online reply (read and dropped)

TEST_F(CatalogueRepliesTest, ThePlayersOnlineReplyStoresNothingAndLogsWhatItCannotRead) {
  struct Case {
    const char* reply;
    bool logged;
  };
  // The reward type is read by name or by number and the amount as text or number. Failures that
  // end other replies with an exception, such as a missing key, are only logged here, and so is an
  // empty reply.
  for (const Case& c : {Case{R"({"rewardType":"Coins","amount":"50"})", false},
                        Case{R"({"rewardType":2,"amount":50})", false}, Case{"", true}, Case{"Failed", true},
                        Case{R"({"rewardType":"Gems","amount":1})", true}, Case{R"({"amount":1})", true},
                        Case{R"({"rewardType":"VIP","amount":99999999999})", true}}) {
    SCOPED_TRACE(c.reply);
    UserPrefs::DataToEmail.Replace({});
    EXPECT_NO_THROW(ParseManager::ParseResponse(c.reply, Kind::PLAYERS_ONLINE));
    EXPECT_EQ(InAppLog().find("Exception : ") != std::string::npos, c.logged) << InAppLog();
  }
  // The kind's name suggests the online counts, but neither they nor the catalogue cache may be
  // touched.
  EXPECT_TRUE(UserPrefs::PlayersOnline.Data.empty());
  EXPECT_FALSE(Prefs::HasKey("GameData"));
}

// --- The stored rate-app state

TEST_F(CatalogueRepliesTest, TheStoredRateAppStateIsReadWholeOrNotAtAll) {
  // The conditions mix both stored forms: the number 2 stands for WinThreeGamesSinceInstalled, and
  // DeveloperMode is given by name.
  ParseManager::ParseResponse(
      R"({"FiredConditions":[2,"DeveloperMode"],"LastRatedVersion":"2.3","LastUserId":42,"GamesWonSinceInstall":3})",
      Kind::RATE_APP_INFO);
  EXPECT_EQ(UserPrefs::RateAppInfo.FiredConditions,
            (std::vector<RateAppCondition>{RateAppCondition::WinThreeGamesSinceInstalled,
                                           RateAppCondition::DeveloperMode}));
  EXPECT_EQ(UserPrefs::RateAppInfo.LastRatedVersion, "2.3");
  EXPECT_EQ(UserPrefs::RateAppInfo.LastUserId, 42);
  EXPECT_EQ(UserPrefs::RateAppInfo.GamesWonSinceInstall, 3);

  // No stored state: the record stays as the rate-app flow has it.
  ParseManager::ParseResponse("", Kind::RATE_APP_INFO);
  EXPECT_EQ(UserPrefs::RateAppInfo.LastUserId, 42);

  // Broken JSON, a word for a number and a list instead of an object each throw, and the record
  // read before stays as it was.
  for (const char* stored : {"{broken", R"({"LastUserId":"x"})", "[]"}) {
    SCOPED_TRACE(stored);
    EXPECT_THROW(ParseManager::ParseResponse(stored, Kind::RATE_APP_INFO), RecordReadError);
    EXPECT_EQ(UserPrefs::RateAppInfo.LastUserId, 42);
  }
  // The overflow is logged and not thrown, as with the other replies, and the user id of 42 is not
  // replaced by a cut-off number.
  ParseManager::ParseResponse(R"({"LastUserId":99999999999})", Kind::RATE_APP_INFO);
  EXPECT_EQ(UserPrefs::RateAppInfo.LastUserId, 42);
  EXPECT_NE(InAppLog().find("Exception : "), std::string::npos);
  EXPECT_FALSE(Prefs::HasKey("RateAppInfo")) << "the replay does not store it again";
}

// --- The store-item reader

TEST_F(CatalogueRepliesTest, AStoreItemIsReadKeyByKey) {
  // Called directly and not through ParseResponse, so what the reader throws arrives here
  // unchanged.
  const ClosetItemsBO item = ParseManager::ItemsT(fx::StoreItem());
  EXPECT_EQ(item.PurchaseDate, Utc(2025, 1, 1));
  // One hour after the purchase date, so swapping the two dates would be noticed.
  EXPECT_EQ(item.ServerTime, Utc(2025, 1, 1, 1));
  EXPECT_EQ(item.ArticleTypeId, 3);
  EXPECT_EQ(item.GarageSpace, 1);
  EXPECT_EQ(item.Gender, 2);
  EXPECT_EQ(item.Id, 9001);
  EXPECT_EQ(item.Prestige, 4);
  EXPECT_EQ(item.ProductId, 207);
  EXPECT_EQ(item.ProductQuantity, 5);
  EXPECT_EQ(item.Quantity, 1);
  EXPECT_TRUE(item.Consumable);
  EXPECT_TRUE(item.IsActive);
  EXPECT_FALSE(item.IsWearing);
  EXPECT_EQ(item.Name, "Punch");
  EXPECT_EQ(item.Description, "A punch taunt");
  EXPECT_EQ(item.Name_AR, "لكمة");
  EXPECT_EQ(item.Description_AR, "");
  EXPECT_EQ(item.CrystalPrice, 40);
  EXPECT_EQ(item.shopType.Id, 8);
  EXPECT_EQ(item.shopType.Name, "TAUNT");
  EXPECT_EQ(item.shopType.Description, "");
  ASSERT_TRUE(item.Attributes);
  ASSERT_EQ(item.Attributes->size(), 2u);
  EXPECT_EQ((*item.Attributes)[1].Id, 2);
  EXPECT_EQ((*item.Attributes)[1].Name, "Blue");
  EXPECT_EQ((*item.Attributes)[1].ColorCode, "#0000ff");
  EXPECT_EQ(item.SpecialAttributes.GLBoostVal, 10);
  EXPECT_EQ(item.SpecialAttributes.XPBoostVal, 15);
  EXPECT_EQ(item.SpecialAttributes.fixedBoostVal, 0);
  EXPECT_EQ(item.BoostData.Class, 2);
  // Both multipliers come from nested objects of BoostData; the matching and the other one differ,
  // so a mix-up would show.
  EXPECT_FLOAT_EQ(item.BoostData.MatchingCoins, 1.5f);
  EXPECT_FLOAT_EQ(item.BoostData.OtherCoins, 1.25f);
}

TEST_F(CatalogueRepliesTest, AnItemsTextualPartsReadAsFarAsTheyGo) {
  struct Case {
    const char* what;
    const char* key;
    json value;
    std::function<void(const ClosetItemsBO&)> check;
  };
  // Attributes are groups of the form {id|name|colour}. Empty fields are dropped before counting,
  // so "{||3||Gold|#ffd700|}" is read as 3, Gold and #ffd700. A group with fewer than three fields
  // keeps its place but stays at the defaults, as {2|Blue} does with id 0. Special attributes that
  // are no JSON object leave the boosts at 0, and a null date still gives the item a date.
  const std::vector<Case> cases = {
      {"two groups, the second of two fields", "Attributes", "{1|Red|#ff0000}{2|Blue}",
       [](const ClosetItemsBO& i) {
         ASSERT_TRUE(i.Attributes);
         ASSERT_EQ(i.Attributes->size(), 2u);
         EXPECT_EQ((*i.Attributes)[0].Id, 1);
         EXPECT_EQ((*i.Attributes)[0].Name, "Red");
         EXPECT_EQ((*i.Attributes)[0].ColorCode, "#ff0000");
         EXPECT_EQ((*i.Attributes)[1].Id, 0);
         EXPECT_EQ((*i.Attributes)[1].Name, "");
       }},
      {"empty fields dropped", "Attributes", "{||3||Gold|#ffd700|}",
       [](const ClosetItemsBO& i) {
         ASSERT_TRUE(i.Attributes);
         ASSERT_EQ(i.Attributes->size(), 1u);
         EXPECT_EQ((*i.Attributes)[0].Id, 3);
         EXPECT_EQ((*i.Attributes)[0].ColorCode, "#ffd700");
       }},
      {"no attributes", "Attributes", "", [](const ClosetItemsBO& i) { EXPECT_FALSE(i.Attributes); }},
      {"null attributes", "Attributes", nullptr, [](const ClosetItemsBO& i) { EXPECT_FALSE(i.Attributes); }},
      {"special attributes not an object", "SpecialAttributes", "[10]",
       [](const ClosetItemsBO& i) { EXPECT_EQ(i.SpecialAttributes.GLBoostVal, 0); }},
      {"special attributes not JSON", "SpecialAttributes", "GL+10",
       [](const ClosetItemsBO& i) { EXPECT_EQ(i.SpecialAttributes.XPBoostVal, 0); }},
      {"null boost data", "BoostData", nullptr,
       [](const ClosetItemsBO& i) { EXPECT_EQ(i.BoostData.Class, 0); }},
      {"null server date", "PurchaseDate", nullptr,
       [](const ClosetItemsBO& i) { EXPECT_TRUE(i.PurchaseDate.has_value()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh item for each case, so only the one key under test differs from the good fixture.
    json item = fx::StoreItem();
    item[c.key] = c.value;
    c.check(ParseManager::ItemsT(item));
  }

  struct Broken {
    const char* what;
    std::function<void(json&)> edit;
  };
  // Compare with the cases above: special attributes that are not JSON at all are ignored, but an
  // object that lacks one of its keys ends the item. In the same way, a group with too few fields
  // is tolerated, while a full group with "x" as its id is not.
  const std::vector<Broken> broken = {
      {"a missing key", [](json& i) { i.erase("Quantity"); }},
      {"a missing special attribute", [](json& i) { i["SpecialAttributes"] = R"({"GLBoost":1})"; }},
      {"an attribute id that is no number", [](json& i) { i["Attributes"] = "{x|Red|#f00}"; }},
      {"a number where the shop type belongs", [](json& i) { i["ShopType"] = 4; }},
      {"a multiplier that is no number",
       [](json& i) { i["BoostData"]["Other"]["Coins"]["Multiplier"] = "x"; }},
      {"a server date that is no date", [](json& i) { i["ServerTime"] = "yesterday"; }},
      {"an item that is a list", [](json& i) { i = json::array(); }},
  };
  for (const Broken& b : broken) {
    SCOPED_TRACE(b.what);
    json item = fx::StoreItem();
    b.edit(item);
    EXPECT_THROW(ParseManager::ItemsT(item), std::invalid_argument);
  }
  json huge = fx::StoreItem();
  huge["Id"] = "99999999999";
  // A separate error type: std::overflow_error is not an std::invalid_argument, so a caller that
  // catches the latter alone would let this one through.
  EXPECT_THROW(ParseManager::ItemsT(huge), std::overflow_error);
}

// --- Hiding a notification

TEST_F(CatalogueRepliesTest, AHiddenNotificationIsBlankedAmongTheItemsReceivedOnly) {
  // A reference to the shared record, so the calls below act on the same lists that removeEntity
  // changes.
  GeneralNotificationsBO& notifications = UserPrefs::generalNotifications;
  // Id 7 appears twice, because each match has to be blanked and not just the first one.
  notifications.items = std::vector<Items>(3);
  (*notifications.items)[0].Id = 7;
  (*notifications.items)[1].Id = 8;
  (*notifications.items)[2].Id = 7;
  // Larger than the three items received, so the loop over the items must also stop at the end of
  // the list.
  notifications.Total = 10;
  // The id starts with a rule that allows everything, so the refusals checked below show that
  // removeEntity changes an existing rule.
  notifications.AddToIgnoreList(7, true, true, true);

  ParseManager::removeEntity(7);
  // The item keeps its position and only its id becomes 0; the indexes of the others do not move.
  EXPECT_EQ((*notifications.items)[0].Id, 0);
  EXPECT_EQ((*notifications.items)[1].Id, 8);
  EXPECT_EQ((*notifications.items)[2].Id, 0);
  EXPECT_FALSE(notifications.CanShowPopup(7));
  EXPECT_FALSE(notifications.CanShowInNotificationList(7));
  EXPECT_FALSE(notifications.NotificationIgnoreList().at(7).CanShowTopHoverPopup);

  // Only positions below Total are looked at; without items nothing but the rule changes.
  (*notifications.items)[1].Id = 9;
  // With a Total of 1 only position 0 is examined, so the item with id 9 at position 1 keeps its
  // id.
  notifications.Total = 1;
  ParseManager::removeEntity(9);
  EXPECT_EQ((*notifications.items)[1].Id, 9);
  notifications.items.reset();
  // Id 8 has had no rule so far. The call has to add one even though there is no list to search.
  ParseManager::removeEntity(8);
  EXPECT_FALSE(notifications.CanShowPopup(8));
}

}  // namespace
