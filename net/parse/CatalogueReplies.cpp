/*
 * Turns server replies on rooms, levels, app versions, online counts, closet items and clock
 * samples into records, most of them held in UserPrefs. On the main path GameDataURL stores the
 * raw reply and passes each mode's list to GameData, which fills one GameDataBO per room through
 * the readers of the anonymous namespace. Those readers refuse bad data by throwing, and the entry
 * point decides what becomes of it: RunGuarded, a catch that logs, or the caller. An event's dates
 * must be read before its tiers, because each tier's hash is built from the start date.
 */
#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "core/records/RecordJson.h"
#include "net/parse/ParseManager.h"
#include "net/parse/ReplyReading.h"
#include "net/rest/NetworkManager.h"
#include "net/rest/NetworkUtils.h"
#include "net/rest/ParseHelper.h"
#include "platform/crypto/Encoding.h"
#include "platform/crypto/Hash.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/text/Format.h"
#include "services/RateAppManager.h"

namespace {

namespace rr = reply_reading;
using nlohmann::json;
using reply_reading::FlagAt;
using reply_reading::IntAt;
using reply_reading::TextAt;
using Mode = GameSettingsBO::GAME_MODE;

// The layout is part of the text that TierHash digests, so changing it changes the hash of every
// tier.
constexpr std::string_view kDateTimePattern = "MM/dd/yyyy HH:mm:ss";

std::string Trimmed(std::string_view text) {
  // The range from tab to carriage return also covers line feed, vertical tab and form feed.
  // Blanks beyond ASCII are not trimmed.
  const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// A value the server sends as a text holding JSON. A value that already is an object or a list
// is taken as it stands; `holder` keeps what was parsed.
const json& EmbeddedJson(const json& value, json& holder) {
  // The result refers either to `value` or to `holder`, so the caller has to keep both alive for
  // as long as it reads from it.
  if (value.is_structured()) return value;
  // A null, a number or a boolean becomes a discarded document, the same as text that does not
  // parse. It is neither an object nor a list, so callers need one check for all these cases.
  holder =
      value.is_string() ? rr::Parse(value.get_ref<const std::string&>()) : json(json::value_t::discarded);
  return holder;
}

// The invariant culture's readings of a date text: ISO 8601 and the US general form.
platform::DateTime DateAt(const json& object, std::string_view key) {
  const json& value = rr::Required(object, key);
  if (value.is_string()) {
    const std::string text = Trimmed(value.get_ref<const std::string&>());
    if (const auto iso = platform::ParseIsoDate(text)) return *iso;
    // The first pattern that fits wins, after ISO 8601 has been tried. In the slashed forms the
    // month leads, so 3/5/2024 is 5 March.
    for (std::string_view pattern :
         {"M/d/yyyy H:mm:ss", "M/d/yyyy h:mm:ss tt", "M/d/yyyy H:mm", "M/d/yyyy", "yyyy-MM-dd H:mm:ss"}) {
      if (const auto date = platform::ParseDate(text, pattern)) return *date;
    }
  }
  // A list or an object is quoted by its kind, such as "array", and not by its content.
  throw ReplyFormatError("\"" + std::string(key) + "\" is not a date: \"" +
                         rr::Excerpt(value.is_structured() ? value.type_name() : rr::Text(value)) + "\"");
}

// An enumeration by its number or by a member name in any letter case.
template <NamedEnum E>
E EnumByNumberOrName(const json& value, std::string_view what) {
  const std::string text = rr::Text(value);
  // The number is tried first, and text that is no number falls through to the names. A number too
  // large for the type raises an overflow, which is not caught here and goes on to the caller.
  try {
    return static_cast<E>(ParseManager::ParseInt(text));
  } catch (const std::invalid_argument&) {
  }
  if (const std::optional<E> named = EnumExtensions::FromNameIgnoringCase<E>(Trimmed(text))) return *named;
  throw ReplyFormatError(std::string(what) + " names no member: \"" + rr::Excerpt(text) + "\"");
}

void ReadCommonRoomKeys(const json& room, GameDataBO& data) {
  data.AltCr = IntAt(room, "AltCr");
  data.EntryCr = IntAt(room, "EntryCr");
  // The GL fields take their values from the server's QuorinCoins keys, here and for the loss and
  // the win below.
  data.EntryGL = IntAt(room, "EntryQuorinCoins");
  data.LeavePenalty = IntAt(room, "LeavePenalty");
  data.LoseCr = IntAt(room, "LoseCr");
  data.LoseGL = IntAt(room, "LoseQuorinCoins");
  data.LoseXP = IntAt(room, "LoseQuorinXP");
  data.BugattiOnly = FlagAt(room, "BugattiOnly");
  data.AllowChat = FlagAt(room, "AllowChat");
  data.AllowTaunt = FlagAt(room, "AllowTaunt");
  data.HasChatCooldown = FlagAt(room, "HasChatCooldown");
  data.KolvisaGameTypeSettingsId = IntAt(room, "KolvisaGameTypeSettingsId");
  data.WinCr = IntAt(room, "WinCr");
  data.WinGL = IntAt(room, "WinQuorinCoins");
  data.WinXP = IntAt(room, "WinQuorinXP");
  data.MinQuorinLevel = IntAt(room, "MinQuorinLevel");
  const json& theme = rr::RequiredObject(room, "Theme");
  data.ThemeID = IntAt(theme, "ID");
  // Only a picture number counts; an address or a number beyond the field keeps the default.
  try {
    data.ThemeURLHi = ParseManager::ParseInt(TextAt(theme, "URLHi"));
  } catch (const std::invalid_argument&) {
  } catch (const std::overflow_error&) {
  }
  // The key has to be present, but its value may be null, and RoomType then keeps its default.
  if (const json& key = rr::Required(room, "Key"); !key.is_null()) data.RoomType = rr::Text(key);
}

RewardBO ReadTierReward(const json& element) {
  const json& reward = rr::AsObject(element, "a tier reward");
  RewardBO out;
  // The name may be missing altogether, which leaves the record's default; that is why it goes
  // through Find, unlike the keys below.
  if (const json* name = rr::Find(reward, "name")) out.Name = rr::Text(*name);
  out.ProductID = IntAt(reward, "productID");
  out.Quantity = IntAt(reward, "quantity");
  out.PurchaseOptionID = IntAt(reward, "purchaseOptionID");
  out.rewardID = IntAt(reward, "rewardID");
  out.BundleID = IntAt(reward, "bundleID");
  out.Description = TextAt(reward, "description");
  out.DescriptionAr = TextAt(reward, "descriptionAr");
  const std::string type = TextAt(reward, "rewardType");
  const auto named = EnumExtensions::FromNameIgnoringCase<RewardBO::RewardType>(Trimmed(type));
  // An unknown type is not skipped. The exception passes up through the tier, the event and
  // GameData, so one such reward stops the reading of the whole mode.
  if (!named) throw ReplyFormatError("\"rewardType\" names no reward type: \"" + rr::Excerpt(type) + "\"");
  out.rewardType = *named;
  return out;
}

// The item rewards of a tier: the currencies are paid through the tier's own amounts.
std::vector<RewardBO> ReadTierRewards(const json& value) {
  json holder;
  const json& list = EmbeddedJson(value, holder);
  std::vector<RewardBO> rewards;
  // Null, unreadable text or any other value that is not a list gives a tier without item rewards
  // instead of an error.
  if (!list.is_array()) return rewards;
  for (const json& element : list) {
    // The element is read in full before its type is looked at, so a malformed currency reward
    // still throws although it would have been dropped.
    RewardBO reward = ReadTierReward(element);
    if (reward.rewardType == RewardBO::RewardType::Crystals ||
        reward.rewardType == RewardBO::RewardType::Coins)
      continue;
    rewards.push_back(std::move(reward));
  }
  return rewards;
}

// Tells the tiers of different events apart; nothing in the client reads it back.
std::string TierHash(platform::DateTime start, std::string_view tierEn) {
  // A tier "Gold" of an event starting on 5 March 2024 at 18:00 digests "03/05/2024 18:00:00Gold".
  // The result is 32 upper-case hex digits.
  return platform::ToHex(platform::Md5(platform::FormatDate(start, kDateTimePattern) + std::string(tierEn)),
                         platform::HexCase::Upper);
}

RotatingGames ReadTier(const json& element, GameDataBO& room) {
  const json& tier = rr::AsObject(element, "an event tier");
  RotatingGames out;
  out.rotatingGameID = IntAt(tier, "rotatingGameID");
  // Each tier overwrites the room's id, so after the loop in ReadEventObject the room carries the
  // id of its last tier.
  room.rotatingGameId = out.rotatingGameID;
  out.rotatingGameSubID = IntAt(tier, "rotatingGameSubID");
  out.winAmount = IntAt(tier, "winAmount");
  out.winRelative = IntAt(tier, "winRelative");
  out.entryAmount = IntAt(tier, "entryAmount");
  out.entryRelative = IntAt(tier, "entryRelative");
  out.winCurrency = TextAt(tier, "winCurrency");
  out.entryCurrency = TextAt(tier, "entryCurrency");
  const json& names = rr::RequiredObject(tier, "tier");
  out.tierEn = TextAt(names, "en");
  out.tierAr = TextAt(names, "ar");
  out.rewards = ReadTierRewards(rr::Required(tier, "rewards"));
  // StartDate must already be set on the room at this point; ReadEventKeys reads the dates before
  // the event object for this reason.
  out.idHash = TierHash(room.StartDate, out.tierEn);
  return out;
}

void ReadEventObject(const json& value, GameDataBO& room) {
  // `event` may refer into this document, so it has to live until the end of the function.
  json holder;
  const json& event = rr::AsObject(EmbeddedJson(value, holder), "\"RotatingGameObject2\"");
  room.length = IntAt(event, "length");
  // The server sends a number here: 0 or below means no extra life, anything above allows it.
  room.AllowExtraLife = IntAt(event, "allowExtraLife") > 0;
  room.LifeCrystalCost = IntAt(event, "lifeCrystalCost");
  const json& body = rr::RequiredObject(event, "body");
  const json& title = rr::RequiredObject(body, "title");
  room.TitleEN = TextAt(title, "en");
  room.TitleAR = TextAt(title, "ar");
  const json& description = rr::RequiredObject(body, "description");
  room.descriptionEN = TextAt(description, "en");
  room.descriptionAR = TextAt(description, "ar");
  const json& games = rr::RequiredList(event, "games");
  std::vector<RotatingGames> tiers;
  tiers.reserve(games.size());
  for (const json& element : games) tiers.push_back(ReadTier(element, room));
  // The tiers are handed over once all of them have been read, so the room does not end up with a
  // partial list.
  room.rotatingGames = std::move(tiers);
}

void ReadEventKeys(const json& room, GameDataBO& data) {
  // Keep the dates ahead of ReadEventObject, which hashes StartDate into every tier.
  data.StartDate = DateAt(room, "StartDate");
  data.EndDate = DateAt(room, "EndDate");
  data.RotatingLives = IntAt(room, "RotatingLives");
  data.eventType = EnumByNumberOrName<GameDataBO::EventType>(rr::Required(room, "RotatingEventType"),
                                                             "\"RotatingEventType\"");
  ReadEventObject(rr::Required(room, "RotatingGameObject2"), data);
}

// Entry fees and prizes in the order the server lists them, so the slider runs as sent.
std::vector<BettingRange> ReadFriendSlider(const json& value) {
  // A plain json object iterates its keys sorted as text, which would put "1000" before "200". The
  // ordered type keeps the order of the text it parses. It starts out discarded, so a value that
  // is neither text nor an object fails the check below.
  nlohmann::ordered_json ordered(nlohmann::ordered_json::value_t::discarded);
  if (value.is_string()) {
    // Checked first: the ordered reading is only done on a document known to be shallow.
    const std::string& text = value.get_ref<const std::string&>();
    if (!rr::Parse(text).is_discarded()) ordered = nlohmann::ordered_json::parse(text, nullptr, false);
  } else if (value.is_object()) {
    ordered = nlohmann::ordered_json::parse(value.dump(), nullptr, false);
  }
  if (!ordered.is_object()) throw ReplyFormatError("\"FriendSlider\" is not a JSON object");
  const auto slider = ordered.find("slider");
  if (slider == ordered.end()) throw ReplyFormatError("the key \"slider\" is missing");
  if (!slider->is_object()) throw ReplyFormatError("\"slider\" is not an object");
  std::vector<BettingRange> ranges;
  ranges.reserve(slider->size());
  for (const auto& [entry, prize] : slider->items()) {
    // The key is the entry fee and the value the prize: {"100": 180} gives entry 100 and prize
    // 180. The prize goes through text because rr::Int takes a plain json value and this one
    // belongs to the ordered type.
    ranges.emplace_back(ParseManager::ParseInt(entry), rr::Int(json::parse(prize.dump())));
  }
  return ranges;
}

LeagueDataBO ReadLeague(const json& value) {
  json holder;
  const json& document = EmbeddedJson(value, holder);
  // Text that does not parse is refused here, before the record reader is given a document without
  // content.
  if (document.is_discarded()) throw RecordReadError("\"LeagueGameObject\" is not a JSON document");
  LeagueDataBO league = RecordJson::FromNode<LeagueDataBO>(document);
  if (league.roomSchedule) {
    // Items whose opening cannot be computed go last; equal openings keep the server's order.
    std::vector<std::pair<std::optional<platform::DateTime>, LeagueRoomScheduleItem>> keyed;
    // The opening is computed once per item, so the sort compares fixed values. Passing
    // std::move(item) beside the call is fine: it is just a cast, and the item is moved when the
    // pair is built, after both arguments are evaluated.
    for (auto& item : *league.roomSchedule) keyed.emplace_back(item.NextStartDate(), std::move(item));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
      // An item with a date goes before one without, and two items without a date count as equal.
      // stable_sort needs such a consistent order, and comparing the empty optionals by value
      // would be undefined.
      if (!a.first || !b.first) return a.first.has_value() && !b.first.has_value();
      return *a.first < *b.first;
    });
    league.roomSchedule->clear();
    for (auto& [start, item] : keyed) league.roomSchedule->push_back(std::move(item));
  }
  return league;
}

// The match is exact, letter case included. The five names are the ones GameDataURL passes in; for
// any other, GameData leaves the room's gameMode at its default.
std::optional<Mode> ModeOf(std::string_view mode) {
  if (mode == "FFA") return Mode::CASUAL;
  if (mode == "Premium") return Mode::VIP;
  if (mode == "Rotating") return Mode::ROTATING;
  if (mode == "Friendly") return Mode::FRIENDS;
  if (mode == "League") return Mode::LEAGUE;
  return std::nullopt;
}

// The attribute groups "{id|name|colour}{...}"; a group that is not three fields stays empty.
std::vector<ClosetAttributesBO> ReadAttributeGroups(std::string_view text) {
  std::vector<ClosetAttributesBO> groups;
  std::size_t start = 0;
  // Both braces act as separators, so "{1|Red|F00}{2|Blue|00F}" splits into two filled pieces with
  // empty ones around them, which are skipped. At the end of the text `end` equals the size and
  // `start` moves one past it, which ends the loop.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find_first_of("{}", start), text.size());
    const std::string_view piece = text.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    while (from <= piece.size()) {
      const std::size_t bar = std::min(piece.find('|', from), piece.size());
      // Empty fields are dropped and not counted: "1||F00" gives two parts, fails the test for
      // three and is stored as a blank group.
      if (bar > from) parts.push_back(piece.substr(from, bar - from));
      from = bar + 1;
    }
    ClosetAttributesBO group;
    if (parts.size() == 3) {
      // An id that is not a number throws, so it fails the whole item, unlike a wrong number of
      // fields.
      group.Id = ParseManager::ParseInt(Trimmed(parts[0]));
      group.Name = Trimmed(parts[1]);
      group.ColorCode = Trimmed(parts[2]);
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

// The object under `key`, or null for a JSON null there (the record keeps its fresh value).
const json* ObjectOrNullAt(const json& object, std::string_view key) {
  const json& value = rr::Required(object, key);
  if (value.is_null()) return nullptr;
  return &rr::AsObject(value, "\"" + std::string(key) + "\"");
}

// Follows the path group, "Coins", "Multiplier": with {"Matching": {"Coins": {"Multiplier": 1.5}}}
// the group "Matching" gives 1.5. A null at either of the first two levels means no boost and
// gives 0.
float CoinsMultiplier(const json& boost, std::string_view group) {
  const json* byKind = ObjectOrNullAt(boost, group);
  if (!byKind) return 0;
  const json* coins = ObjectOrNullAt(*byKind, "Coins");
  if (!coins) return 0;
  return rr::SingleAt(*coins, "Multiplier");
}

std::optional<std::string_view> ServerDateText(const json& value, std::string& holder) {
  if (value.is_null()) return std::nullopt;
  if (value.is_structured()) throw ReplyFormatError("a server date is " + std::string(value.type_name()));
  holder = rr::Text(value);
  // The view points into `holder`, so it is valid until that string is changed or destroyed.
  return holder;
}

// The failures LevelsInfo writes to the in-app log: the engine's as well as overflows.
template <typename Read>
void LoggingEngineAndOverflow(Read read) {
  // An exception that is none of the three kinds below passes through to the caller of LevelsInfo.
  try {
    read();
  } catch (const ParseManager::EngineFailure& e) {
    GameManager::addDataToString(std::string("Exception : ") + e.what(), false);
  } catch (const platform::LayoutError& e) {
    GameManager::addDataToString(std::string("Exception : ") + e.what(), false);
  } catch (const std::overflow_error& e) {
    GameManager::addDataToString(std::string("Exception : ") + e.what(), false);
  }
}

}  // namespace

void ParseManager::GameDataURL(const std::string& response) {
  if (response.empty()) return;
  const json reply = rr::Parse(response);
  // An error answer has to be turned away before the save below, or it would replace the stored
  // catalogue.
  if (!reply.is_object() || rr::IsErrorAnswer(reply)) {
    platform::Console::Warning("[ParseManager] GAMEDATA_URL: no catalogue in the reply: " +
                               rr::Excerpt(response));
    return;
  }
  // The raw text is saved before any room is read, so it is kept even when a room turns out to be
  // malformed.
  UserPrefs::SaveGameDataInfo(response);
  RunGuarded([&] {
    for (std::string_view mode : {"FFA", "Premium", "Rotating", "Friendly", "League"}) {
      // A mode that is absent or null keeps the rooms it had. A mode that throws ends the loop:
      // the modes before it stay updated, while the later ones and VIPArenaOpened are not reached.
      const json* list = rr::Find(reply, mode);
      if (list && !list->is_null()) GameData(*list, mode);
    }
    if (const json* vip = rr::Find(reply, "VIPArenaOpened"))
      UserPrefs::GameData.VIPArenaOpened = rr::Flag(*vip);
  });
}

void ParseManager::GameData(const nlohmann::json& list, std::string_view mode) {
  const json& rooms = rr::AsList(list, "\"" + std::string(mode) + "\"");
  // An empty list leaves the stored rooms untouched, and it also guarantees that read.front()
  // exists further down.
  if (rooms.empty()) return;
  const std::optional<Mode> gameMode = ModeOf(mode);
  // The list is sized once and never grows, so the reference `data` stays valid while its room is
  // filled.
  std::vector<GameDataBO> read(rooms.size());
  for (std::size_t i = 0; i < rooms.size(); ++i) {
    const json& room = rr::AsObject(rooms[i], "a room");
    GameDataBO& data = read[i];
    ReadCommonRoomKeys(room, data);
    if (gameMode) data.gameMode = *gameMode;
    if (mode == "Rotating") {
      data.GameFor = TextAt(room, "GameFor");
      if (data.GameFor == "Current") {
        // The request needs KolvisaGameTypeSettingsId, which ReadCommonRoomKeys has just filled.
        // It starts before the event keys are read, so a malformed event does not hold it back.
        StartOnParser(NetworkManager::Request(Constants::UPDATE_LIFE_REWARD, UserPrefs::MemberInfo.Id,
                                              data.KolvisaGameTypeSettingsId),
                      "the life-reward check of the current event");
      }
      ReadEventKeys(room, data);
    } else if (mode == "Friendly") {
      data.BettingRanges = ReadFriendSlider(rr::Required(room, "FriendSlider"));
    } else if (mode == "League") {
      const json* league = rr::Find(room, "LeagueGameObject");
      if (league && !league->is_null()) {
        data.LeagueData = ReadLeague(*league);
        // League is a single record and not a list. It is stored at once, after LeagueData is set
        // so that the copy includes it, and with several such rooms the last one stays.
        UserPrefs::GameData.League = data;
      }
    }
  }
  // The stored rooms are replaced after every room has been read, so a room that throws leaves the
  // old list in place. League has no branch here because it was stored in the loop.
  if (mode == "FFA") {
    UserPrefs::GameData.FFA = std::move(read);
  } else if (mode == "Premium") {
    UserPrefs::GameData.Premium = std::move(read);
  } else if (mode == "Rotating") {
    UserPrefs::GameData.Rotating = std::move(read);
  } else if (mode == "Friendly") {
    // The friendly mode keeps one record, the first room of the list; further rooms are read and
    // dropped.
    UserPrefs::GameData.Friendly = std::move(read.front());
  }
}

void ParseManager::LevelsInfo(const std::string& response) {
  LoggingEngineAndOverflow([&] {
    const json reply = rr::Parse(response);
    if (!reply.is_object()) return;
    const json& data = rr::Required(reply, "Data");
    // A "Data" that is no list, null included, keeps the level table as it is, whereas an empty
    // list replaces it with an empty one.
    if (!data.is_array()) return;
    std::vector<LevelInfoBO> levels;
    levels.reserve(data.size());
    for (const json& element : data) {
      const json& row = rr::AsObject(element, "a level row");
      LevelInfoBO level;
      level.QuorinLevel = rr::JsonInt(rr::Required(row, "QuorinLevel"));
      level.QuorinRank = rr::JsonString(rr::Required(row, "QuorinRank"));
      level.QuorinXP = rr::JsonLong(rr::Required(row, "QuorinXP"));
      level.Crystals = rr::JsonInt(rr::Required(row, "CrystalsAwarded"));
      levels.push_back(std::move(level));
    }
    // Sorted by level whatever order the server uses; rows with the same level keep their order
    // from the reply.
    std::stable_sort(levels.begin(), levels.end(), [](const LevelInfoBO& a, const LevelInfoBO& b) {
      return a.QuorinLevel < b.QuorinLevel;
    });
    UserPrefs::LevelsInfo = std::move(levels);
  });
}

void ParseManager::VersionsInfo(const std::string& response) {
  const json reply = rr::Parse(response);
  if (!reply.is_array()) {
    // The empty text ends a failed request, which the REST client has logged already.
    if (!response.empty()) {
      platform::Console::Warning("[ParseManager] DEVICE_VERSION: the reply is not a list of versions: \"" +
                                 rr::LineExcerpt(response) + "\"");
    }
    return;
  }
  // A null text reads as empty; any other kind is refused.
  const auto text = [](const json& row, std::string_view key) {
    const json& value = rr::Required(row, key);
    return value.is_null() ? std::string() : rr::JsonString(value);
  };
  std::vector<RawVersionInfo> rows;
  rows.reserve(reply.size());
  for (const json& element : reply) {
    const json& row = rr::AsObject(element, "a version row");
    RawVersionInfo version;
    version.DeviceType = text(row, "DeviceType");
    version.Mandatory = rr::JsonBool(rr::Required(row, "Mandatory"));
    version.Version = text(row, "Version");
    version.VersionDate = text(row, "VersionDate");
    version.UpdateUrl = text(row, "UpdateUrl");
    rows.push_back(std::move(version));
  }
  // The reset waits until every row has been read, so a malformed row leaves the earlier version
  // info. A valid list without the Android row leaves it blank.
  UserPrefs::AppVersion = AppVersionBO{};
  const auto android = std::find_if(
      rows.begin(), rows.end(), [](const RawVersionInfo& row) { return row.DeviceType == "quorinAndroid"; });
  if (android == rows.end()) {
    platform::Console::Warning("[ParseManager] DEVICE_VERSION: no \"quorinAndroid\" row; no remote version");
    return;
  }
  UserPrefs::AppVersion.remoteVersion = android->Version;
  UserPrefs::AppVersion.mandatory = android->Mandatory;
  UserPrefs::AppVersion.androidAppLink = android->UpdateUrl;
  // This comes after the version fields are set, and is left out while no RateAppManager exists.
  if (RateAppManager* rate = RateAppManager::Instance()) rate->InitRateString();
}

void ParseManager::PlayersOnline(const std::string& response) {
  // Read and dropped: the reply is checked, nothing is stored.
  try {
    const json reply = rr::Parse(response);
    RewardBO reward;
    reward.rewardType =
        EnumByNumberOrName<RewardBO::RewardType>(rr::Required(reply, "rewardType"), "\"rewardType\"");
    reward.Quantity = IntAt(reply, "amount");
  } catch (const std::exception& e) {
    // A reply that fails the check shows up as an entry in the in-app log and does not reach the
    // caller.
    GameManager::addDataToString(std::string("Exception : ") + e.what(), false);
  }
}

void ParseManager::ParseRateAppInfo(const std::string& response) {
  // Nothing stored: the rate-app flow keeps the record it has.
  if (response.empty()) return;
  RunGuarded([&] {
    const json document = rr::Parse(response);
    if (document.is_discarded()) {
      throw RecordReadError("the stored RateAppInfo is not JSON: \"" + rr::Excerpt(response) + "\"");
    }
    // The old record is replaced once FromNode has returned, so a document it refuses leaves the
    // record unchanged.
    UserPrefs::RateAppInfo = RecordJson::FromNode<RateAppInfoBO>(document);
  });
}

void ParseManager::OnlinePlayerCountParse(const std::string& response) {
  if (response.empty()) return;
  const json reply = rr::Parse(response);
  platform::Console::Log("+++--- " + response);
  RunGuarded([&] {
    const json* data = rr::Find(reply, "Data");
    if (!data) return;
    const json& rows = rr::AsList(*data, "\"Data\"");
    // The counts are cleared after "Data" has proved to be a list, so a wrong kind of value keeps
    // them. If a later row throws, the rows stored before it remain.
    UserPrefs::PlayersOnline.Data.clear();
    for (const json& element : rows) {
      const json& row = rr::AsObject(element, "an online count");
      const std::string type = TextAt(row, "type");
      // Both counts start afresh for each row, so a row cannot take over the numbers of the one
      // before it.
      int players = 0;
      int games = 0;
      ParseHelper::TryGetIntValue(&row, "countPlayers", players);
      ParseHelper::TryGetIntValue(&row, "countGames", games);
      // emplace does not overwrite: on a repeated type the first count stays and the exception
      // ends the reading.
      if (!UserPrefs::PlayersOnline.Data.emplace(type, PlayersOnlineBO::PlayersOnlineData(players, games))
               .second) {
        throw ReplyFormatError("the room \"" + rr::Excerpt(type) + "\" is counted twice");
      }
    }
  });
}

ClosetItemsBO ParseManager::ItemsT(const nlohmann::json& item) {
  const json& object = rr::AsObject(item, "an item");
  ClosetItemsBO out;
  std::string dateText;
  // The same dateText serves both dates. Each view is used up by its conversion before the next
  // call writes over the string, so the two calls must not be merged or reordered.
  out.PurchaseDate =
      GameManager::ConvertStringToDate(ServerDateText(rr::Required(object, "PurchaseDate"), dateText));
  out.ServerTime =
      GameManager::ConvertStringToDate(ServerDateText(rr::Required(object, "ServerTime"), dateText));
  out.ArticleTypeId = IntAt(object, "ArticleTypeId");
  out.BuildTime = IntAt(object, "BuildTime");
  out.GarageSpace = IntAt(object, "GarageSpace");
  out.Gender = IntAt(object, "Gender");
  out.Id = IntAt(object, "Id");
  out.Prestige = IntAt(object, "Prestige");
  out.ProductId = IntAt(object, "ProductId");
  out.ProductQuantity = IntAt(object, "ProductQuantity");
  out.Quantity = IntAt(object, "Quantity");
  out.Consumable = FlagAt(object, "Consumable");
  out.IsActive = FlagAt(object, "IsActive");
  out.IsWearing = FlagAt(object, "IsWearing");
  out.Name = TextAt(object, "Name");
  out.Description = TextAt(object, "Description");
  // The Arabic texts must be present but may be null, in which case the record keeps its default.
  if (const json& name = rr::Required(object, "Name_Ar"); !name.is_null()) out.Name_AR = rr::Text(name);
  if (const json& text = rr::Required(object, "Description_Ar"); !text.is_null()) {
    out.Description_AR = rr::Text(text);
  }
  out.CrystalPrice = IntAt(object, "CrystalsPrice");
  if (const json* shop = ObjectOrNullAt(object, "ShopType")) {
    if (const json& text = rr::Required(*shop, "Description"); !text.is_null()) {
      out.shopType.Description = rr::Text(text);
    }
    out.shopType.Id = IntAt(*shop, "Id");
    out.shopType.Name = TextAt(*shop, "Name");
  }
  // Empty text leaves the attribute list as the record creates it.
  if (const std::string groups = TextAt(object, "Attributes"); !groups.empty()) {
    out.Attributes = ReadAttributeGroups(groups);
  }
  json holder;
  // The boosts come as an object or as text holding one. Anything else, such as null or unreadable
  // text, leaves the three values at their defaults.
  if (const json& special = EmbeddedJson(rr::Required(object, "SpecialAttributes"), holder);
      special.is_object()) {
    out.SpecialAttributes.GLBoostVal = IntAt(special, "GLBoost");
    out.SpecialAttributes.XPBoostVal = IntAt(special, "XPBoost");
    out.SpecialAttributes.fixedBoostVal = IntAt(special, "fixedBoost");
  }
  if (const json* boost = ObjectOrNullAt(object, "BoostData")) {
    out.BoostData.Class = IntAt(*boost, "Class");
    out.BoostData.MatchingCoins = CoinsMultiplier(*boost, "Matching");
    out.BoostData.OtherCoins = CoinsMultiplier(*boost, "Other");
  }
  return out;
}

void ParseManager::removeEntity(int id) {
  GeneralNotificationsBO& notifications = UserPrefs::generalNotifications;
  // The id goes on the ignore list first, so this happens even when no notifications are loaded
  // and the method returns on the next line.
  notifications.AddToIgnoreList(id, false, false, false);
  if (!notifications.items) return;
  std::vector<Items>& items = *notifications.items;
  // Total limits the search but cannot lead past the list: with 10 items and a Total of 3 the
  // first three are examined, with a Total of 20 all ten, and with a negative Total none.
  const std::size_t examined =
      std::min(items.size(), static_cast<std::size_t>(std::max(notifications.Total, 0)));
  for (std::size_t i = 0; i < examined; ++i) {
    // The entry is blanked and not erased, so the list keeps its length and the other items their
    // positions. Every examined item with this id is blanked, not just the first.
    if (items[i].Id == id) items[i].Id = 0;
  }
}

void ParseManager::OnTimeSync(const std::string& response) {
  // The end of a failed request (its last attempt was already logged): no sample, the drift stays.
  if (response.empty()) return;
  const nlohmann::json document = record_json::ParseDocument(response);
  // A sample missing a field would read as time 0 and be taken as a clock decades off.
  if (!document.is_object() || !record_json::FindKey(document, "t1") ||
      !record_json::FindKey(document, "t2")) {
    // The quoted reply is cut to 80 characters, so a long error page does not flood the message.
    throw RecordReadError("TIME_SYNC reply is not a clock sample: \"" + response.substr(0, 80) + "\"");
  }
  const auto sample = RecordJson::FromNode<TimeSyncBO>(document);
  NetworkUtils::ProcessPing(sample.t1, sample.t2);
}
