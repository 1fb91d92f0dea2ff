// League records: the league definition of the league room, read whole from its JSON, with the
// windows and the countdown text the league screens show. Every date is compared with UTC now.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/records/JsonFields.h"
#include "platform/text/Format.h"

struct LeagueSchedule {
  bool leagueModeActive = false;
  std::string start;
  std::string end;

  // yyyy-MM-ddTH:mm:ss taken as UTC; absent when the text does not read that way.
  std::optional<platform::DateTime> StartDate() const;
  std::optional<platform::DateTime> EndDate() const;

  JSON_FIELDS(LeagueSchedule, leagueModeActive, start, end)
};

// A weekly opening of the league rooms.
struct LeagueRoomScheduleItem {
  std::string day;
  std::string start;
  std::string duration;

  // 0 "sunday" .. 6 "saturday", exact lower case; -1 for anything else.
  int DayOfWeek() const;
  // This week's opening: on the room's own weekday it is today's, even once passed. Absent when
  // the day is not a weekday name or `start` does not read as a duration, so a bad item never
  // opens.
  std::optional<platform::DateTime> NextStartDate() const;
  // Absent also when `duration` does not read.
  std::optional<platform::DateTime> NextEndDate() const;

  JSON_FIELDS(LeagueRoomScheduleItem, day, start, duration)
};

struct LeagueParameters {
  std::string rankingIconURL;
  std::string mainIconURL;
  std::string gameBackgroundURL;
  std::string closedLeagueBackgroundURL;
  std::string rulesBackgroundURLEn;
  std::string rulesBackgroundURLAr;
  std::string purchaseDialogueBackgroundURLEn;
  std::string purchaseDialogueBackgroundURLAr;
  int numberOfGames = 0;
  bool rebuyTicketAllowed = false;
  std::string leagueNameEn;
  std::string leagueNameAr;
  std::string hasTicketTitleEn;
  std::string hasTicketBodyEn;
  std::string hasntTicketTitleEn;
  std::string hasntTicketBodyEn;
  std::string hasTicketTitleAr;
  std::string hasTicketBodyAr;
  std::string hasntTicketTitleAr;
  std::string hasntTicketBodyAr;

  // English for UserPrefs::LangType EN, Arabic for any other value (None included).
  const std::string& GetLeagueName() const;
  const std::string& GetHasTicketTitle() const;
  const std::string& GetHasTicketBody() const;
  const std::string& GetHasntTicketTitle() const;
  const std::string& GetHasntTicketBody() const;
  const std::string& GetRulesBackgroundURL() const;
  const std::string& GetPurchaseBackgroundURL() const;

  JSON_FIELDS(LeagueParameters, rankingIconURL, mainIconURL, gameBackgroundURL, closedLeagueBackgroundURL,
              rulesBackgroundURLEn, rulesBackgroundURLAr, purchaseDialogueBackgroundURLEn,
              purchaseDialogueBackgroundURLAr, numberOfGames, rebuyTicketAllowed, leagueNameEn, leagueNameAr,
              hasTicketTitleEn, hasTicketBodyEn, hasntTicketTitleEn, hasntTicketBodyEn, hasTicketTitleAr,
              hasTicketBodyAr, hasntTicketTitleAr, hasntTicketBodyAr)
};

// The ticket price.
struct LeagueEntryFee {
  int coins = 0;
  int crystals = 0;
  int ticketPoints = 0;

  JSON_FIELDS(LeagueEntryFee, coins, crystals, ticketPoints)
};

struct LeagueGameParameters {
  int gameLength = 0;
  int entryPoints = 0;
  int winPoints = 0;
  int coinsEntryFee = 0;
  int crystalsEntryFee = 0;

  JSON_FIELDS(LeagueGameParameters, gameLength, entryPoints, winPoints, coinsEntryFee, crystalsEntryFee)
};

// Who may buy a ticket.
struct LeagueSubscriptionCriteria {
  bool vorlandsBadgeLastWeek = false;
  int topGlobalLastWeek = 0;
  int numberOfGamesPlayed = 0;
  int minimumLevel = 0;
  std::string country;
  bool subscriberOnly = false;
  bool vipOnly = false;
  bool allowGuest = false;

  JSON_FIELDS(LeagueSubscriptionCriteria, vorlandsBadgeLastWeek, topGlobalLastWeek, numberOfGamesPlayed,
              minimumLevel, country, subscriberOnly, vipOnly, allowGuest)
};

struct LeaguePrizesProducts {
  int id = 0;
  int amount = 0;

  JSON_FIELDS(LeaguePrizesProducts, id, amount)
};

struct LeaguePrizes {
  std::string physicalPrizes;
  int crystals = 0;
  int coins = 0;
  int vipDays = 0;
  std::optional<std::vector<LeaguePrizesProducts>> sheeshas;
  std::optional<std::vector<LeaguePrizesProducts>> taunts;

  JSON_FIELDS(LeaguePrizes, physicalPrizes, crystals, coins, vipDays, sheeshas, taunts)
};

// An absent schedule means a league that is neither offered nor running and has no rooms; a span
// that cannot be measured (no schedule, a date that does not read, no next room) is absent.
struct LeagueDataBO {
  std::optional<LeagueSchedule> leagueSchedule;
  std::optional<std::vector<LeagueRoomScheduleItem>> roomSchedule;
  std::optional<LeagueParameters> parameters;
  std::optional<LeagueEntryFee> ticketParameters;
  std::optional<LeagueGameParameters> gameParameters;
  std::optional<LeagueSubscriptionCriteria> subscriptionCriteria;
  std::optional<LeaguePrizes> prizes;

  // Strictly between the start and the end.
  bool leagueActiveNow() const;
  bool showLeagueGame() const;
  // The first room item open now (strictly inside its window); nullptr when none. Points into
  // roomSchedule.
  const LeagueRoomScheduleItem* CurrentOpenRoom() const;
  bool roomActiveNow() const;
  // The first room item whose opening is later than now; nullptr when none.
  const LeagueRoomScheduleItem* NextRoomSchedule() const;
  // Absent when no room opens later this week, so the screen shows no countdown to a room.
  std::optional<std::chrono::milliseconds> timeToNextOpenRoom() const;
  std::optional<std::chrono::milliseconds> TimeToLeagueEnd() const;
  std::optional<std::chrono::milliseconds> TimeToLeagueStart() const;
  // The countdown line; "league_ended" when the span is negative or cannot be measured.
  std::string TimeToString(bool includeLeaguePrefix) const;

  JSON_FIELDS(LeagueDataBO, leagueSchedule, roomSchedule, parameters, ticketParameters, gameParameters,
              subscriptionCriteria, prizes)
};
