/*
 * Works out when the league and its weekly rooms are open and builds the countdown line. The date
 * texts are parsed again on each call and compared with a fresh UTC clock reading, so nothing is
 * cached and results change as time passes. A text that does not read becomes an absent value,
 * which the window checks treat as closed and the span methods pass on as absent. A room's window
 * grows from its weekday to its opening, and from the opening plus the duration to its end.
 */
#include "core/records/LeagueRecords.h"

#include <array>
#include <string_view>

#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Clock.h"
#include "platform/text/Localization.h"

namespace {

using std::chrono::milliseconds;

std::optional<platform::DateTime> ReadLeagueDate(std::string_view text) {
  return platform::ParseDate(text, "yyyy-MM-dd'T'H:mm:ss");
}

// Returns one of its arguments by reference, so pass only strings that outlive the result, such as
// members, never temporaries.
const std::string& ByLanguage(const std::string& english, const std::string& arabic) {
  return UserPrefs::LangType == UserPrefs::LangTypeEnum::EN ? english : arabic;
}

// Both ends are excluded: at the exact millisecond of the start or the end the window counts as
// closed. A missing end also makes it closed, not unlimited.
bool Inside(const std::optional<platform::DateTime>& from, platform::DateTime now,
            const std::optional<platform::DateTime>& to) {
  return from && to && *from < now && now < *to;
}

}  // namespace

std::optional<platform::DateTime> LeagueSchedule::StartDate() const {
  return ReadLeagueDate(start);
}

std::optional<platform::DateTime> LeagueSchedule::EndDate() const {
  return ReadLeagueDate(end);
}

// Sunday must stay at index 0, because NextStartDate subtracts the standard library's weekday
// number, which also counts from Sunday, directly from this one.
int LeagueRoomScheduleItem::DayOfWeek() const {
  static constexpr std::array<std::string_view, 7> kDays{"sunday",   "monday", "tuesday", "wednesday",
                                                         "thursday", "friday", "saturday"};
  for (std::size_t i = 0; i < kDays.size(); ++i) {
    if (day == kDays[i]) return static_cast<int>(i);
  }
  return -1;
}

std::optional<platform::DateTime> LeagueRoomScheduleItem::NextStartDate() const {
  const int weekday = DayOfWeek();
  // Counting from -1 would put an unknown day on Saturdays.
  if (weekday < 0) return std::nullopt;
  const auto offset = platform::ParseTimeSpan(start);
  if (!offset) return std::nullopt;
  // Midnight UTC of the current day, so the weekday changes at UTC midnight and not at the
  // player's local one.
  const auto today = std::chrono::floor<std::chrono::days>(DateTimeExt::UtcNow());
  int d = weekday - static_cast<int>(std::chrono::weekday{today}.c_encoding());
  // Keeps the distance within 0 to 6 days. On a Wednesday (3), "friday" gives 5 - 3 = 2 days
  // ahead; "monday" gives 1 - 3 = -2, which becomes 5.
  if (d < 0) d += 7;
  return platform::DateTime{today + std::chrono::days{d}} + *offset;
}

// Builds on NextStartDate, so a bad day or start makes the end absent as well. An opening at 18:00
// with a duration of three hours ends at 21:00.
std::optional<platform::DateTime> LeagueRoomScheduleItem::NextEndDate() const {
  const auto opening = NextStartDate();
  const auto length = platform::ParseTimeSpan(duration);
  if (!opening || !length) return std::nullopt;
  return *opening + *length;
}

// This and the getters below return references into this record, so they are valid only while it
// lives and its texts are not replaced.
const std::string& LeagueParameters::GetLeagueName() const {
  return ByLanguage(leagueNameEn, leagueNameAr);
}
const std::string& LeagueParameters::GetHasTicketTitle() const {
  return ByLanguage(hasTicketTitleEn, hasTicketTitleAr);
}
const std::string& LeagueParameters::GetHasTicketBody() const {
  return ByLanguage(hasTicketBodyEn, hasTicketBodyAr);
}
const std::string& LeagueParameters::GetHasntTicketTitle() const {
  return ByLanguage(hasntTicketTitleEn, hasntTicketTitleAr);
}
const std::string& LeagueParameters::GetHasntTicketBody() const {
  return ByLanguage(hasntTicketBodyEn, hasntTicketBodyAr);
}
const std::string& LeagueParameters::GetRulesBackgroundURL() const {
  return ByLanguage(rulesBackgroundURLEn, rulesBackgroundURLAr);
}
const std::string& LeagueParameters::GetPurchaseBackgroundURL() const {
  return ByLanguage(purchaseDialogueBackgroundURLEn, purchaseDialogueBackgroundURLAr);
}

// Goes by the dates alone; the leagueModeActive flag is not consulted. showLeagueGame does the
// opposite, so a league can be shown before it starts.
bool LeagueDataBO::leagueActiveNow() const {
  if (!leagueSchedule) return false;
  return Inside(leagueSchedule->StartDate(), DateTimeExt::UtcNow(), leagueSchedule->EndDate());
}

bool LeagueDataBO::showLeagueGame() const {
  return leagueSchedule && leagueSchedule->leagueModeActive;
}

const LeagueRoomScheduleItem* LeagueDataBO::CurrentOpenRoom() const {
  if (!roomSchedule) return nullptr;
  const auto now = DateTimeExt::UtcNow();
  // If two windows overlap, the item that comes first in the list is the one reported.
  for (const auto& item : *roomSchedule) {
    if (Inside(item.NextStartDate(), now, item.NextEndDate())) return &item;
  }
  return nullptr;
}

bool LeagueDataBO::roomActiveNow() const {
  return CurrentOpenRoom() != nullptr;
}

const LeagueRoomScheduleItem* LeagueDataBO::NextRoomSchedule() const {
  if (!roomSchedule) return nullptr;
  const auto now = DateTimeExt::UtcNow();
  for (const auto& item : *roomSchedule) {
    const auto opening = item.NextStartDate();
    // An opening earlier today is not later than now, so that item is passed over for the rest of
    // the day.
    if (opening && *opening > now) return &item;
  }
  return nullptr;
}

std::optional<milliseconds> LeagueDataBO::timeToNextOpenRoom() const {
  const LeagueRoomScheduleItem* next = NextRoomSchedule();
  if (!next) return std::nullopt;
  const auto opening = next->NextStartDate();
  if (!opening) return std::nullopt;
  // The opening and the clock are read again after the search, so the span can reach zero or just
  // below it if the room opens in between.
  return *opening - DateTimeExt::UtcNow();
}

// Negative once the end has passed; it is not clamped, and TimeToString relies on the sign.
std::optional<milliseconds> LeagueDataBO::TimeToLeagueEnd() const {
  if (!leagueSchedule) return std::nullopt;
  const auto end = leagueSchedule->EndDate();
  if (!end) return std::nullopt;
  return *end - DateTimeExt::UtcNow();
}

std::optional<milliseconds> LeagueDataBO::TimeToLeagueStart() const {
  if (!leagueSchedule) return std::nullopt;
  const auto begin = leagueSchedule->StartDate();
  if (!begin) return std::nullopt;
  return *begin - DateTimeExt::UtcNow();
}

std::string LeagueDataBO::TimeToString(bool includeLeaguePrefix) const {
  const bool active = leagueActiveNow();
  const char* term =
      active ? (includeLeaguePrefix ? "league_ends_countdown" : "league_ends_countdown_inroom")
             : (includeLeaguePrefix ? "league_starts_countdown" : "league_starts_countdown_inroom");
  // Outside the window the span runs to the start. Before the league that is positive; afterwards
  // it is negative, so a week-long league that ended yesterday gives about -8 days and the line
  // reads "league_ended".
  const auto span = active ? TimeToLeagueEnd() : TimeToLeagueStart();
  if (!span || span->count() < 0) return platform::Localization::Get("league_ended");

  const std::string label = GameManager::ArabicFix(platform::Localization::Get(term));
  // Splits off whole days so that the clock part stays below 24 hours: 93,784 seconds become 1 day
  // and 02:03:04. The span is not negative here, so rounding down cannot add a day.
  const auto days = std::chrono::floor<std::chrono::days>(*span);
  const std::chrono::hh_mm_ss<milliseconds> clock{*span - days};
  const std::string clockPart = platform::Format(" {0:00}:{1:00}:{2:00} ", clock.hours().count(),
                                                 clock.minutes().count(), clock.seconds().count());
  std::string daysPart;
  // With less than a day left there is no day count, and this single space stands in for the word
  // for days.
  std::string daysLabel = " ";
  if (days.count() > 0) {
    daysPart = platform::Format(" {0:00} ", days.count());
    daysLabel = platform::Localization::Get("league_days_lbl");
  }
  // Reading order in every language: the label puts right-to-left lines into display order.
  return label + daysPart + daysLabel + clockPart;
}
