/*
 * Turns leaderboard, own-rank, wall-of-fame and spectator replies into the records that screens
 * read from UserPrefs. The reply methods deal with an answer that is no JSON object themselves,
 * then fill a local record and store it as the last step, so a throw part way leaves the stored
 * one as it was. A board passes from LeaderBoard through the envelope to its weeks, and from there
 * to the sorted rows; the status must be read first, because it decides whether the data is looked
 * at. The tiered awards parser instead fills a member handed in by the friend and member readers.
 */
#include <algorithm>
#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/records/GameRecords.h"
#include "core/records/RecordJson.h"
#include "core/records/SocialRecords.h"
#include "net/parse/ParseManager.h"
#include "net/parse/ReplyReading.h"
#include "platform/engine/Console.h"
#include "platform/text/Localization.h"

namespace {

namespace rr = reply_reading;
using nlohmann::json;
using reply_reading::IntAt;
using reply_reading::LongAt;

// A screen tells a board that never loaded from an empty one by this status and text.
constexpr int kNotLoaded = -1;

std::string NotConnectedText() {
  return GameManager::ArabicFix(platform::Localization::Get("FB_NOT_CONNECT"));
}

// A text key: absent or null reads as the empty text, an object or a list is refused.
std::string TextOrEmpty(const json& object, std::string_view key) {
  const json* value = rr::Find(object, key);
  if (!value || value->is_null()) return {};
  // Objects and lists are stopped here by a throw; what becomes of a number or a boolean is left
  // to rr::Text.
  if (value->is_structured()) {
    throw ReplyFormatError("\"" + std::string(key) + "\" is a " + value->type_name() + ", not a text");
  }
  return rr::Text(*value);
}

// "Status" and "Message" of a board or own-rank answer; a missing status leaves `status` as the
// fresh record has it (not loaded).
template <typename Record>
void ReadEnvelope(const json& answer, Record& record) {
  // A null status counts as a missing one. Since SuccessData lets only status 0 through, an answer
  // without a status keeps its weeks unread even when it carries data.
  if (const json* status = rr::Find(answer, "Status"); status && !status->is_null()) {
    record.Status = rr::Int(*status);
  }
  record.Message = TextOrEmpty(answer, "Message");
}

// The "Data" object of a successful answer; null when the answer has no data to read.
const json* SuccessData(const json& answer, int status) {
  if (status != 0) return nullptr;
  const json* data = rr::Find(answer, "Data");
  if (!data || data->is_null()) return nullptr;
  return &rr::AsObject(*data, "\"Data\"");
}

// Nothing here or in LeaderBoardDataParser catches a failure, so one row that does not read gives
// up the whole board, unlike a tiered award that is no object, which is skipped alone.
DataLeaderBoard ReadRow(const json& element) {
  const json& row = rr::AsObject(element, "a leaderboard row");
  DataLeaderBoard out;
  out.Country = TextOrEmpty(row, "Country");
  out.CountryCode = TextOrEmpty(row, "CountryCode");
  out.DisplayName = TextOrEmpty(row, "DisplayName");
  // A null picture keeps the row's default, so the screen shows its placeholder.
  if (const json* photo = rr::Find(row, "MemberPhoto"); photo && !photo->is_null()) {
    out.MemberPhoto = TextOrEmpty(row, "MemberPhoto");
  }
  out.QuorinRank = TextOrEmpty(row, "QuorinRank");
  rr::DateIfPresent(row, "WeekStartDate", out.WeekStartDate);
  out.MemberId = IntAt(row, "MemberId");
  out.MemberRank = IntAt(row, "MemberRank");
  out.TotalQuorinCoins = LongAt(row, "TotalQuorinCoins");
  out.QuorinLevel = IntAt(row, "QuorinLevel");
  out.MaxConsecutiveWins = IntAt(row, "MaxConsecutiveWins");
  return out;
}

// A week that is absent or null stays absent, so the board reads as not loaded.
std::optional<std::vector<DataLeaderBoard>> ReadWeek(const json& data, std::string_view key) {
  // An empty list is not an absent week: it comes back as a present vector without rows.
  const json* week = rr::Find(data, key);
  if (!week || week->is_null()) return std::nullopt;
  return ParseManager::LeaderBoardDataParser(rr::AsList(*week, "\"" + std::string(key) + "\""));
}

// Returns the stored board itself, not a copy, so an assignment to the result replaces what the
// screens read. ALL_TIME breaks out to the last return, which also gives a value outside the
// enumeration a board.
std::optional<LeaderBoardBO>& BoardOf(ParseManager::LeaderBoardType type) {
  switch (type) {
    case ParseManager::LeaderBoardType::COUNTRY:
      return UserPrefs::CountryLeague;
    case ParseManager::LeaderBoardType::FRIENDS:
      return UserPrefs::LeaderBoardFriends;
    case ParseManager::LeaderBoardType::ALL_TIME:
      break;
  }
  return UserPrefs::MasterLeague;
}

}  // namespace

// An absent or null list leaves the member's awards alone, while an empty list replaces them with
// an empty history. A failing date is not caught here and goes on to the caller, which decides how
// much of its own record survives.
void ParseManager::ParseTieredRankingAwards(MemberBO& member, const nlohmann::json& object) {
  const nlohmann::json* list = rr::Find(object, "TopTieredRankAchievements");
  if (!list || list->is_null()) return;
  if (!list->is_array()) {
    // The member and friend readers around this one keep the rest of their record.
    platform::Console::Warning(std::string("[ParseManager] TopTieredRankAchievements is a ") +
                               list->type_name() + ", not a list; the previous awards stay");
    return;
  }
  // Built aside, so a date that fails leaves the member's previous awards in place.
  ::TopTieredRankAchievement awards;
  awards.History.reserve(list->size());
  for (const nlohmann::json& element : *list) {
    // One odd element costs only itself: a list of an object, the number 7 and another object
    // gives two awards.
    if (!element.is_object()) {
      platform::Console::Warning(std::string("[ParseManager] skipped a tiered award that is a ") +
                                 element.type_name() + ", not an object");
      continue;
    }
    TopTieredRankAchievementData award;
    rr::LenientInt(&element, "MemberId", award.MemberId);
    award.Type = rr::LenientText(&element, "Type");
    award.Period = rr::LenientText(&element, "Period");
    rr::LenientInt(&element, "Position", award.Position);
    rr::LenientInt(&element, "Tier", award.Tier);
    rr::DateIfPresent(element, "Reference", award.Reference);
    awards.History.push_back(std::move(award));
  }
  member.TopTieredRankAchievement = std::move(awards);
}

std::vector<DataLeaderBoard> ParseManager::LeaderBoardDataParser(const nlohmann::json& rows) {
  const json& list = rr::AsList(rows, "leaderboard rows");
  std::vector<DataLeaderBoard> out;
  out.reserve(list.size());
  for (const json& element : list) out.push_back(ReadRow(element));
  // The sort is stable, so rows that share a rank stay in the order of the reply: ranks 3, 1
  // (Ann), 1 (Bob) come out as Ann, Bob, 3.
  std::stable_sort(out.begin(), out.end(), [](const DataLeaderBoard& a, const DataLeaderBoard& b) {
    return a.MemberRank < b.MemberRank;
  });
  return out;
}

void ParseManager::LeaderBoard(const std::string& response, LeaderBoardType type) {
  const json answer = rr::Parse(response);
  // Text that is no JSON and JSON of another kind both end here. This path does replace the stored
  // board, so the screen shows the not-connected text instead of old rows.
  if (!answer.is_object()) {
    LeaderBoardBO notLoaded;
    notLoaded.Status = kNotLoaded;
    notLoaded.Message = NotConnectedText();
    BoardOf(type) = std::move(notLoaded);
    return;
  }
  RunGuarded([&] {
    // Read whole before it replaces the board a screen may be showing.
    LeaderBoardBO board;
    ReadEnvelope(answer, board);
    // An answer with a failing status is still stored, with its status and message but without
    // weeks.
    if (const json* data = SuccessData(answer, board.Status)) {
      board.CurrentWeek = ReadWeek(*data, "CurrentWeek");
      board.PreviousWeek = ReadWeek(*data, "PreviousWeek");
    }
    // Reached only when both weeks were read; after a failure the earlier board stays.
    BoardOf(type) = std::move(board);
  });
}

void ParseManager::LeaderBoardDataParserUser(const std::string& response) {
  platform::Console::Log("user data leaderboard : " + response);
  const json answer = rr::Parse(response);
  if (!answer.is_object()) {
    UserLeaderBoardBO notLoaded;
    notLoaded.Status = kNotLoaded;
    notLoaded.Message = NotConnectedText();
    UserPrefs::LeaderBoardUser = std::move(notLoaded);
    return;
  }
  RunGuarded([&] {
    UserLeaderBoardBO own;
    ReadEnvelope(answer, own);
    if (const json* data = SuccessData(answer, own.Status)) {
      UserLeaderBoard ranks;
      ranks.CurrentWeekCoins = LongAt(*data, "CurrentWeekQuorinCoins");
      ranks.CurrentWeekRank = LongAt(*data, "currentWeekRank");
      ranks.CurrentWeekRankCountry = LongAt(*data, "CurrentWeekRankCountry");
      ranks.PreviousWeekCoins = LongAt(*data, "PreviousWeekQuorinCoins");
      ranks.PreviousWeekRank = LongAt(*data, "PreviousWeekRank");
      ranks.PreviousWeekRankCountry = LongAt(*data, "PreviousWeekRankCountry");
      // Set only when there is data, so otherwise UserData stays as a fresh record has it, while
      // the status and message are still stored below.
      own.UserData = ranks;
    }
    UserPrefs::LeaderBoardUser = std::move(own);
  });
}

// An empty reply clears the wall, an unreadable one keeps it, and a readable one replaces it
// whole.
void ParseManager::WallOfFame(const std::string& response) {
  if (response.empty()) {
    UserPrefs::WallOfFame.reset();
    return;
  }
  // The wall-of-fame screen goes on showing the last wall it had.
  const auto keep = [&](std::string_view why) {
    platform::Console::Warning("[ParseManager] wall of fame not read (" + std::string(why) +
                               "); the previous wall stays: " + rr::LineExcerpt(response));
  };
  const json answer = rr::Parse(response);
  if (!answer.is_object()) {
    // A discarded parse result has no JSON kind worth naming, so it gets its own wording; a reply
    // of 5 is logged as "a number, not a map". The temporary string lives until the call returns,
    // so the view taken by the lambda stays valid.
    keep(answer.is_discarded() ? "no JSON" : std::string("a ") + answer.type_name() + ", not a map");
    return;
  }
  try {
    // The conversion finishes before the assignment starts, so a throw inside it cannot leave a
    // half-filled wall.
    UserPrefs::WallOfFame = RecordJson::FromNode<std::map<std::string, std::vector<WallOfFameBO>>>(answer);
  } catch (const std::exception& failure) {
    keep(failure.what());
  }
}

void ParseManager::SpectatorInfoResponse(const std::string& response) {
  const json answer = rr::Parse(response);
  if (!answer.is_object()) {
    platform::Console::Warning("[ParseManager] spectator reply is not a JSON object: " +
                               rr::LineExcerpt(response));
    return;
  }
  RunGuarded([&] {
    SpectatorBO spectator;
    spectator.ScreenName = GameManager::ArabicFix(TextOrEmpty(answer, "ScreenName"));
    spectator.Id = IntAt(answer, "Id");
    spectator.Level = IntAt(answer, "Level");
    spectator.profileTextureURL = TextOrEmpty(answer, "MemberImage");
    // Checked after the fields are read, so that the warning can name the spectator's id.
    if (!UserPrefs::CurrentGame) {
      platform::Console::Warning("[ParseManager] spectator " + std::to_string(spectator.Id) +
                                 " arrived without a live game; not kept");
      return;
    }
    UserPrefs::CurrentGame->SpectatorInfos.push_back(std::move(spectator));
  });
}
