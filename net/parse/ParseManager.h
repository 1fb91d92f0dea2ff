// The response parser of the game's REST service: the one place where a reply text becomes
// session state, picked by the reply kind the request named. Nothing is returned; the caller
// waits for its request and then reads UserPrefs.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/SingletonBase.h"
#include "core/records/JsonFields.h"
#include "platform/engine/Event.h"

class ParseManager : public SingletonBase<ParseManager> {
 public:
  enum class ParserType {
    LANG_TYPE = 0,
    LOGIN_DATA = 1,
    SIGN_UP = 2,
    FORGOT_PASSWORD = 3,
    CHANGE_PASSWORD = 4,
    MEMBER_INFO = 5,
    SEAT_0_INF0 = 6,
    SEAT_1_INFO = 7,
    SEAT_2_INFO = 8,
    SEAT_3_INFO = 9,
    FRIEND_LIST = 10,
    MEMBER_FULL_INFO = 11,
    GAMEDATA_URL = 12,
    TRANSFER_GL = 13,
    UPLOAD_PHOTO = 14,
    ADD_FRIEND_BY_NAME = 15,
    INVITE_USER_BY_API = 16,
    GENERAL_NOTIFICATIONS = 17,
    CATEGORIES = 18,
    CATEGORIES_ITEMS_SHISHA = 19,
    CATEGORIES_ITEMS_CRYSTAL = 20,
    CATEGORIES_ITEMS_TAUNT = 21,
    CATEGORIES_ITEMS_GRAPELEAVE = 22,
    CATEGORIES_ITEMS_VIP = 23,
    CLOSET = 24,
    GENERAL_NOTIFICATION_RESPONSE = 25,
    FRIEND_NOTIFICATION_RESPONSE = 26,
    BUY_LOCAL = 27,
    WEAR_ITEM = 28,
    RECEIPT_VERIFY = 29,
    LIST_ITEM = 30,
    FACEBOOK_VERIFY = 31,
    SUCCESS = 32,
    EMAIL_EXIST = 33,
    FB_FRIEND_LIST = 34,
    DAILY_BONUS = 35,
    VIDEO_BONUS = 36,
    RANDOM_REWARD = 37,
    WALL_OF_FAME = 38,
    ASSOCIATE_FBID_WITH_MEMBER = 39,
    SCORE = 40,
    ROTATING_LIVES = 41,
    UPGRADE_USER = 42,
    SPECTATORINFO = 43,
    QUORINLEVELSINFO = 44,
    DEVICE_VERSION = 45,
    CONSUME_ITEM = 46,
    LEADERBOARD_USER = 47,
    LEADERBOARD = 48,
    LEADERBOARD_COUNTRY = 49,
    LEADERBOARD_FRIENDS = 50,
    LIST_ITEM_CRYSTALS = 51,
    DAILY_DEALS = 52,
    REWARDS = 53,
    REWARD_REQUEST = 54,
    REWARD_APPLY = 55,
    PLAYERS_ONLINE = 56,
    CONSUME_CHEST = 57,
    CHEST_PLACEMENTS = 58,
    RATE_APP_INFO = 59,
    MEMBER_INFO_BY_ID = 60,
    MEMBER_INFO_BY_ID_WITH_HISTORY = 61,
    ONLINE_PLAYERS_COUNT = 62,
    REPORT_USER = 63,
    REWARD_INVITE = 64,
    UPDATE_ROTATING_LIVES = 65,
    UPDATE_LIFE_REWARD = 66,
    SEND_REFERRAL_INFO = 67,
    LEAGUE_BUY_TICKET = 68,
    DAILY_VIDEO_REWARD = 69,
    QUORIN_TRANSACTION_VERIFY = 70,
    SUBSCRIPTION_VALIDITY = 71,
    SUBSCRIPTION_INFO = 72,
    SUBSCRIBER_GAMEOVER_RETRY = 73,
    GOOD_GAME = 74,
    PROMO_DEAL = 75,
    KEY_VALUE_SET = 76,
    KEY_VALUE_GET = 77,
    TIME_SYNC = 78,
    // The account deletion request's kind; ignored.
    None = 79,
  };
  // Which member record a member reply fills: the own member or one seat of the live table.
  enum class MembersType {
    MEMBER_INFO = 0,
    MEMBER_INFO_0 = 1,
    MEMBER_INFO_1 = 2,
    MEMBER_INFO_2 = 3,
    MEMBER_INFO_3 = 4
  };
  enum class LeaderBoardType { COUNTRY = 0, ALL_TIME = 1, FRIENDS = 2 };

  // The server's clock answer, in Unix milliseconds.
  struct TimeSyncBO {
    // The client's send time, echoed.
    std::int64_t t1 = 0;
    // The server's time when it answered.
    std::int64_t t2 = 0;
    JSON_FIELDS(TimeSyncBO, t1, t2)
  };

  // A failure of the engine layer while a reply is applied, such as a scene object or component
  // the handler needs that is not there.
  class EngineFailure : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  // Applies one reply at once, in the caller's frame. A kind the parser ignores, or any value
  // outside the table, reads, stores and logs nothing. A reply a handler cannot read may throw
  // (see RunGuarded); what the handler wrote before stays written.
  static void ParseResponse(const std::string& response, ParserType parseType);
  // Raised with every reply and its kind as it arrives, before the handler runs.
  static inline platform::Event<const std::string&, ParserType> OnResponse;

  // Runs a handler's reading under the filter every guarded handler shares: an engine failure
  // goes to the console, an arithmetic overflow to the in-app log, each as "Exception : " and
  // its text, and ends the handler quietly; any other failure passes to the caller.
  static void RunGuarded(const std::function<void()>& read);

  // A decimal integer as the server and the stored settings write it: optional blanks around an
  // optional sign and digits. Throws std::invalid_argument for any other text and
  // std::overflow_error for a number beyond the type.
  static std::int32_t ParseInt(std::string_view text);
  static std::int64_t ParseInt64(std::string_view text);

 private:
  // The stored language replayed at launch: sets UserPrefs::LangType; 0 switches the texts to
  // English, 1 to Arabic, any other number leaves them as they are.
  static void ParseLanguage(const std::string& response);
  // Unguarded: a reply without both clock fields throws and the drift stays as it was.
  static void OnTimeSync(const std::string& response);
};
