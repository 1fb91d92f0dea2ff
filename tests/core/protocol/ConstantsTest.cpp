// The REST endpoint table: wire paths with their methods and reply kinds, the base address from
// the settings, and the placeholders filled as the service reads them.
#include "core/protocol/Constants.h"

#include <gtest/gtest.h>

#include <string>

#include "core/GameManager.h"
#include "platform/settings/Settings.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::HttpMethod;
using platform::Settings;
using testing_support::TestEngine;
using Kind = ParserType;

// The expected values are written out as literals instead of being taken from the constants, so an
// accidental edit of a path, method or reply kind shows up here.
TEST(ConstantsEndpoints, KeepTheWirePathsMethodsAndReplyKinds) {
  struct Case {
    // Only for the failure message, which would otherwise not tell which row broke.
    const char* name;
    Endpoint endpoint;
    const char* path;
    HttpMethod method;
    Kind kind;
  };
  // Placeholders are compared unfilled. In GET_MEMBER_BY_ID_FORCE_UPDATE {6} stands twice, so one
  // argument sets both forceUpdate and includeAchievements; renumbering it would change what
  // callers have to pass.
  const Case cases[] = {
      {"GAME_DATA_URL", Constants::GAME_DATA_URL, "gameTypes/getKolvisaGames?platform=quorin-new",
       HttpMethod::Get, Kind::GAMEDATA_URL},
      {"GET_MEMBER_BY_ID", Constants::GET_MEMBER_BY_ID,
       "members/{0}?IncludeWardrobe={1}&IncludeRank={2}&InfoLevel={3}&fullAchievementsHistory={4}&self={5}",
       HttpMethod::Get, Kind::MEMBER_INFO},
      {"GET_MEMBER_BY_ID_FORCE_UPDATE", Constants::GET_MEMBER_BY_ID_FORCE_UPDATE,
       "members/{0}?IncludeWardrobe={1}&IncludeRank={2}&InfoLevel={3}&fullAchievementsHistory={4}&self={5}"
       "&forceUpdate={6}&includeAchievements={6}",
       HttpMethod::Get, Kind::MEMBER_INFO},
      {"WEAR_ITEM", Constants::WEAR_ITEM, "members/{0}/closet/{1}/wearitem", HttpMethod::Put,
       Kind::GENERAL_NOTIFICATION_RESPONSE},
      {"CHEST_PLACEMENTS", Constants::CHEST_PLACEMENTS, "members/rewardedVideos", HttpMethod::Get,
       Kind::CHEST_PLACEMENTS},
      {"CONSUME_CHEST", Constants::CONSUME_CHEST, "members/{0}/rewardedVideos", HttpMethod::Post,
       Kind::CONSUME_CHEST},
      {"QUORIN_TRANSACTION", Constants::QUORIN_TRANSACTION, "members/{0}/quorinTransactions",
       HttpMethod::Post, Kind::QUORIN_TRANSACTION_VERIFY},
      {"TRANSFER_GL_TO_MEMBER", Constants::TRANSFER_GL_TO_MEMBER,
       "members/{0}/grapeLeavesTransfer?targetMemberId={1}&grapeLeaves={2}&localeId=", HttpMethod::Get,
       Kind::TRANSFER_GL},
      {"CREATE_FRIEND_REQUEST_BY_MEMBER_DISPLAY_NAME",
       Constants::CREATE_FRIEND_REQUEST_BY_MEMBER_DISPLAY_NAME,
       "members/{0}/friendrequestsN/displayname/{1}?autoAccept={2}&base64=true", HttpMethod::Post,
       Kind::ADD_FRIEND_BY_NAME},
      {"DELETE_FRIEND", Constants::DELETE_FRIEND, "members/{0}/friends/{1}", HttpMethod::Delete,
       Kind::SUCCESS},
      {"DELETE_ACC", Constants::DELETE_ACC, "members/{0}/Delete", HttpMethod::Post, Kind::None},
      {"UpdateMemberInfo", Constants::UpdateMemberInfo, "members/{0}/UpdateMemberInfo", HttpMethod::Post,
       Kind::UPGRADE_USER},
      {"SEND_GAME_PUSH", Constants::SEND_GAME_PUSH,
       "pushnotifications/push?fromMemberId={0}&toMemberId={1}&gameId={2}&LocaleId={3}&CustomText={4}",
       HttpMethod::Get, Kind::INVITE_USER_BY_API},
      {"ADD_FB_FRIENDS_FOR_MEMBER", Constants::ADD_FB_FRIENDS_FOR_MEMBER, "members/{0}/friends/facebook",
       HttpMethod::Post, Kind::FB_FRIEND_LIST},
      {"TIME_SYNC", Constants::TIME_SYNC, "sync/time?t1={0}", HttpMethod::Get, Kind::TIME_SYNC},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.endpoint.path, c.path) << c.name;
    EXPECT_EQ(c.endpoint.method, c.method) << c.name;
    EXPECT_EQ(c.endpoint.kind, c.kind) << c.name;
  }
}

// Checks the optional parts of an endpoint: the security header, the missing body and the
// request's own timeout. Each flag also has endpoints that must not carry it, so switching a flag
// on for the whole table would fail.
TEST(ConstantsEndpoints, MarkTheRequestsThatSendNoBodyOrAKeyOrWaitLess) {
  // The loop takes copies of the endpoints; the path in the message names the one that failed.
  for (const Endpoint& e :
       {Constants::CONSUME_CHEST, Constants::BUNDLE_REWARD, Constants::UPDATE_ROTATING_LIVES})
    EXPECT_TRUE(e.securityHeader) << e.path;
  // A Post on a member like CONSUME_CHEST, but without the header, so the flag cannot be derived
  // from the method.
  EXPECT_FALSE(Constants::QUORIN_TRANSACTION.securityHeader);
  for (const Endpoint& e : {Constants::WEAR_ITEM, Constants::UNWEAR_ITEM, Constants::DISCONNECT_FB,
                            Constants::RESPONSE_FRIEND_REQUEST_BY_MEMBER_DISPLAY_NAME})
    EXPECT_TRUE(e.noBody) << e.path;
  EXPECT_FALSE(Constants::GENERAL_NOTIFICATION_RESPONSE.noBody);
  EXPECT_FALSE(Constants::UPLOAD_PHOTO.noBody);
  // Both values are whole numbers that a float holds exactly, so plain equality is enough.
  EXPECT_EQ(Constants::SUBSCRIBER_RETRY.timeoutTimer, 10.0f);
  EXPECT_EQ(Constants::GOOD_GAME.timeoutTimer, 20.0f);
}

// No slash, one slash and two slashes at the end of the setting all give the same address, so an
// endpoint path can be appended directly.
TEST(ConstantsServiceUrl, IsTheSettingWithOneTrailingSlashUntilThePanelSetsOne) {
  // Made before the first override; the settings are changed while this engine is alive.
  TestEngine engine;
  struct Case {
    const char* setting;
    const char* url;
  };
  for (const Case& c : {Case{"https://api.example/v0.1", "https://api.example/v0.1/"},
                        Case{"https://api.example/v0.1/", "https://api.example/v0.1/"},
                        Case{"https://api.example/v0.1//", "https://api.example/v0.1/"}}) {
    // The address has to follow each new override, so a value remembered from the previous row
    // would fail in the next one if the rows expected different addresses.
    Settings::Override("ServiceUrl", c.setting);
    EXPECT_EQ(Constants::SERVICE_URL(), c.url) << c.setting;
  }
  // An address set directly replaces the one from the settings and gets no slash added, so whoever
  // sets it must supply the slash that joins it to the path.
  Constants::SetSERVICE_URL("http://10.0.0.2:8080/v0.1");
  EXPECT_EQ(Constants::SERVICE_URL(), "http://10.0.0.2:8080/v0.1") << "taken as typed";
}

// Arguments fill the placeholders by position: 42 goes to {0}, the two booleans after it to {1}
// and {2}, "Private" to {3}.
TEST(ConstantsServiceUrl, FillsPlaceholdersWithTheInvariantTexts) {
  TestEngine engine;
  Settings::Override("ServiceUrl", "https://api.example/v0.1/");
  // Booleans are written "True" and "False" with a capital, not in the lower case a C++ stream
  // would give.
  EXPECT_EQ(Constants::Address(Constants::GET_MEMBER_BY_ID, 42, true, true, "Private", true, false),
            "https://api.example/v0.1/members/42?IncludeWardrobe=True&IncludeRank=True&InfoLevel=Private"
            "&fullAchievementsHistory=True&self=False");
  // Only one argument is passed, so the lower-case "true" texts here belong to the path itself and
  // are not touched by the formatting.
  EXPECT_EQ(Constants::Address(Constants::GET_MEMBER_TOTAL_PAID, 42),
            "https://api.example/v0.1/members/42?self=true&includeTotalPaid=true");
  // This millisecond count is far above 2147483647, so it must travel as a 64-bit value without
  // being cut.
  EXPECT_EQ(Constants::Address(Constants::TIME_SYNC, std::int64_t{1767268800000}),
            "https://api.example/v0.1/sync/time?t1=1767268800000");
}

TEST(ConstantsFormats, ShareTheLogFormatsOfTheCore) {
  // Compares the addresses of the characters, not their text: both names must refer to the same
  // storage, so the format cannot be changed in one place only. The next check covers the text.
  EXPECT_EQ(Constants::EMAIL_LOG_FORMAT.data(), GameManager::EMAIL_LOG_FORMAT.data());
  EXPECT_EQ(Constants::EMAIL_LOG_FORMAT, "[{0}]: {1}");
  EXPECT_EQ(Constants::CLIENT_PAYMENT_LOG_FORMAT,
            "ClientPayment: time: {0}; source: {1}; call: {2}; memberId: {3}; data: {4}");
  EXPECT_EQ(Constants::DATE_LOG_FORMAT, "MM/dd/yyyy HH:mm:ss.ffff");
  EXPECT_EQ(Constants::CHAT_COOLDOWN_TIME, 10.0f);
  EXPECT_EQ(Constants::MinConsecutiveWins, 1);
}

}  // namespace
