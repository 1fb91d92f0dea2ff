// The main road in the running client against the development back end: a new guest's first start
// through a whole game of one hand to its results and home again, then a second start on the stored
// login; the same road in Arabic on a 4:3 screen; the same road with the game connection dropped in the
// middle of the hand; the table's chat, a taunt and the in-game menu on the way home; the VIP rooms and an
// arena game; a friendly room, hosted and then as the guest of another host; the back key on each screen; and
// a walk through the home screen's modes to a table's results in English, in Arabic and on a tablet. The
// scripts are the ones the README's demonstration plays, without their screenshots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "devserver/Options.h"
#include "tests/app/KolvisaProcess.h"
#include "tests/support/DevServerFixture.h"

#ifndef KOLVISA_ROAD_SCRIPTS
#define KOLVISA_ROAD_SCRIPTS "tests/fixtures"
#endif

namespace {

class MainRoad : public KolvisaDirectoryTest {
 protected:
  // The back end with these options for the client, and a stored login past the first game; null
  // when either fails.
  std::unique_ptr<testing_support::DevServerFixture> StartPastTheFirstGame(const devserver::Options& options);
  // The friendly room's hidden entry on the home screen answers only in developer mode.
  ProcessResult RunInDeveloperMode(const std::string& script);
};

// The script as the demonstration has it, less its screenshots: they show the road to a person
// and cost a test most of its time.
std::string RoadScript(const std::string& name) {
  std::ifstream in(std::string(KOLVISA_ROAD_SCRIPTS) + "/" + name);
  EXPECT_TRUE(in) << name;
  std::string text;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("screenshot ", 0) != 0) text += line + "\n";
  return text;
}

ProcessResult MainRoad::RunInDeveloperMode(const std::string& script) {
  ::setenv("KOLVISA_DEVELOPER_MODE", "1", 1);
  ProcessResult run = RunKolvisa({"--unpaced", "--script", Script(RoadScript(script)), "--data-dir", Data()});
  ::unsetenv("KOLVISA_DEVELOPER_MODE");
  return run;
}

// The deal the scripts were written for.
devserver::Options RoadOptions() {
  devserver::Options options = testing_support::DevServerFixture::TestOptions();
  options.seed = 7;
  // A dropped seat keeps its turns a while, as the run command's back end does.
  options.awayTurnSeconds = 10;
  return options;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A stored login of member 42 past the first game, as main-road.script leaves one.
void StoreLoginPastTheFirstGame(const std::string& data) {
  for (const std::vector<std::string>& pref : {std::vector<std::string>{"LogInApproved", "int", "1"},
                                               {"MemberId", "int", "42"},
                                               {"TUTORIAL_STEP_GameSelection", "int", "1"},
                                               {"TUTORIAL_STEP_RoomSelection", "int", "1"},
                                               {"TUTORIAL_STEP_GameRoomBet", "int", "1"},
                                               {"TUTORIAL_STEP_GameRoomSwipe", "int", "1"}}) {
    std::vector<std::string> args{"--data-dir", data, "prefs", "set"};
    args.insert(args.end(), pref.begin(), pref.end());
    ASSERT_EQ(RunKolvisa(args).exitCode, 0) << pref[0];
  }
}

std::unique_ptr<testing_support::DevServerFixture> MainRoad::StartPastTheFirstGame(
    const devserver::Options& options) {
  auto back = std::make_unique<testing_support::DevServerFixture>(options);
  if (!back->started()) return nullptr;
  back->ExportForClient();
  StoreLoginPastTheFirstGame(Data());
  if (::testing::Test::HasFatalFailure()) return nullptr;
  return back;
}

void ExpectNothingRefused(devserver::DevServer& server) {
  for (const std::string& line : server.log().Lines()) {
    EXPECT_EQ(line.find("refused"), std::string::npos) << line;
    EXPECT_EQ(line.find("unanswered"), std::string::npos) << line;
  }
}

TEST_F(MainRoad, ANewGuestPlaysAWholeGameToItsResultsAndComesBackSignedIn) {
  testing_support::DevServerFixture back(RoadOptions());
  ASSERT_TRUE(back.started());
  back.ExportForClient();
  // The script says which step broke and what was on the screen then.
  auto first =
      RunKolvisa({"--unpaced", "--script", Script(RoadScript("main-road.script")), "--data-dir", Data()});
  ASSERT_EQ(first.exitCode, 0) << first.output;
  // The first game's join asks for fast matching, as the tutorial does.
  EXPECT_NE(first.output.find("[SEND] -10,800,100001,1,2,0,***,1,1,4,1*"), std::string::npos) << first.output;
  EXPECT_NE(first.output.find("Tutorial:GameSelection"), std::string::npos);
  // The player's own bid, trump and twelve cards; the thirteenth went by itself.
  EXPECT_EQ(Count(first.output, "[SEND] 1001,43,3,8,"), 1U);
  EXPECT_EQ(Count(first.output, "[SEND] 1001,42,3,S,"), 1U);
  EXPECT_EQ(Count(first.output, "[SEND] 1001,41,3,"), 13U);
  EXPECT_EQ(Count(first.output, "play-hand: ") + Count(first.output, "play-card: "), 12U);
  EXPECT_EQ(Count(first.output, "[SEND] 1001,46,"), 0U) << "no turn of the player's ran out";
  EXPECT_NE(first.output.find("[RECEIVE] 1001,120,"), std::string::npos);

  auto second = RunKolvisa(
      {"--unpaced", "--script", Script(RoadScript("main-road-return.script")), "--data-dir", Data()});
  ASSERT_EQ(second.exitCode, 0) << second.output;
  EXPECT_EQ(second.output.find("createnewguest"), std::string::npos) << "the stored login signs in";
  ExpectNothingRefused(back.server());
}

TEST_F(MainRoad, InArabicOnATabletScreenANewGuestPlaysTheSameGameToItsResultsAndHome) {
  testing_support::DevServerFixture back(RoadOptions());
  ASSERT_TRUE(back.started());
  back.ExportForClient();
  ::setenv("KOLVISA_SCREEN_SIZE", "1440x1080", 1);
  auto run = RunKolvisa(
      {"--unpaced", "--script", Script(RoadScript("main-road-arabic-4x3.script")), "--data-dir", Data()});
  ::unsetenv("KOLVISA_SCREEN_SIZE");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("is not WIDTHxHEIGHT"), std::string::npos);
  EXPECT_NE(run.output.find("GUI:LoginScreen:LanguageBtn:AR"), std::string::npos);
  EXPECT_EQ(Count(run.output, "[SEND] 1001,41,3,"), 13U) << "the whole hand";
  EXPECT_NE(run.output.find("[RECEIVE] 1001,120,"), std::string::npos);
  EXPECT_EQ(Prefs({"get", "LangType"}).output, "1\n") << "Arabic is stored";
  ExpectNothingRefused(back.server());
}

TEST_F(MainRoad, ADropInTheMiddleOfTheHandEndsInTheRejoinAndTheSameHandGoesOn) {
  devserver::Options options = RoadOptions();
  options.dropAfterTricks = 4;
  testing_support::DevServerFixture back(options);
  ASSERT_TRUE(back.started());
  back.ExportForClient();
  auto run = RunKolvisa(
      {"--unpaced", "--script", Script(RoadScript("main-road-drop.script")), "--data-dir", Data()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(back.server().log().Contains("dropped as the server was told to, mid-hand"));
  EXPECT_TRUE(back.server().log().Contains("is still cut off after its drop"));
  // The reconnect button's attempt: the welcome, the rejoin offer of the same game, accepted at the
  // table at once with the seat.
  EXPECT_NE(run.output.find("[RECEIVE] -10,902,100001,1001,3,"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("[SEND] -10,903,1001,100001,3,1*"), std::string::npos);
  EXPECT_NE(run.output.find("[RECEIVE] 1001,120,"), std::string::npos) << "the hand went on to its end";
  EXPECT_EQ(Count(run.output, "[RECEIVE] -10,900,"), 2U) << "welcomed at start and after the drop";
}

TEST_F(MainRoad, AtTheTableTheGuestTalksBuysAndThrowsATauntThenLeavesMutedFromTheMenu) {
  testing_support::DevServerFixture back(RoadOptions());
  ASSERT_TRUE(back.started());
  back.ExportForClient();
  auto run =
      RunKolvisa({"--unpaced", "--script", Script(RoadScript("table-chat.script")), "--data-dir", Data()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // The guest sits on seat 3; the line came back from the server as the own bubble.
  EXPECT_EQ(Count(run.output, "[SEND] 1001,69,guest100001,TXT_CANNEDCHAT_1,3*"), 1U) << run.output;
  EXPECT_TRUE(back.server().log().Contains("chat from seat 3 relayed to the table"));
  EXPECT_TRUE(back.server().log().Contains("bought product 207 (Punch) for 20 crystals"));
  // The partner, local seat 2, is seat 1.
  EXPECT_TRUE(back.server().log().Contains("taunt 207 (Punch) from seat 3 at seat 1 relayed to the table"));
  EXPECT_TRUE(back.server().log().Contains("used one item of closet entry 1"));
  EXPECT_EQ(Count(run.output, "[SEND] 1001,71,1001,100001*"), 1U);
  EXPECT_TRUE(back.server().log().Contains("the player left: computer player"));
  ExpectNothingRefused(back.server());

  // The next start reads the switch the menu saved.
  auto sound = RunKolvisa({"--data-dir", Data(), "prefs", "get", "Sound"});
  EXPECT_EQ(sound.output, "0\n");
}

TEST_F(MainRoad, ANewGuestIsGuidedFromTheHomeScreenToHisFirstCardAndOnlyOnce) {
  testing_support::DevServerFixture back(RoadOptions());
  ASSERT_TRUE(back.started());
  back.ExportForClient();
  auto run =
      RunKolvisa({"--unpaced", "--script", Script(RoadScript("tutorial.script")), "--data-dir", Data()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("[SEND] -10,800,100001,1,2,0,***,1,1,4,1*"), std::string::npos)
      << "fast matching";
  std::size_t at = 0;
  for (const char* step : {"Tutorial:GameSelection", "Tutorial:RoomSelection", "Tutorial:GameRoom:Bet",
                           "Tutorial:GameRoom:Swipe", "Tutorial:Finished"}) {
    const std::size_t found = run.output.find(step, at);
    ASSERT_NE(found, std::string::npos) << step;
    at = found;
  }
  EXPECT_EQ(run.output.find("[Tutorial] item not found"), std::string::npos);
  auto prefs = RunKolvisa({"--data-dir", Data(), "prefs", "list"});
  for (const char* flag : {"TUTORIAL_STEP_GameSelection", "TUTORIAL_STEP_RoomSelection",
                           "TUTORIAL_STEP_GameRoomBet", "TUTORIAL_STEP_GameRoomSwipe"}) {
    const std::size_t line = prefs.output.find(flag);
    ASSERT_NE(line, std::string::npos) << flag << "\n" << prefs.output;
    const std::string text = prefs.output.substr(line, prefs.output.find('\n', line) - line);
    EXPECT_TRUE(text.ends_with(" 1")) << text;
  }

  auto second = RunKolvisa(
      {"--unpaced", "--script", Script(RoadScript("main-road-return.script")), "--data-dir", Data()});
  ASSERT_EQ(second.exitCode, 0) << second.output;
  EXPECT_EQ(second.output.find("Tutorial:GameSelection"), std::string::npos) << "no second tutorial";
  ExpectNothingRefused(back.server());
}

TEST_F(MainRoad, AVipMemberMeetsTheRoomsLevelThenPlaysAnArenaTierAndBuysASecondLife) {
  devserver::Options options = RoadOptions();
  options.vip = true;
  const auto back = StartPastTheFirstGame(options);
  ASSERT_NE(back, nullptr);
  auto run =
      RunKolvisa({"--unpaced", "--script", Script(RoadScript("vip-arena.script")), "--data-dir", Data()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(Count(run.output, "[SEND] -10,805,"), 0U) << "the level keeps the VIP rooms closed";
  // The silver tier: its fee in coins, its coin prize, no reward, the event's length.
  EXPECT_EQ(Count(run.output, "[SEND] -10,801,42,301,12,1000,0,2000,0,0,0,0,31*"), 1U) << run.output;
  EXPECT_TRUE(back->server().log().Contains("member 42 got a life in event 301"));
  ExpectNothingRefused(back->server());
}

TEST_F(MainRoad, AHostPlaysAFriendlyRoomThenAsAGuestTakesTheHostsNextInvitationOntoANewTable) {
  devserver::Options options = RoadOptions();
  options.friendHosts = true;
  const auto back = StartPastTheFirstGame(options);
  ASSERT_NE(back, nullptr);
  auto run = RunInDeveloperMode("friendly-room.script");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(Count(run.output, "[SEND] -10,806,42,1,31,1,***,1,0,25*"), 2U)
      << "the room, and the new one after the game";
  // The comma would have been a field of its own.
  EXPECT_EQ(Count(run.output, "[SEND] 1001,69,guest42,Hello  friends: ready?*"), 1U) << run.output;
  // The friends-status service shows Layla online, so she is invited over the game socket and
  // takes seat 1; computer players fill the other two.
  EXPECT_NE(run.output.find("[SEND] -10,504,7005,"), std::string::npos) << run.output;
  EXPECT_EQ(Count(run.output, "[SEND] 1001,63,2*,1001,63,3*"), 1U);
  EXPECT_NE(run.output.find(",120,"), std::string::npos) << "the game went to its end";
  // Layla's room: the invitation taken on the home screen, then her next one taken at once.
  EXPECT_EQ(Count(run.output, "[SEND] -10,803,42,1003,***,1,-1*"), 2U) << run.output;
  ExpectNothingRefused(back->server());
}

TEST_F(MainRoad, TheBackKeyLeavesEachModesScreenForHomeWhereItAsksToLeaveAndClosesAnOpenQuestion) {
  devserver::Options options = RoadOptions();
  options.vip = true;
  const auto back = StartPastTheFirstGame(options);
  ASSERT_NE(back, nullptr);
  auto run = RunInDeveloperMode("back-key.script");
  // Each step of the script says what it found instead; a client quit by the key ends it early.
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("GUI:CasualPrepareScreen:exitBackBtn"), std::string::npos);
  EXPECT_NE(run.output.find("GUI:LevelSelector:Close"), std::string::npos);
  EXPECT_NE(run.output.find("GUI:PremiumPreparescreen:Close"), std::string::npos);
  EXPECT_NE(run.output.find("GUI:RotatingPrepareScreen:exitBackBtn"), std::string::npos);
  EXPECT_EQ(Count(run.output, "GUI:CustomRoom:ExitBackBtn"), 2U) << run.output;
  ExpectNothingRefused(back->server());
}

TEST_F(MainRoad, UnderMaintenanceTheDialogComesWithoutACloseAndRetryOpensItAgain) {
  devserver::Options options = RoadOptions();
  options.remoteConfigFile = std::string(KOLVISA_ROAD_SCRIPTS) + "/maintenance.json";
  const auto back = StartPastTheFirstGame(options);
  ASSERT_NE(back, nullptr);
  auto run =
      RunKolvisa({"--unpaced", "--script", Script(RoadScript("maintenance.script")), "--data-dir", Data()});
  // Each step of the script says what it found instead.
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(back->server().log().Contains("GET /remote-config 200"));
}

// The walk through the screens a player meets, the same script in each language and shape.
struct WalkCase {
  const char* name;
  const char* language;  // the stored LangType
  const char* screen;    // KOLVISA_SCREEN_SIZE, empty for the default
};

class MainRoadWalk : public MainRoad, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(MainRoadWalk, TheHomeScreenItsModesAndATableToItsResults) {
  devserver::Options options = RoadOptions();
  options.vip = true;
  const auto back = StartPastTheFirstGame(options);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(Prefs({"set", "LangType", "int", GetParam().language}).exitCode, 0);
  if (*GetParam().screen) ::setenv("KOLVISA_SCREEN_SIZE", GetParam().screen, 1);
  auto run = RunInDeveloperMode("walk.script");
  ::unsetenv("KOLVISA_SCREEN_SIZE");
  // Each step of the script says what it found instead.
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(std::string("APP:Started:") + (GetParam().language[0] == '1' ? "AR" : "EN")),
            std::string::npos);
  EXPECT_NE(run.output.find("GUI:RotatingPrepareScreen:exitBackBtn"), std::string::npos);
  ExpectNothingRefused(back->server());
}

INSTANTIATE_TEST_SUITE_P(Walks, MainRoadWalk,
                         ::testing::Values(WalkCase{"English", "0", ""}, WalkCase{"Arabic", "1", ""},
                                           WalkCase{"EnglishOnATablet", "0", "1440x1080"}),
                         [](const ::testing::TestParamInfo<WalkCase>& walk) {
                           return std::string(walk.param.name);
                         });

}  // namespace
