/*
 * Reads member replies into member records and stores or returns them, and runs the refresh that
 * follows a life answer. There are two readers: the strict one stops with a throw at the first
 * value it cannot read and serves the own member, a seat and a detached record, while the lenient
 * one passes over odd values for the profile view. Both write straight into the record they are
 * given, so the calling method decides whether a half-read record is kept. The life answer leads
 * to reward checks, then to a member refresh, and last to the arena screen.
 */
#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/links/ScreensLink.h"
#include "core/protocol/Constants.h"
#include "core/records/RecordJson.h"
#include "net/parse/BadgeReading.h"
#include "net/parse/ParseManager.h"
#include "net/parse/ReplyReading.h"
#include "net/rest/NetworkManager.h"
#include "net/rest/ParseHelper.h"
#include "platform/engine/Console.h"
#include "services/GAManager.h"

namespace rr = reply_reading;
using nlohmann::json;

namespace {

constexpr std::string_view kProfileError = "Error in updating profile...!!!";

// Which member reply is read: the own member or a seat (A), a detached full record (B).
enum class Reader { A, B };

// Null is passed to the converter as an absent date instead of going through the text reader, so a
// null value still assigns the field whatever the converter returns for no date.
platform::DateTime StrictDate(const json& value) {
  if (value.is_null()) return GameManager::ConvertStringToDate(std::nullopt);
  return GameManager::ConvertStringToDate(rr::TextField(value));
}

std::string ShapedScreenName(std::string_view name) {
  return GameManager::ArabicFix(name);
}

// The id is written at once, but the items are gathered aside and moved in last, so a bad item
// leaves the old list standing next to the new id. A missing "Items" key keeps the list, a null
// one removes it, and an empty one gives a present but empty list.
void ReadWardrobeStrict(const json& value, WaderobeBO& wardrobe) {
  // A null wardrobe is no wardrobe: the record keeps the one it has.
  if (value.is_null()) return;
  const json& object = rr::AsObject(value, "\"Wardrobe\"");
  if (const json* id = rr::Find(object, "Id")) wardrobe.Id = rr::Int(*id);
  const json* items = rr::Find(object, "Items");
  if (!items) return;
  if (items->is_null()) {
    wardrobe.Items.reset();
    return;
  }
  const json& list = rr::AsList(*items, "\"Items\"");
  std::vector<ItemsBO> read;
  read.reserve(list.size());
  for (const json& element : list) {
    const json& item = rr::AsObject(element, "a wardrobe item");
    ItemsBO worn;
    // Each key is optional on its own; a missing one leaves the default of a fresh item.
    if (const json* v = rr::Find(item, "ProductId")) worn.ProductId = rr::Int(*v);
    if (const json* v = rr::Find(item, "ArticleTypeId")) worn.ArticleTypeId = rr::Int(*v);
    if (const json* v = rr::Find(item, "ClosetItemId")) worn.ClosetItemId = rr::Int(*v);
    read.push_back(std::move(worn));
  }
  wardrobe.Items = std::move(read);
}

// The member answer in key order into `m`, strictly: a value that does not read throws.
void ReadMemberStrict(const json& answer, MemberBO& m, Reader reader) {
  // Gives null for a missing key, so the field then keeps its value. For a seat that is the value
  // from an earlier reply, for a new record the default.
  const auto key = [&](std::string_view name) { return rr::Find(answer, name); };
  // Guards the keys whose empty text means "no value": an empty "QuorinGamesWon" leaves GamesWon
  // alone, whereas an empty "QuorinGamesLost" goes straight to the number reader.
  const auto hasText = [](const json& v) { return !rr::Text(v).empty(); };

  if (reader == Reader::A) {
    if (const json* v = key("SignUpDate")) m.SignUpDate = StrictDate(*v);
  }
  if (const json* v = key("ScreenName")) {
    m.ScreenName = ShapedScreenName(rr::TextField(*v));
    // The guest test is made on the shaped name, not on the raw text, so it has to follow the
    // assignment above. The lenient reader keeps the same order.
    m.isGuest = MemberBO::IsGuestScreenName(m.ScreenName);
  }
  if (const json* v = key("AccountType")) m.accountType = static_cast<MemberBO::AccountType>(rr::Int(*v));
  if (const json* v = key("QuorinRank")) m.Rank = rr::TextField(*v);
  if (const json* v = key("Id")) m.Id = rr::Int(*v);
  if (const json* v = key("QuorinXP")) {
    std::int64_t xp = 0;
    // The local catch keeps a bad total from ending the strict reading. Score and TotalXP then
    // both become 0, while the lenient reader leaves both untouched in that case.
    try {
      xp = rr::Long(*v);
    } catch (const std::exception&) {
      // The experience total is the one number the server may send unreadable.
      xp = 0;
    }
    m.Score = m.TotalXP = xp;
  }
  if (const json* v = key("QuorinCoins")) m.GrapeLeaves = rr::Long(*v);
  if (const json* v = key("Crystals")) m.Crystals = rr::Int(*v);
  if (const json* v = key("QuorinLevel")) m.Level = rr::Int(*v);
  // The value is read as a number and only 1 means premium; 0 and 2 both give false.
  if (const json* v = key("IsPremium")) m.isPremium = rr::Int(*v) == 1;
  if (const json* v = key("PremiumRemainingDays")) m.PremiumRemainingDays = rr::Int(*v);
  if (const json* v = key("MemberImage")) m.MemberImage = rr::TextField(*v);
  if (const json* v = key("QuorinXpCurrentLevel")) m.XPInCurrentLevel = rr::Long(*v);
  if (const json* v = key("QuorinXpNextLevel")) m.XPToNextLevel = rr::Long(*v);
  if (const json* v = key("CountryCode")) m.CountryCode = rr::TextField(*v);
  if (const json* v = key("PercentageUntilNextLevel")) m.PercentageUntilNextLevel = rr::Int(*v);
  if (const json* v = key("QuorinGamesLost")) m.GamesLost = rr::Int(*v);
  if (const json* v = key("QuorinGamesWon"); v && hasText(*v)) m.GamesWon = rr::Int(*v);
  if (const json* v = key("QuorinGamesAbandoned")) m.GamesAbondoned = rr::Int(*v);
  if (const json* v = key("ConsecutiveWins")) m.ConsecutiveWins = rr::Int(*v);
  if (const json* v = key("MaxConsecutiveWins")) m.MaxConsecutiveWins = rr::Int(*v);
  if (const json* v = key("QuorinGamesStarted"); v && hasText(*v)) m.GamesStarted = rr::Int(*v);
  if (const json* v = key("FbId"); v && hasText(*v)) m.FBId = rr::Long(*v);
  if (const json* v = key("FBImageURL")) m.FBImageURL = rr::TextField(*v);
  // A null name keeps the one in the record, as a null location does below.
  if (const json* v = key("FirstName"); v && !v->is_null()) m.FirstName = rr::TextField(*v);
  if (const json* v = key("Gender")) m.Gender = rr::Int(*v);
  if (const json* v = key("Location"); v && !v->is_null()) m.Location = rr::TextField(*v);
  if (const json* v = key("LanguageId")) m.LanguageId = rr::Int(*v);
  if (const json* v = key("IsSuspended")) m.IsSuspended = rr::Flag(*v);
  if (const json* v = key("IsBanned")) m.IsBanned = rr::Flag(*v);
  // Unlike a null first name, a null here is written as 0, so minutes from an earlier reply do not
  // linger in a seat's record.
  if (const json* v = key("SuspendedMinutes")) m.SuspendedMinutes = v->is_null() ? 0 : rr::Int(*v);
  if (reader == Reader::A) {
    if (const json* v = key("TotalPaid"); v && !v->is_null()) m.TotalPaid = rr::Single(*v);
  }
  if (const json* v = key("SuspendedStartTime")) m.SuspendedStartTime = StrictDate(*v);
  // Keep this below both suspension fields, so that it runs on the values just stored. It also
  // runs when the reply carries neither of them.
  m.CalculateSuspendDueTo();

  badge_reading::ReadMemberBadges(answer, m);
  ParseManager::ParseTieredRankingAwards(m, answer);
  if (const json* v = key("GoodGamesCounter")) m.GoodGamesCounter = rr::Int(*v);
  if (const json* v = key("Wardrobe")) ReadWardrobeStrict(*v, m.Wardrobe);
  // The two readers take "Tier" at different points, and the place matters because a throw ends
  // the reading: for A, a league value that does not read leaves the tier unread, for B the tier
  // is already set.
  if (reader == Reader::B) {
    if (const json* v = key("Tier")) m.Tier = rr::Int(*v);
  }
  if (const json* v = key("LeaguePoints")) m.leaguePoints = rr::Int(*v);
  if (const json* v = key("HasLeagueTicket")) m.hasLeagueTicket = rr::Flag(*v);
  if (const json* v = key("LeagueGameCount")) m.leagueGameCount = rr::Int(*v);
  if (const json* v = key("PremiumSubscriptionActive")) m.PremiumSubscriptionActive = rr::Flag(*v);
  if (const json* v = key("PremiumSubscriptoRetryCount")) m.PremiumSubscriptionRetryCount = rr::Int(*v);
  if (reader == Reader::A) {
    if (const json* v = key("Tier")) m.Tier = rr::Int(*v);
  }
}

// The profile view's reading: lenient, never refusing a value.
void ReadMemberLenient(const json& answer, MemberBO& m, bool parseHistory) {
  // The lenient helpers take a pointer to the object, so the answer is passed on as one; `number`
  // is scratch space for a value that goes into two fields.
  const json* data = &answer;
  std::int64_t number = 0;

  // Text results are assigned without a test, so they overwrite what the record held. The caller
  // in this file passes a freshly made record, and nothing older is lost.
  m.ScreenName = ShapedScreenName(rr::LenientText(data, "ScreenName"));
  m.isGuest = MemberBO::IsGuestScreenName(m.ScreenName);
  if (!rr::LenientText(data, "AccountType").empty()) {
    MemberBO::AccountType type{};
    // An account type that is present but not recognised becomes the enumerator with value 0,
    // whatever the helper did to its output; an empty one leaves the field as it is.
    if (!ParseHelper::TryGetEnumValue(data, "AccountType", type)) type = MemberBO::AccountType{};
    m.accountType = type;
  }
  m.Rank = rr::LenientText(data, "QuorinRank");
  rr::LenientInt(data, "Id", m.Id);
  if (rr::LenientLong(data, "QuorinXP", number)) m.Score = m.TotalXP = number;
  rr::LenientLong(data, "QuorinCoins", m.GrapeLeaves);
  rr::LenientInt(data, "Crystals", m.Crystals);
  rr::LenientInt(data, "QuorinLevel", m.Level);
  rr::LenientFlag(data, "IsPremium", m.isPremium);
  rr::LenientInt(data, "PremiumRemainingDays", m.PremiumRemainingDays);
  m.MemberImage = rr::LenientText(data, "MemberImage");
  rr::LenientLong(data, "QuorinXpCurrentLevel", m.XPInCurrentLevel);
  rr::LenientLong(data, "QuorinXpNextLevel", m.XPToNextLevel);
  m.CountryCode = rr::LenientText(data, "CountryCode");
  rr::LenientInt(data, "PercentageUntilNextLevel", m.PercentageUntilNextLevel);
  rr::LenientInt(data, "QuorinGamesLost", m.GamesLost);
  rr::LenientInt(data, "QuorinGamesWon", m.GamesWon);
  rr::LenientInt(data, "QuorinGamesAbandoned", m.GamesAbondoned);
  rr::LenientInt(data, "MaxConsecutiveWins", m.MaxConsecutiveWins);
  rr::LenientInt(data, "QuorinGamesStarted", m.GamesStarted);
  rr::LenientLong(data, "FbId", m.FBId);
  m.FBImageURL = rr::LenientText(data, "FBImageURL");
  m.FirstName = rr::LenientText(data, "FirstName");
  rr::LenientInt(data, "Gender", m.Gender);
  m.Location = rr::LenientText(data, "Location");

  // Badges: the last global and the last local one win, whatever their period.
  if (const json* value = rr::Find(answer, "TopRankAchievements"); value && !value->is_null()) {
    const json& list = rr::AsList(*value, "\"TopRankAchievements\"");
    // Made before the loop, so an empty list still gives a present achievement without badges, and
    // earlier ones are dropped.
    m.TopRankAchievement.emplace();
    for (const json& element : list) {
      int memberId = 0;
      // The member id serves only as a filter: a badge without a positive one is left out of the
      // history as well.
      if (!ParseHelper::TryGetIntValue(&element, "MemberId", memberId) || memberId <= 0) continue;
      // Later badges overwrite earlier ones of their scope: global A, global B, local C leaves B
      // as the global and C as the local achievement.
      const TopRankAchievementData badge = badge_reading::ReadBadge(element);
      (badge.Global ? m.TopRankAchievement->GlobalAchievement : m.TopRankAchievement->LocalAchievement) =
          badge;
      // The history keeps every badge that passed the filter in reply order, including those
      // overwritten above.
      if (parseHistory) m.TopRankAchievement->History.push_back(badge);
    }
  }
  ParseManager::ParseTieredRankingAwards(m, answer);
  rr::LenientInt(data, "GoodGamesCounter", m.GoodGamesCounter);
  if (const json* wardrobe = rr::Find(answer, "Wardrobe"); wardrobe && wardrobe->is_object()) {
    rr::LenientInt(wardrobe, "Id", m.Wardrobe.Id);
    if (const json* items = rr::Find(*wardrobe, "Items"); items && items->is_array()) {
      // Sized up front, one entry for each element, so an element that yields no number still
      // holds its place with default values.
      std::vector<ItemsBO> read(items->size());
      for (std::size_t i = 0; i < items->size(); ++i) {
        const json* item = &(*items)[i];
        rr::LenientInt(item, "ProductId", read[i].ProductId);
        rr::LenientInt(item, "ArticleTypeId", read[i].ArticleTypeId);
        rr::LenientInt(item, "ClosetItemId", read[i].ClosetItemId);
      }
      m.Wardrobe.Items = std::move(read);
    } else {
      // Here a missing "Items" key clears the list, as null or a value that is no list does; the
      // strict reader keeps the list when the key is missing.
      m.Wardrobe.Items.reset();
    }
  }
  rr::LenientInt(data, "Tier", m.Tier);
}

}  // namespace

// Handles the own member and the seats of the live game. The own member is read into a fresh
// record and replaces the old one only when complete; a seat's member is filled in place, so a
// failure part way leaves the keys read so far. The returns before the guarded block do not touch
// isSuccess.
void ParseManager::MemberInfoResponse(const std::string& response, MembersType memberType) {
  if (response.empty()) return;
  const json answer = rr::Parse(response);
  if (!answer.is_object() || rr::IsErrorAnswer(answer)) {
    platform::Console::Log(kProfileError);
    return;
  }
  const bool ownMember = memberType == MembersType::MEMBER_INFO;
  // Starts from defaults, so a key missing from an own-member reply does not carry over the
  // previous value; only the loaded picture is brought across below.
  MemberBO fresh;
  MemberBO* target = &fresh;
  if (!ownMember) {
    // The seat is the distance from MEMBER_INFO_0: that type gives seat 0, and a type two above it
    // gives seat 2.
    const int seat = static_cast<int>(memberType) - static_cast<int>(MembersType::MEMBER_INFO_0);
    if (!UserPrefs::CurrentGame) return;
    target = UserPrefs::CurrentGame->CurrentMembersDetail.GetMemberForSeat(seat);
    if (!target) return;
  }
  // Classes 1 and 2 end here with a false result; any other failure leaves isSuccess alone.
  UserPrefs::isSuccess = RunGuarded([&] {
    ReadMemberStrict(answer, *target, Reader::A);
    // A seat is finished here and counts as a success; storing the reply, the premium flag and the
    // help desk login belong to the own member.
    if (!ownMember) return;
    // The picture already loaded goes on showing without a new download.
    if (UserPrefs::MemberInfo.profileTexture) fresh.profileTexture = UserPrefs::MemberInfo.profileTexture;
    // After this move `fresh` must not be read again, which is why the premium flag below comes
    // from the stored member. The raw reply is saved only after it has been read whole, so one
    // that failed is not saved.
    UserPrefs::MemberInfo = std::move(fresh);
    UserPrefs::SaveMemberInfo(response);
    GAManager::SetVIP(UserPrefs::MemberInfo.isPremium);
    GameManager::HelpDeskLogin();
  });
}

// Stores nothing in UserPrefs. No value comes back for an empty reply, an error answer or a failed
// guarded reading, so a half-read member is not handed out.
std::optional<MemberBO> ParseManager::ParseMemberJsonData(const std::string& response) {
  if (response.empty()) return std::nullopt;
  const json answer = rr::Parse(response);
  if (!answer.is_object() || rr::IsErrorAnswer(answer)) {
    platform::Console::Log(kProfileError);
    return std::nullopt;
  }
  MemberBO member;
  if (!RunGuarded([&] { ReadMemberStrict(answer, member, Reader::B); })) return std::nullopt;
  return member;
}

void ParseManager::ParseGetMemberInfoById(const std::string& response, std::optional<MemberBO>& record,
                                          bool parseHistory) {
  // Emptied first, so a reply that is no dictionary leaves no record from an earlier call; an
  // engaged record therefore means that reading at least began.
  record.reset();
  std::optional<json> answer;
  if (!ParseHelper::TryGetNodeDictionary(response, answer)) return;
  record.emplace();
  // Whatever was read before a failure is kept and announced.
  try {
    ReadMemberLenient(*answer, *record, parseHistory);
  } catch (const std::overflow_error& e) {
    GameManager::addDataToString(std::string("Exception : ") + e.what(), false);
  } catch (const std::exception& e) {
    platform::Console::Error(std::string("Exception : ") + e.what());
  }
}

// The reply is taken by value so that the coroutine owns its text and does not depend on the
// caller's string across a suspension.
platform::Routine ParseManager::UpdateUser(std::string response) {
  bool checkRewards = false;
  const json answer = rr::Parse(response);
  if (const json* data = rr::Find(answer, "Data"); data && data->is_object()) {
    if (const json* lives = rr::Find(*data, "Lives")) {
      try {
        const int gained = rr::Int(*lives);
        // The checks run only when the answer has more lives than the stored count: 5 against 4
        // asks for them, 4 against 4 does not. The test of Rotating also covers the dereference
        // further down, with no wait in between.
        checkRewards = UserPrefs::GameData.Rotating && gained > UserPrefs::RotatingLives.Lives;
      } catch (const std::exception& e) {
        // The member is refreshed all the same: that is what the player waits for.
        platform::Console::Warning(std::string("[ParseManager] unreadable lives in the life answer: ") +
                                   e.what());
      }
    }
  }

  if (checkRewards) {
    // Taken before the first wait: a catalogue reply may replace the rooms meanwhile.
    std::vector<int> currentRooms;
    for (const GameDataBO& room : *UserPrefs::GameData.Rotating) {
      if (room.GameFor == "Current") currentRooms.push_back(room.KolvisaGameTypeSettingsId);
    }
    for (const int room : currentRooms) {
      platform::RoutineHandle request = StartOnParser(
          NetworkManager::Request(Constants::UPDATE_LIFE_REWARD, UserPrefs::MemberInfo.Id, room),
          "the life-reward check");
      // Each check is awaited before the next one starts, and the refresh below is not started
      // until the last has ended.
      co_await request;
    }
  }

  platform::RoutineHandle refresh =
      StartOnParser(NetworkManager::Request(Constants::GET_MEMBER_BY_ID, UserPrefs::MemberInfo.Id, "True",
                                            "True", "Private", "True", "True"),
                    "the member refresh");
  co_await refresh;
  // Called after the refresh routine has ended, and also when no reward check was needed.
  Link<ScreensLink>::Call("UpdateArenaScreen", "the arena screen's refresh",
                          [](ScreensLink& screens) { screens.UpdateArenaScreen(); });
}

void ParseManager::OnKeyValueGet(const std::string& response) {
  // Unguarded: a reply the reader refuses keeps the previous map.
  UserPrefs::CurrentKeyValue = RecordJson::Read<std::map<std::string, std::string>>(response);
}

// The reply is accepted and changes nothing; the parameter has no name because its text is not
// read.
void ParseManager::ScoreResponse(const std::string&) {}
