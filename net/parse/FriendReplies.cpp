// Friend and transfer replies: the friends list with its merge of the friends' live states, and
// the answers to a coin transfer, a friend request, a game invitation and the Facebook friends.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/IntegerText.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/links/SocialLink.h"
#include "core/records/RecordJson.h"
#include "net/parse/BadgeReading.h"
#include "net/parse/ParseManager.h"
#include "net/parse/ReplyReading.h"
#include "net/rest/WebRequest.h"
#include "platform/engine/Console.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "services/GAManager.h"
#include "ui/dialogs/BannerText.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace rr = reply_reading;
using nlohmann::json;

namespace {

using FriendsStatusRequest = WebRequest<std::vector<FullFriendStatus>>;

// One friend object of the list, read key by key. A value that is null or does not read as its
// field's kind is skipped with a console line and the field keeps what it had, so one odd value
// costs neither the friend nor the list; a number beyond its field still ends the reading.
class FriendReader {
 public:
  FriendReader(const json& item, std::size_t index) : item_(item), index_(index) {}

  // `read(value)` for the key's value when there is one that is not null.
  template <typename Read>
  bool Take(std::string_view key, Read&& read) const {
    const json* value = rr::Find(item_, key);
    if (!value) return false;
    if (value->is_null()) {
      Skip(key, "it is null");
      return false;
    }
    try {
      std::forward<Read>(read)(*value);
      return true;
    } catch (const std::invalid_argument& e) {
      Skip(key, e.what());
      return false;
    }
  }

  bool Int(std::string_view key, std::int32_t& field) const {
    return Take(key, [&](const json& v) { field = rr::Int(v); });
  }
  bool Long(std::string_view key, std::int64_t& field) const {
    return Take(key, [&](const json& v) { field = rr::Long(v); });
  }
  // A 32-bit number kept in a 64-bit field.
  void Widened(std::string_view key, std::int64_t& field) const {
    Take(key, [&](const json& v) { field = rr::Int(v); });
  }
  void Flag(std::string_view key, bool& field) const {
    Take(key, [&](const json& v) { field = rr::Flag(v); });
  }
  void Text(std::string_view key, std::string& field) const {
    Take(key, [&](const json& v) { field = rr::TextField(v); });
  }
  template <typename DateField>
  void Date(std::string_view key, DateField& field) const {
    Take(key, [&](const json& v) { field = GameManager::ConvertStringToDate(rr::TextField(v)); });
  }

 private:
  void Skip(std::string_view key, std::string_view why) const {
    platform::Console::Warning("[ParseManager] friend " + std::to_string(index_) + ": skipped \"" +
                               std::string(key) + "\": " + std::string(why));
  }

  const json& item_;
  std::size_t index_;
};

// The first listed friend whose member has the id; null without one.
FriendDataContract* ListedFriend(int memberId) {
  auto& listed = UserPrefs::FriendCollection.FriendDataContract;
  if (!listed) return nullptr;
  for (FriendDataContract& listedFriend : *listed) {
    if (listedFriend.Member.Id == memberId) return &listedFriend;
  }
  return nullptr;
}

FriendDataContract ReadFriend(const json& item, std::size_t index) {
  const FriendReader read(item, index);
  FriendDataContract record;
  if (read.Int("FriendID", record.Member.Id)) {
    // The listed member goes on with what this reply does not carry, its loaded picture above all.
    if (const FriendDataContract* listed = ListedFriend(record.Member.Id)) record.Member = listed->Member;
  }
  MemberBO& m = record.Member;
  read.Text("Country", record.Country);
  read.Int("Crystals", m.Crystals);
  read.Int("DeviceTypeId", m.DeviceRegistrationId);
  read.Long("FBID", m.FBId);
  read.Text("FBImageURL", m.FBImageURL);
  read.Text("CountryCode", m.CountryCode);
  read.Int("GameId", record.GameId);
  read.Int("QuorinGamesWon", m.GamesWon);
  read.Int("QuorinGamesLost", m.GamesLost);
  read.Int("QuorinGamesAbandoned", m.GamesAbondoned);
  read.Int("QuorinGamesStarted", m.GamesStarted);
  read.Int("MaxConsecutiveWins", m.MaxConsecutiveWins);
  read.Int("ConsecutiveWins", m.ConsecutiveWins);
  read.Int("Gender", m.Gender);
  read.Long("QuorinCoins", m.GrapeLeaves);
  read.Flag("InGame", record.InGame);
  read.Flag("IsPremium", m.isPremium);
  read.Date("Lastlogindate", m.LastLoginDate);
  read.Text("MemberImage", m.MemberImage);
  read.Int("QuorinLevel", m.Level);
  read.Take("MemberName", [&](const json& v) { m.ScreenName = GameManager::ArabicFix(rr::TextField(v)); });
  read.Text("QuorinRank", m.Rank);
  read.Widened("QuorinXpNextLevel", m.XPToNextLevel);
  read.Widened("QuorinXpCurrentLevel", m.XPInCurrentLevel);
  read.Widened("QuorinXP", m.Score);
  read.Flag("NotRanked", m.NotRanked);
  read.Date("SignUpDate", m.SignUpDate);
  read.Int("Tier", m.Tier);
  read.Flag("SupportPush", m.SupportPush);
  badge_reading::ReadFriendBadges(item, m);
  ParseManager::ParseTieredRankingAwards(m, item);
  read.Int("GoodGamesCounter", m.GoodGamesCounter);
  return record;
}

// Steps 2 to 4 of the friends reply: cache, total, then the new list built aside, so a failure
// part way keeps the old list.
void ReadFriendsList(const json& reply, const std::string& response) {
  UserPrefs::SaveFriendsInfo(response);
  if (const json* total = rr::Find(reply, "Total")) {
    if (total->is_null()) {
      platform::Console::Warning("[ParseManager] the friends reply's \"Total\" is null; the total stays");
    } else {
      try {
        UserPrefs::FriendCollection.Total = rr::Int(*total);
      } catch (const std::invalid_argument& e) {
        platform::Console::Warning(std::string("[ParseManager] the friends reply's \"Total\" is skipped: ") +
                                   e.what());
      }
    }
  }
  const json* items = rr::Find(reply, "Items");
  if (!items) return;
  const json& list = rr::AsList(*items, "\"Items\"");
  std::vector<FriendDataContract> friends;
  friends.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!list[i].is_object()) {
      platform::Console::Warning("[ParseManager] skipped friend " + std::to_string(i) + ": a " +
                                 list[i].type_name() + ", not an object");
      continue;
    }
    friends.push_back(ReadFriend(list[i], i));
  }
  UserPrefs::FriendCollection.FriendDataContract = std::move(friends);
}

// The design event's word for the state a status reports.
std::string_view StatusWord(const FullFriendStatus& status) {
  if (status.PlayingGame) return "IN_GAME";
  if (status.CreatingGame) return "STARTING_GAME";
  if (status.Online) return "ONLINE";
  return "OFFLINE";
}

// The friend record a status is about; null without one.
FriendDataContract* FriendOfStatus(const FullFriendStatus& status) {
  const std::optional<std::int32_t> id = IntegerText::Parse<std::int32_t>(status.UserId);
  return id ? ListedFriend(*id) : nullptr;
}

void MergeStates(const std::vector<FullFriendStatus>& states) {
  for (const FullFriendStatus& status : states) {
    FriendDataContract* record = FriendOfStatus(status);
    if (!record) {
      GameManager::addDataToString(
          "+++--- ERROR: Data mismatch for friends between new and old api. New API gave friend ID: " +
              status.UserId + " But doesn't exist in old API data",
          false);
      continue;
    }
    record->onlineStatus = status.GetOnlineStatus();
    record->InGame = status.PlayingGame;
    record->gameTypeSetting = status.RoomId;

    const std::string& key = record->Member.ScreenName;
    const auto last = ParseManager::lastFriendsState.find(key);
    if (last != ParseManager::lastFriendsState.end()) {
      const FriendDataContract& was = last->second;
      if (was.onlineStatus != record->onlineStatus || was.InGame != record->InGame ||
          was.gameTypeSetting != record->gameTypeSetting) {
        GAManager::DesignEvent("FRIEND_STATUS_CHANGE: " + std::string(StatusWord(status)));
      }
    }
    ParseManager::lastFriendsState.insert_or_assign(key, *record);
  }
}

}  // namespace

void ParseManager::FriendResponse(const std::string& response) {
  const json reply = rr::Parse(response);
  if (!reply.is_object()) {
    platform::Console::Warning("[ParseManager] the friends reply is no JSON object; the list stays: " +
                               rr::LineExcerpt(response));
    return;
  }
  if (rr::IsErrorAnswer(reply)) return;
  // Every failure ends here: the list on screen stays rather than the request.
  try {
    RunGuarded([&] { ReadFriendsList(reply, response); });
  } catch (const std::exception& e) {
    // There is no stack trace to give: the handler and the start of the reply stand in for it.
    platform::Console::Error(std::string("Exception: ") + e.what() +
                             " /// at ParseManager::FriendResponse reading \"" + rr::LineExcerpt(response) +
                             "\"");
  }
}

platform::Routine ParseManager::FriendResponsePostUpdate() {
  const std::shared_ptr<FriendsStatusRequest> request = Link<SocialLink>::Ask(
      "GetFriendsStatus", "the friends' states", std::shared_ptr<FriendsStatusRequest>{},
      [](SocialLink& social) { return social.GetFriendsStatus(); });
  if (request) {
    co_await *request;
    if (request->IsCompletedSuccessfully()) MergeStates(request->Result());
  }
  Link<SocialLink>::Call("FriendsListUpdated", "the friends list event",
                         [](SocialLink& social) { social.FriendsListUpdated(UserPrefs::FriendCollection); });
}

void ParseManager::TransferGL(const std::string& response) {
  platform::Console::Log("Transfer : " + response);
  RunGuarded([&] {
    const json reply = rr::Parse(response);
    const json* amount = rr::Find(reply, "GLNumber");
    if (!amount) return;
    const std::int32_t coins = rr::Int(*amount);
    UserPrefs::TopHoverNotification.push_back(platform::Format(
        platform::Localization::Get("TRANSFERED_COINS"),
        banner_text::Highlight(StringExt::FormatAmount(coins)), banner_text::Highlight(UserPrefs::Sendname)));
  });
}

void ParseManager::AddFriendByName(const std::string& response) {
  const json reply = rr::Parse(response);
  if (!reply.is_object()) {
    // A failed request ("Failed") or an empty answer: the player gets no banner for it.
    if (!response.empty())
      platform::Console::Warning("[ParseManager] the friend request's answer is no record: " +
                                 rr::LineExcerpt(response));
    return;
  }
  DefaultResponseBO<json> answer;
  try {
    answer = RecordJson::FromNode<DefaultResponseBO<json>>(reply);
  } catch (const std::exception& e) {
    platform::Console::Warning(std::string("[ParseManager] the friend request's answer does not read: ") +
                               e.what());
    return;
  }
  std::string banner;
  switch (answer.Status) {
    case 0:
      banner = platform::Format(platform::Localization::Get("SENT_FRIEND_REQUEST"),
                                banner_text::Highlight(UserPrefs::Sendname));
      break;
    case 1:
      banner = platform::Format(platform::Localization::Get("Friend_Resp_Alrdy_Friend"),
                                banner_text::Highlight(UserPrefs::Sendname));
      break;
    case 2:
      banner = platform::Localization::Get("Friend_Resp_Alrdy_Sent");
      break;
    default:
      banner = answer.Message;
      break;
  }
  UserPrefs::TopHoverNotification.push_back(std::move(banner));
}

void ParseManager::InviteUserByAPI(const std::string& response) {
  platform::Console::Log("InviteUserByAPI : " + response);
  // Read and not kept: the invitation's answer changes nothing here.
  RunGuarded([&] { (void)rr::Parse(response); });
}

void ParseManager::FacebookFriendList(const std::string& response) {
  platform::Console::Log("FacebookFriendList\t:" + response);
  RunGuarded([&] {
    std::int32_t count = 0;
    try {
      count = ParseInt(response);
    } catch (const std::invalid_argument&) {
      return;
    }
    if (count <= 0) return;
    GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
    if (!box) return;
    box->object().SetName("DialogueBox");
    box->DialogueShow(platform::Localization::Get("NOTE"),
                      platform::Format(platform::Localization::Get("TXT_FB_FRIENDS_WELCOME"), count),
                      {GenericDialogueBox::ButtonType::OK});
  });
}
