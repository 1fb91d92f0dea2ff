// Reward, chest, deal and lives replies: the bonuses, the free gift, the arena lives, the daily
// deals and reward calendar, the free VIP reward, chests and their placements.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/JsonConvert.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/records/RecordJson.h"
#include "net/links/ShopLink.h"
#include "net/parse/ParseManager.h"
#include "net/parse/ReplyReading.h"
#include "platform/engine/Console.h"
#include "platform/text/Ascii.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"

namespace {

namespace rr = reply_reading;
using nlohmann::json;
using reply_reading::IntAt;
using reply_reading::ServerDateAt;
using reply_reading::SingleAt;
using reply_reading::TextAt;

// The invariant culture's general date form.
constexpr std::string_view kDatePattern = "MM/dd/yyyy HH:mm:ss";

// Surrounding ASCII space and letter case are forgiven, an unknown name is not: the exception
// abandons the reply being read, so callers should store their record after this returns.
RewardBO::RewardType RewardTypeAt(const json& object, std::string_view key) {
  const std::string text = TextAt(object, key);
  const auto named =
      EnumExtensions::FromNameIgnoringCase<RewardBO::RewardType>(platform::TrimAsciiSpace(text));
  if (!named)
    throw ReplyFormatError("\"" + std::string(key) + "\" names no reward type: \"" + rr::Excerpt(text) +
                           "\"");
  return *named;
}

// A placement by its exact member name or by the number of a member; absent otherwise.
std::optional<AdsPlacement> PlacementNamed(std::string_view text) {
  AdsPlacement placement = AdsPlacement::None;
  // The name is tried first; the number is a fallback for replies that send the member's value
  // instead.
  if (EnumExtensions::TryParse(AdsPlacement{}, text, placement)) return placement;
  try {
    const std::int32_t number = ParseManager::ParseInt(text);
    // The number is looked up among the members instead of being cast, so a value that belongs to
    // no member comes back as absent and not as an unnamed placement.
    for (const auto& [member, name] : EnumNames(AdsPlacement{}))
      if (static_cast<std::int32_t>(member) == number) return member;
  } catch (const std::invalid_argument&) {
  } catch (const std::overflow_error&) {
  }
  return std::nullopt;
}

// A reply with nothing in it: the record is cleared rather than read.
bool Blank(std::string_view response) {
  return platform::TrimAsciiSpace(response).empty();
}

// Returns void so that a handler can log and leave in one statement, "return Unreadable(...)". The
// caller must not have stored anything yet, or the "nothing stored" in the message would be
// untrue.
void Unreadable(std::string_view kind, std::string_view why, std::string_view response) {
  platform::Console::Warning("[ParseManager] " + std::string(kind) + ": " + std::string(why) +
                             "; nothing stored: \"" + rr::LineExcerpt(response) + "\"");
}

// The keys read here are all required, so one missing key throws and the half-filled deal is lost
// with it. Some keys differ from the field they fill: "ImageUrl" goes to ImageURL, "TimeStart" to
// StartDate and "TimeEnd" to EndDate.
DataDailyDeals ReadDeal(const json& element) {
  const json& deal = rr::AsObject(element, "a daily deal");
  DataDailyDeals out;
  out.CoinsAmount = IntAt(deal, "CoinsAmount");
  out.CrystalsAmount = IntAt(deal, "CrystalsAmount");
  out.PurchaseOptionId = IntAt(deal, "PurchaseOptionId");
  out.ImageURL = TextAt(deal, "ImageUrl");
  out.ImageURLAr = TextAt(deal, "ImageUrlAr");
  out.NormalPrice = SingleAt(deal, "NormalPrice");
  out.OfferPrice = SingleAt(deal, "OfferPrice");
  out.ShopProductAndroid = TextAt(deal, "ShopProductAndroid");
  out.ShopProductIOS = TextAt(deal, "ShopProductIOS");
  out.TextAr = TextAt(deal, "TextAr");
  out.TextEn = TextAt(deal, "TextEn");
  out.TitleAr = TextAt(deal, "TitleAr");
  out.TitleEn = TextAt(deal, "TitleEn");
  out.StartDate = ServerDateAt(deal, "TimeStart");
  out.EndDate = ServerDateAt(deal, "TimeEnd");
  return out;
}

// These keys begin with a small letter, unlike those of a daily deal, and lookups are exact, so
// the spelling matters. A missing key or an unknown reward type throws and gives up the whole
// calendar in Rewards.
RewardBO ReadDailyReward(const json& element) {
  const json& reward = rr::AsObject(element, "a daily reward");
  RewardBO out;
  out.Description = TextAt(reward, "description");
  out.DescriptionAr = TextAt(reward, "descriptionAr");
  out.Name = TextAt(reward, "name");
  out.ProductID = IntAt(reward, "productID");
  out.Quantity = IntAt(reward, "quantity");
  out.PurchaseOptionID = IntAt(reward, "purchaseOptionID");
  out.rewardID = IntAt(reward, "rewardID");
  out.BundleID = IntAt(reward, "bundleID");
  out.Day = IntAt(reward, "day");
  out.rewardType = RewardTypeAt(reward, "rewardType");
  return out;
}

// Hours, a colon and minutes; the empty text is no time at all.
std::chrono::milliseconds TimeLeft(std::string_view text) {
  if (text.empty()) return std::chrono::milliseconds{0};
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos)
    throw ReplyFormatError("\"timeLeftNextReward\" is not hours:minutes: \"" + rr::Excerpt(text) + "\"");
  // The text is split at the first colon: "5:30" gives 5 hours and 30 minutes, 19,800,000 ms.
  // Minutes are not limited to 59, so "0:90" is ninety minutes.
  const std::int32_t hours = ParseManager::ParseInt(text.substr(0, colon));
  const std::int32_t minutes = ParseManager::ParseInt(text.substr(colon + 1));
  return std::chrono::hours{hours} + std::chrono::minutes{minutes};
}

// The object holding "Data": the reply itself, or the one element a converted XML document
// wraps it in.
const json* DataHolder(const json& reply) {
  if (!reply.is_object()) return nullptr;
  if (rr::Find(reply, "Data")) return &reply;
  // A wrapped reply looks like {"root": {"Data": ...}}: one key whose value is an object. That
  // inner object is returned without checking that it holds "Data", so the caller has to look the
  // key up again.
  if (reply.size() == 1 && reply.begin()->is_object()) return &*reply.begin();
  return nullptr;
}

}  // namespace

// Serves more than one kind of bonus reply. VideoBonus is replaced by an empty record before
// parsing, so a reply that cannot be read does not leave the previous bonus showing.
void ParseManager::DailyBonus(const std::string& response, ParserType kind) {
  platform::Console::Log(response);
  UserPrefs::VideoBonus = BonusBO{};
  RunGuarded([&] {
    const json reply = rr::Parse(response);
    if (!reply.is_object()) return;
    // The record already stored is filled in place, as the one the later store names.
    BonusBO& bonus = *UserPrefs::VideoBonus;
    // Fields go straight into the stored record, so a missing "Coins" throws with NextTime and
    // Status already written to VideoBonus.
    bonus.NextTime = TextAt(reply, "NextTime");
    bonus.Status = TextAt(reply, "Status");
    bonus.Coins = rr::LongAt(reply, "Coins");
    // The copy comes last, after the three reads succeeded; a throw above leaves DailyBonus as it
    // was.
    if (kind == ParserType::DAILY_BONUS) UserPrefs::DailyBonus = bonus;
  });
}

// Three outcomes: a blank reply removes the stored reward, a readable one replaces it, and an
// unreadable one is logged and keeps it. Reading into a local record first is what makes the last
// case hold.
void ParseManager::RandomReward(const std::string& response) {
  if (Blank(response)) {
    UserPrefs::RandomReward.reset();
    return;
  }
  RandomRewardsBO reward;
  std::string why;
  if (!RecordJson::TryRead(response, reward, &why)) return Unreadable("RANDOM_REWARD", why, response);
  UserPrefs::RandomReward = std::move(reward);
}

void ParseManager::RotatingLives(const std::string& response) {
  if (Blank(response)) {
    // Blank stores a default record here, where RandomReward leaves none at all.
    UserPrefs::RotatingLives = RotatingLivesBO{};
    return;
  }
  RotatingLivesBO lives;
  std::string why;
  if (!RecordJson::TryRead(response, lives, &why)) return Unreadable("ROTATING_LIVES", why, response);
  UserPrefs::RotatingLives = lives;
}

// A blank reply gets no special treatment here; it has to read as a record like any other.
void ParseManager::DailyVideoReward(const std::string& response) {
  BonusBO read;
  std::string why;
  if (!RecordJson::TryRead(response, read, &why)) return Unreadable("DAILY_VIDEO_REWARD", why, response);
  if (!read.Data) return Unreadable("DAILY_VIDEO_REWARD", "no \"Data\" with the coins", response);
  // A fresh record takes over the coins alone, so whatever else the reply carried, such as a
  // status or a next time, does not reach VideoBonus.
  BonusBO bonus;
  bonus.Coins = read.Data->Coins;
  UserPrefs::VideoBonus = std::move(bonus);
}

// The result is built in a local record and stored at one of three exits: no JSON object, a status
// or data that rules out deals, and the full list. An exception in between skips the store, and
// the earlier deals stay.
void ParseManager::DailyDeals(const std::string& response) {
  platform::Console::Log("Daily Deals : " + response);
  RunGuarded([&] {
    DailyDealsBO deals;
    const json reply = rr::Parse(response);
    if (!reply.is_object()) {
      // A reply that is no object is stored as a result of its own, status -1 with a localized
      // message, so the earlier deals are replaced and not kept.
      deals.Status = -1;
      deals.Message = GameManager::ArabicFix(platform::Localization::Get("FB_NOT_CONNECT"));
      UserPrefs::DailyDeals = std::move(deals);
      return;
    }
    // Status and Message are optional and keep the record's defaults when absent, but a Status
    // that is present and not an integer throws.
    if (const json* status = rr::Find(reply, "Status")) deals.Status = rr::Int(*status);
    if (const json* message = rr::Find(reply, "Message")) deals.Message = rr::Text(*message);
    const json* data = rr::Find(reply, "Data");
    // A non-zero status wins even if deals were sent along: the status and message are stored and
    // the list is not read.
    if (deals.Status != 0 || !data || data->is_null()) {
      UserPrefs::DailyDeals = std::move(deals);
      return;
    }
    const json& list = rr::AsList(*data, "\"Data\"");
    std::vector<DataDailyDeals> read;
    read.reserve(list.size());
    for (const json& element : list) {
      // One bad deal throws and drops the whole list. The reference taken next is used before
      // another push_back, which could otherwise invalidate it.
      read.push_back(ReadDeal(element));
      const DataDailyDeals& deal = read.back();
      platform::Console::Log("ImageURL\t" + deal.ImageURL);
      platform::Console::Log("Time Start\t:\t" + platform::FormatDate(deal.StartDate, kDatePattern));
      platform::Console::Log("Time End\t:\t" + platform::FormatDate(deal.EndDate, kDatePattern));
    }
    deals.Data = std::move(read);
    UserPrefs::DailyDeals = std::move(deals);
  });
}

// The calendar is replaced as a whole or not at all: everything is read into a local record, and
// the store is the last step inside the try.
void ParseManager::Rewards(const std::string& response) {
  try {
    const json reply = rr::Parse(response);
    if (!reply.is_object()) {
      platform::Console::Warning(
          "[ParseManager] REWARDS: the reply is not an object; the calendar stays: \"" +
          rr::LineExcerpt(response) + "\"");
      return;
    }
    const json& data = rr::RequiredObject(reply, "Data");
    DailyRewardBO calendar;
    const std::string current = TextAt(data, "currentReward");
    // "Unavailable" stands in the same key as the number and would fail as an integer, so it is
    // mapped to 0 beforehand.
    calendar.currentReward = current == "Unavailable" ? 0 : ParseManager::ParseInt(current);
    calendar.nextReward = IntAt(data, "nextReward");
    calendar.timeLeftToNext = TimeLeft(TextAt(data, "timeLeftNextReward"));
    const json& list = rr::RequiredList(data, "dailyRewards");
    std::vector<RewardBO> rewards;
    rewards.reserve(list.size());
    for (const json& element : list) rewards.push_back(ReadDailyReward(element));
    // The list is put in day order whatever order the reply used: days 3, 1, 2 become 1, 2, 3. The
    // stable sort keeps rewards of the same day in the order they were sent.
    std::stable_sort(rewards.begin(), rewards.end(),
                     [](const RewardBO& a, const RewardBO& b) { return a.Day < b.Day; });
    calendar.rewards = std::move(rewards);
    UserPrefs::DailyRewards = std::move(calendar);
  } catch (const std::exception& e) {
    GameManager::addDataToString(std::string("Exception : ") + e.what(), false);
  }
}

// The reply arrives as XML and is converted to JSON first, which is why "Data" may sit one level
// down. The member record is changed after all checks have passed, so a refused reply grants no
// days.
void ParseManager::RewardApplyResponse(const std::string& response) {
  const json reply = rr::Parse(JsonConvert::XmlToJSON(response));
  const json* holder = DataHolder(reply);
  const json* data = holder ? rr::Find(*holder, "Data") : nullptr;
  // Each lookup depends on the one before it, and a miss at any level ends as a null quantity, so
  // a single test below covers them all.
  const json* quantity = data && data->is_object() ? rr::Find(*data, "quantity") : nullptr;
  if (!quantity) return Unreadable("REWARD_APPLY", "no \"Data\" with a \"quantity\"", response);
  std::int32_t days = 0;
  // The integer reader throws on a wrong kind or an oversized number; catching it here turns both
  // into the same logged refusal as a missing quantity.
  try {
    days = rr::Int(*quantity);
  } catch (const std::exception& e) {
    return Unreadable("REWARD_APPLY", e.what(), response);
  }
  MemberBO& member = UserPrefs::MemberInfo;
  // The sum is made in 64 bits so that it cannot overflow before the range test: 2147483647 days
  // plus 1 gives 2147483648 and is refused.
  const std::int64_t remaining = static_cast<std::int64_t>(member.PremiumRemainingDays) + days;
  if (remaining > std::numeric_limits<int>::max() || remaining < std::numeric_limits<int>::min())
    return Unreadable("REWARD_APPLY", "the days overflow the member's remaining days", response);
  member.isPremium = true;
  member.PremiumSubscriptionRetryCount = 1;
  member.PremiumRemainingDays = static_cast<int>(remaining);
  // The popup is asked for after the member has been updated and receives the days granted, not
  // the total: with 10 days left and a quantity of 7, the record holds 17 and the popup is given
  // 7.
  Link<ShopLink>::Call("CreateRewardPopup", "the VIP reward popup", [&](ShopLink& shop) {
    shop.CreateRewardPopup(RewardBO::RewardType::VIP, days, 0, false, nullptr, false);
  });
}

void ParseManager::ConsumeChest(const std::string& response) {
  try {
    ChestRewardBO chest;
    const json reply = rr::Parse(response);
    // A failed request hands over "Failed" or nothing: the last chest is not forgotten for it.
    if (reply.is_discarded()) return Unreadable("CONSUME_CHEST", "not JSON", response);
    // Valid JSON without a "Data" object is not an error: the chest keeps its defaults and still
    // replaces the last one. Once "Data" is an object, its four keys are required, and a missing
    // one throws before the store.
    if (const json* data = rr::Find(reply, "Data"); data && data->is_object()) {
      chest.amount = IntAt(*data, "quantity");
      chest.productId = IntAt(*data, "productId");
      chest.purchaseOptionId = IntAt(*data, "purchaseOptionId");
      chest.rewardType = RewardTypeAt(*data, "rewardType");
    }
    // Reached once the chest is fully read, so an exception leaves the previous reward untouched.
    UserPrefs::lastChestReward = chest;
  } catch (const std::exception& e) {
    platform::Console::Error(std::string("EXCEPTION: ") + e.what());
    GameManager::addDataToString(std::string("Exception : ") + e.what(), false);
  }
}

void ParseManager::ChestPlacements(const std::string& response) {
  try {
    std::vector<ChestPlacementBO> placements;
    const json reply = rr::Parse(response);
    // The offers already known stay for a failed request.
    if (reply.is_discarded()) return Unreadable("CHEST_PLACEMENTS", "not JSON", response);
    // Valid JSON without a "Data" list leaves the vector empty, and the store below then clears
    // the known offers.
    if (const json* data = rr::Find(reply, "Data"); data && data->is_array()) {
      placements.reserve(data->size());
      for (const json& element : *data) {
        const json& offer = rr::AsObject(element, "a chest placement");
        const std::string name = TextAt(offer, "placement");
        const std::optional<AdsPlacement> placement = PlacementNamed(name);
        // An unknown placement costs its own entry and the rest of the list is kept. An element
        // that is no object or lacks a key is treated more strictly: it throws, and the stored
        // offers stay as they were.
        if (!placement) {
          GameManager::addDataToString("+++--- Chest placement not recognized: " + name, true);
          continue;
        }
        ChestPlacementBO read;
        read.placement = *placement;
        read.crystalCost = IntAt(offer, "crystal");
        read.percentage = IntAt(offer, "percentage");
        placements.push_back(read);
      }
    }
    UserPrefs::chestPlacements = std::move(placements);
  } catch (const std::exception& e) {
    GameManager::addDataToString(std::string("Exception : ") + e.what(), false);
  }
}

// The reply is a bare word and not JSON, so it is compared as text, ignoring letter case and
// surrounding ASCII space. Any other answer is refused before a room is touched.
void ParseManager::UpdateLifeReward(const std::string& response) {
  const std::string_view answer = platform::TrimAsciiSpace(response);
  bool allowed = false;
  if (platform::EqualsIgnoringAsciiCase(answer, "true")) {
    allowed = true;
  } else if (!platform::EqualsIgnoringAsciiCase(answer, "false")) {
    return Unreadable("UPDATE_LIFE_REWARD", "neither true nor false", response);
  }
  // The room list may be absent, and the loop below dereferences it, so this test has to come
  // first.
  if (!UserPrefs::GameData.Rotating) {
    platform::Console::Warning("[ParseManager] UPDATE_LIFE_REWARD: no arena rooms to mark");
    return;
  }
  // A "false" answer is written as well, taking back an earlier mark. Rooms whose GameFor is not
  // exactly "Current" keep their value.
  for (GameDataBO& room : *UserPrefs::GameData.Rotating)
    if (room.GameFor == "Current") room.IsGetExtraLive = allowed;
}
