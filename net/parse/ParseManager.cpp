/*
 * Routes a server reply to the handler for its ParserType and provides the helpers for reading
 * numbers, containing failures and starting routines. ParseResponse raises OnResponse with the raw
 * text, then its switch calls the handler; for some types a SocialLink event follows, after the
 * new state has been stored. Handlers that may log and drop a broken reply read it inside
 * RunGuarded, while ParseLanguage and SubscriberGameOverRetry let the failure reach the caller.
 * Routines go through StartOnParser, which needs a live parser instance. ParseInt and ParseInt64
 * share one strict reader and differ in their range.
 */
#include "net/parse/ParseManager.h"

#include <limits>
#include <optional>
#include <stdexcept>

#include "core/GameManager.h"
#include "core/IntegerText.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/links/SocialLink.h"
#include "core/records/RecordJson.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/StaticResetHere.h"
#include "platform/storage/Prefs.h"
#include "platform/text/Localization.h"

// The resets of the statics the header marks.
FRESH_PER_TEST_HERE(ParseManager, OnResponse);
FRESH_PER_TEST_HERE(ParseManager, OnMemberUpdated);
FRESH_PER_TEST_HERE(ParseManager, _canClick);
FRESH_PER_TEST_HERE(ParseManager, lastFriendsState);
FRESH_PER_TEST_HERE(ParseManager, PROMO_DATA);
FRESH_PER_TEST_HERE(ParseManager, PROMO_DEALS);
FRESH_PER_TEST_HERE(ParseManager, PROMO_INDEX);
FRESH_PER_TEST_HERE(ParseManager, promoButtonBound);

namespace {

// Space and the five codes from tab to carriage return (9 to 13). Unlike std::isspace this ignores
// the locale and is well defined for negative char values, which occur in UTF-8 text.
bool IsBlank(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Trims blanks, accepts one sign and checks the range last. With 32-bit limits, " +42 " gives 42,
// "12a" throws invalid_argument and "3000000000" throws overflow_error. The two exception types
// matter: RunGuarded handles the overflow, whereas invalid_argument passes through it to the
// caller.
std::int64_t ParseInteger(std::string_view text, std::int64_t min, std::int64_t max) {
  // A second view is narrowed step by step while `text` stays whole, so the error messages quote
  // the input as it arrived.
  std::string_view digits = text;
  while (!digits.empty() && IsBlank(digits.front())) digits.remove_prefix(1);
  while (!digits.empty() && IsBlank(digits.back())) digits.remove_suffix(1);
  const auto notANumber = [&] {
    return std::invalid_argument("not an integer: \"" + std::string(text) + "\"");
  };
  // A '+' may stand where a '-' may; the rest is the strict reading.
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
    // With the plus sign gone, the strict reader would take the rest of "+-5" for a valid -5, so a
    // second sign is refused here.
    if (!digits.empty() && digits.front() == '-') throw notANumber();
  }
  const std::optional<std::int64_t> value = IntegerText::Parse<std::int64_t>(digits);
  // Parse gives no value both for malformed text and for a number beyond 64 bits; IsWellFormed
  // tells them apart. Past this line a missing value can only mean a number that is too large or
  // too small.
  if (!value && !IntegerText::IsWellFormed(digits)) throw notANumber();
  if (!value || *value < min || *value > max) {
    throw std::overflow_error("Value was either too large or too small: \"" + std::string(text) + "\"");
  }
  return *value;
}

}  // namespace

void ParseManager::ParseResponse(const std::string& response, ParserType parseType) {
  // Raised before any handler runs, so listeners see the raw reply, an empty one included, while
  // the stored state is still the old one.
  OnResponse.Raise(response, parseType);
  // Tested only by the types for which an empty reply must leave everything untouched. The other
  // handlers receive the empty text and decide for themselves.
  const bool hasReply = !response.empty();
  using K = ParserType;
  switch (parseType) {
    case K::LANG_TYPE:
      ParseLanguage(response);
      break;
    case K::LOGIN_DATA:
      LoginDataResponse(response);
      break;
    case K::SIGN_UP:
      SignUpDataResponse(response);
      break;
    case K::FORGOT_PASSWORD:
      ForgotPasswordResponse(response);
      break;
    case K::CHANGE_PASSWORD:
      ChangePasswordResponse(response);
      break;
    case K::MEMBER_INFO:
      if (!hasReply) break;
      // Has to come before the event, which passes on UserPrefs::MemberInfo as this call leaves
      // it.
      MemberInfoResponse(response, MembersType::MEMBER_INFO);
      Link<SocialLink>::Call("MemberInfoUpdated", "the member update event",
                             [](SocialLink& social) { social.MemberInfoUpdated(UserPrefs::MemberInfo); });
      break;
    case K::SEAT_0_INF0:
      MemberInfoResponse(response, MembersType::MEMBER_INFO_0);
      break;
    case K::SEAT_1_INFO:
      MemberInfoResponse(response, MembersType::MEMBER_INFO_1);
      break;
    case K::SEAT_2_INFO:
      MemberInfoResponse(response, MembersType::MEMBER_INFO_2);
      break;
    case K::SEAT_3_INFO:
      MemberInfoResponse(response, MembersType::MEMBER_INFO_3);
      break;
    case K::FRIEND_LIST:
      if (!hasReply) break;
      FriendResponse(response);
      // The merge is a routine and can outlast this call, so the friends list may not be merged
      // yet when ParseResponse returns.
      StartOnParser(FriendResponsePostUpdate(), "the friends merge");
      break;
    case K::MEMBER_FULL_INFO: {
      if (!hasReply) break;
      std::optional<MemberBO> member = ParseMemberJsonData(response);
      if (!member) break;
      // Set before either listener is told, since both are handed this same record. When no member
      // could be read, neither of them is called.
      member->fullListLoaded = true;
      OnMemberUpdated.Raise(*member);
      Link<SocialLink>::Call("MemberInfoUpdated", "the member update event",
                             [&](SocialLink& social) { social.MemberInfoUpdated(*member); });
      break;
    }
    case K::GAMEDATA_URL:
      if (hasReply) GameDataURL(response);
      break;
    case K::TRANSFER_GL:
      TransferGL(response);
      break;
    case K::UPLOAD_PHOTO:
      PhotoUploadResponse(response);
      break;
    case K::ADD_FRIEND_BY_NAME:
      AddFriendByName(response);
      break;
    case K::INVITE_USER_BY_API:
      InviteUserByAPI(response);
      break;
    case K::GENERAL_NOTIFICATIONS:
      if (!hasReply) break;
      GeneralNotifications(response);
      // Raised whenever the reply was not empty, even if GeneralNotifications ignored or could not
      // read the list; listeners then get the list as it stood before.
      Link<SocialLink>::Call(
          "NotificationListUpdated", "the notification list event",
          [](SocialLink& social) { social.NotificationListUpdated(UserPrefs::generalNotifications); });
      break;
    case K::CATEGORIES:
      // An empty reply does not overwrite the saved categories, yet Categories still runs with it.
      if (hasReply) UserPrefs::SaveCategoriesInfo(response);
      Categories(response);
      break;
    case K::CATEGORIES_ITEMS_SHISHA:
      CategoriesItems(response, "SHISHA");
      break;
    case K::CATEGORIES_ITEMS_CRYSTAL:
      CategoriesItems(response, "CRYSTAL");
      break;
    case K::CATEGORIES_ITEMS_TAUNT:
      CategoriesItems(response, "TAUNT");
      break;
    case K::CATEGORIES_ITEMS_GRAPELEAVE:
      CategoriesItems(response, "GRAPELEAVE");
      break;
    case K::CATEGORIES_ITEMS_VIP:
      CategoriesItems(response, "VIP");
      break;
    case K::CLOSET:
      if (!hasReply) break;
      UserPrefs::SaveClosetInfo(response);
      Closet(response);
      break;
    case K::GENERAL_NOTIFICATION_RESPONSE:
      GeneralNotificationResponse(response);
      break;
    case K::FRIEND_NOTIFICATION_RESPONSE:
      FriendNotificationResponse(response);
      break;
    case K::BUY_LOCAL:
      buyLocal(response);
      break;
    case K::WEAR_ITEM:
      WearItem(response);
      break;
    case K::LIST_ITEM:
      if (hasReply) UserPrefs::SaveCoinMemInfo(response);
      ListItem(response);
      break;
    case K::FACEBOOK_VERIFY:
      FacebookVerify(response);
      break;
    case K::SUCCESS:
      Success(response);
      break;
    case K::EMAIL_EXIST:
      EmailExist(response);
      break;
    case K::FB_FRIEND_LIST:
      FacebookFriendList(response);
      break;
    case K::DAILY_BONUS:
    case K::VIDEO_BONUS:
      // Both bonus types share one handler, so the type is passed along to tell them apart.
      DailyBonus(response, parseType);
      break;
    case K::RANDOM_REWARD:
      RandomReward(response);
      break;
    case K::WALL_OF_FAME:
      WallOfFame(response);
      break;
    case K::ASSOCIATE_FBID_WITH_MEMBER:
      AssociateFBid(response);
      break;
    case K::ROTATING_LIVES:
      RotatingLives(response);
      break;
    case K::UPGRADE_USER:
      UpgradeUser(response);
      break;
    case K::QUORINLEVELSINFO:
      LevelsInfo(response);
      break;
    case K::DEVICE_VERSION:
      VersionsInfo(response);
      break;
    case K::LEADERBOARD_USER:
      LeaderBoardDataParserUser(response);
      break;
    case K::LEADERBOARD:
      LeaderBoard(response, LeaderBoardType::ALL_TIME);
      break;
    case K::LEADERBOARD_COUNTRY:
      LeaderBoard(response, LeaderBoardType::COUNTRY);
      break;
    case K::LEADERBOARD_FRIENDS:
      LeaderBoard(response, LeaderBoardType::FRIENDS);
      break;
    case K::LIST_ITEM_CRYSTALS:
      ListItemCrystals(response);
      break;
    case K::DAILY_DEALS:
      DailyDeals(response);
      break;
    case K::REWARDS:
      Rewards(response);
      break;
    case K::REWARD_APPLY:
      RewardApplyResponse(response);
      break;
    case K::PLAYERS_ONLINE:
      PlayersOnline(response);
      break;
    case K::CONSUME_CHEST:
      ConsumeChest(response);
      break;
    case K::CHEST_PLACEMENTS:
      ChestPlacements(response);
      break;
    case K::RATE_APP_INFO:
      ParseRateAppInfo(response);
      break;
    case K::MEMBER_INFO_BY_ID:
    case K::MEMBER_INFO_BY_ID_WITH_HISTORY: {
      // Starts out absent and stays so if no record could be read. The event is raised in that
      // case too, so a listener must handle a missing member.
      std::optional<MemberBO> member;
      ParseGetMemberInfoById(response, member, parseType == K::MEMBER_INFO_BY_ID_WITH_HISTORY);
      Link<SocialLink>::Call("MemberInfoByIdReceived", "the profile record event",
                             [&](SocialLink& social) { social.MemberInfoByIdReceived(member); });
      break;
    }
    case K::ONLINE_PLAYERS_COUNT:
      OnlinePlayerCountParse(response);
      break;
    case K::REWARD_INVITE:
      GameManager::addDataToString("[REWARD_INVITE] response: " + response, false);
      break;
    case K::UPDATE_ROTATING_LIVES:
      StartOnParser(UpdateUser(response), "the member refresh after a life");
      break;
    case K::UPDATE_LIFE_REWARD:
      UpdateLifeReward(response);
      break;
    case K::SEND_REFERRAL_INFO:
      GameManager::addDataToString("[FACEBOOK] SEND_REFERRAL_INFO response " + response, false);
      // The stored link is deleted whatever the reply says, an empty or failed one included.
      platform::Prefs::DeleteKey("fb_deferredapplink");
      break;
    case K::LEAGUE_BUY_TICKET:
      GameManager::addDataToString("[LEAGUE_BUY_TICKET] response: " + response, false);
      break;
    case K::DAILY_VIDEO_REWARD:
      if (hasReply) DailyVideoReward(response);
      break;
    case K::QUORIN_TRANSACTION_VERIFY:
      QuorinTransactionVerify(response);
      break;
    case K::SUBSCRIPTION_VALIDITY:
      UpdateSubscriptionValidity(response);
      break;
    case K::SUBSCRIPTION_INFO:
      UpdateSubscriptionInfo(response);
      break;
    case K::SUBSCRIBER_GAMEOVER_RETRY:
      SubscriberGameOverRetry(response);
      break;
    case K::PROMO_DEAL:
      OnPromoDeal(response);
      break;
    case K::KEY_VALUE_GET:
      OnKeyValueGet(response);
      break;
    case K::TIME_SYNC:
      OnTimeSync(response);
      break;
    // Replies of these types need nothing beyond OnResponse. They are listed instead of covered by
    // a default label, so a compiler that warns about unhandled enumerators can point out a newly
    // added type.
    case K::RECEIPT_VERIFY:
    case K::SCORE:
    case K::SPECTATORINFO:
    case K::CONSUME_ITEM:
    case K::REWARD_REQUEST:
    case K::REPORT_USER:
    case K::GOOD_GAME:
    case K::KEY_VALUE_SET:
    case K::None:
      break;
  }
}

void ParseManager::SubscriberGameOverRetry(const std::string& response) {
  constexpr std::string_view kPrefix = "[SUBSCRIBER_GAMEOVER_RETRY] response: ";
  // Set first so that it holds on every way out, even when reading the reply throws further down.
  UserPrefs::LastRetryResponsed = true;
  // The REST client hands a failed post over as "Failed" and a missing connection as its XML
  // error document; an error reply's body is never a grant.
  UserPrefs::LastRetryFailed = response == "Failed" || response.rfind("<?xml", 0) == 0;
  if (response.empty() || UserPrefs::LastRetryFailed) {
    // Clears the answer of an earlier retry, which could otherwise be taken for a grant of this
    // one. An empty reply also ends up here, but with LastRetryFailed still false.
    UserPrefs::LastRetryResponse.reset();
    GameManager::addDataToString(std::string(kPrefix) + "FAIL", true);
    return;
  }
  // Unguarded: a reply the reader refuses ends the request and keeps the previous answer.
  UserPrefs::LastRetryResponse = RecordJson::Read<DefaultResponseBO<RetryResponseBO>>(response).Data;
  GameManager::addDataToString(std::string(kPrefix) + response, true);
}

platform::RoutineHandle ParseManager::StartOnParser(platform::Routine routine, std::string_view what) {
  ParseManager* parser = Instance();
  if (!parser) {
    platform::Console::Warning("[ParseManager] no parser to run " + std::string(what) + " on");
    // An empty handle tells the caller that nothing was started; the routine is then destroyed
    // without having been run by the parser.
    return {};
  }
  return parser->StartRoutine(std::move(routine));
}

// Answers false when one of three failure kinds was caught and logged; other exceptions go on to
// the caller. Nothing is rolled back: whatever `read` stored before it failed stays stored. An
// overflow goes to the game's own log, the other two to the console as errors.
bool ParseManager::RunGuarded(const std::function<void()>& read) {
  try {
    read();
    return true;
  } catch (const EngineFailure& e) {
    platform::Console::Error(std::string("Exception : ") + e.what());
  } catch (const platform::LayoutError& e) {
    platform::Console::Error(std::string("Exception : ") + e.what());
  } catch (const std::overflow_error& e) {
    GameManager::addDataToString(std::string("Exception : ") + e.what(), false);
  }
  return false;
}

std::int32_t ParseManager::ParseInt(std::string_view text) {
  // The narrowing cast cannot lose digits, because the limits passed in have already turned away
  // values outside 32 bits: "2147483647" is returned, "2147483648" throws.
  return static_cast<std::int32_t>(
      ParseInteger(text, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int64_t ParseManager::ParseInt64(std::string_view text) {
  // The limits span the whole type, so a value that was read always passes them; only text beyond
  // 64 bits overflows.
  return ParseInteger(text, std::numeric_limits<std::int64_t>::min(),
                      std::numeric_limits<std::int64_t>::max());
}

void ParseManager::ParseLanguage(const std::string& response) {
  // Unguarded: a stored value that is not a number ends the launch replay step, as any
  // unreadable reply does.
  const int language = ParseInt(response);
  // The number is stored without a check against the enumerators. One that is neither EN nor AR is
  // kept in LangType but leaves the language of the texts as it was.
  UserPrefs::LangType = static_cast<UserPrefs::LangTypeEnum>(language);
  if (UserPrefs::LangType == UserPrefs::LangTypeEnum::EN) {
    platform::Localization::SetLanguage("English");
  } else if (UserPrefs::LangType == UserPrefs::LangTypeEnum::AR) {
    platform::Localization::SetLanguage("Arabic");
  }
}

REGISTER_COMPONENT(ParseManager);
