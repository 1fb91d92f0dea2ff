// Feeds arbitrary reply texts to the REST reply parser. The first byte picks the kind (its low
// seven bits) and whether a live table with four seated members is there (its top bit); the rest
// is the reply. A handler may throw for a reply it cannot read, which ends the request routine by
// design, so exceptions are caught here; only crashes and sanitizer reports are findings.
//
// Every input starts from clean statics, a fresh engine on a manual clock and an empty data
// directory, so inputs do not depend on each other and memory does not grow. The device is
// offline and the service address is a closed loopback port: requests that handlers start never
// leave the machine.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>

#include "core/UserPrefs.h"
#include "net/parse/ParseManager.h"
#include "platform/engine/Console.h"
#include "tests/fuzz/FuzzSession.h"

namespace {

using Kind = ParseManager::ParserType;

// The kinds whose handlers read their reply. The seed corpus names a kind by its place in this
// list: add new kinds at the end.
constexpr std::array kKinds{
    Kind::LANG_TYPE,
    Kind::MEMBER_INFO,
    Kind::SEAT_0_INF0,
    Kind::SEAT_1_INFO,
    Kind::SEAT_2_INFO,
    Kind::SEAT_3_INFO,
    Kind::MEMBER_FULL_INFO,
    Kind::GAMEDATA_URL,
    Kind::CATEGORIES,
    Kind::CLOSET,
    Kind::LIST_ITEM,
    Kind::QUORINLEVELSINFO,
    Kind::DEVICE_VERSION,
    Kind::PLAYERS_ONLINE,
    Kind::RATE_APP_INFO,
    Kind::MEMBER_INFO_BY_ID,
    Kind::MEMBER_INFO_BY_ID_WITH_HISTORY,
    Kind::ONLINE_PLAYERS_COUNT,
    Kind::REWARD_INVITE,
    Kind::UPDATE_ROTATING_LIVES,
    Kind::SEND_REFERRAL_INFO,
    Kind::LEAGUE_BUY_TICKET,
    Kind::SUBSCRIBER_GAMEOVER_RETRY,
    Kind::KEY_VALUE_GET,
    Kind::TIME_SYNC,
    Kind::CATEGORIES_ITEMS_SHISHA,
    Kind::CATEGORIES_ITEMS_CRYSTAL,
    Kind::CATEGORIES_ITEMS_TAUNT,
    Kind::CATEGORIES_ITEMS_GRAPELEAVE,
    Kind::CATEGORIES_ITEMS_VIP,
    Kind::BUY_LOCAL,
    Kind::WEAR_ITEM,
    Kind::LIST_ITEM_CRYSTALS,
    Kind::QUORIN_TRANSACTION_VERIFY,
    Kind::SUBSCRIPTION_VALIDITY,
    Kind::SUBSCRIPTION_INFO,
    Kind::DAILY_BONUS,
    Kind::VIDEO_BONUS,
    Kind::RANDOM_REWARD,
    Kind::ROTATING_LIVES,
    Kind::DAILY_DEALS,
    Kind::REWARDS,
    Kind::REWARD_APPLY,
    Kind::CONSUME_CHEST,
    Kind::CHEST_PLACEMENTS,
    Kind::UPDATE_LIFE_REWARD,
    Kind::DAILY_VIDEO_REWARD,
    Kind::PROMO_DEAL,
    Kind::WALL_OF_FAME,
    Kind::LEADERBOARD_USER,
    Kind::LEADERBOARD,
    Kind::LEADERBOARD_COUNTRY,
    Kind::LEADERBOARD_FRIENDS,
    Kind::LOGIN_DATA,
    Kind::SIGN_UP,
    Kind::FORGOT_PASSWORD,
    Kind::CHANGE_PASSWORD,
    Kind::UPLOAD_PHOTO,
    Kind::FACEBOOK_VERIFY,
    Kind::SUCCESS,
    Kind::EMAIL_EXIST,
    Kind::ASSOCIATE_FBID_WITH_MEMBER,
    Kind::UPGRADE_USER,
    Kind::GENERAL_NOTIFICATIONS,
    Kind::GENERAL_NOTIFICATION_RESPONSE,
    Kind::FRIEND_NOTIFICATION_RESPONSE,
    Kind::FRIEND_LIST,
    Kind::TRANSFER_GL,
    Kind::ADD_FRIEND_BY_NAME,
    Kind::INVITE_USER_BY_API,
    Kind::FB_FRIEND_LIST,
};

// Enough for routines a handler starts to see their offline requests end.
constexpr int kFramesAfterReply = 20;
using fuzzing::kOwnMemberId;

void SeatTable() {
  CurrentGameBO game;
  game.GameId = 777;
  game.PlayerSeat = 0;
  game.PlayerSit = true;
  // The own member, two other players and the computer player.
  constexpr std::array<int, 4> kSeatIds{kOwnMemberId, 5002, 404, 5004};
  const std::array<MemberBO*, 4> seats = game.CurrentMembersDetail.GetMembersSeatsInfo();
  for (std::size_t seat = 0; seat < seats.size(); ++seat) {
    seats[seat]->Id = kSeatIds[seat];
    seats[seat]->FirstName = "Seat" + std::to_string(seat);
  }
  game.OriginalMembersDetail = game.CurrentMembersDetail;
  UserPrefs::CurrentGame = std::move(game);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::atexit(fuzzing::RemoveDataDir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Kind kind = kKinds[(data[0] & 0x7F) % kKinds.size()];
  const bool liveTable = (data[0] & 0x80) != 0;
  const std::string reply(reinterpret_cast<const char*>(data + 1), size - 1);

  // Handlers write console lines for much of what they refuse; KOLVISA_FUZZ_CONSOLE=1 shows them
  // when a finding is replayed.
  static const bool showConsole = std::getenv("KOLVISA_FUZZ_CONSOLE") != nullptr;
  const platform::ConsoleCapture console(!showConsole);

  fuzzing::Session session;
  if (liveTable) SeatTable();
  try {
    ParseManager::ParseResponse(reply, kind);
  } catch (const std::exception&) {
    // An unreadable reply ends its request routine; the client goes on.
  }
  session.RunFrames(kFramesAfterReply);
  return 0;
}
