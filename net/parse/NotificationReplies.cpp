// Notification replies: the list of unread notifications becomes banners, dialog lines,
// server-defined dialogs, reward events and read marks on the server; the answers to those read
// marks set the result flag.
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/NotificationUpdate.h"
#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "net/parse/ParseManager.h"
#include "net/parse/ReplyReading.h"
#include "net/rest/NetworkManager.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/vendor/Analytics.h"
#include "services/GAManager.h"
#include "ui/dialogs/BannerText.h"
#include "ui/dialogs/GenericDialogueBox.h"
#include "ui/dialogs/InAppDialogBox.h"

namespace {

namespace rr = reply_reading;
using nlohmann::json;
using Kind = Items::isType;

// Server-defined dialogs travel as a kind of their own, outside the record's kinds.
constexpr int kServerDialog = 99;
// The base depth of server dialogs. OpenDialog adds the item's position in the list, so the dialog
// of the fourth element (index 3) opens at depth 23 and two dialogs from one reply do not share a
// depth.
constexpr int kDialogDepth = 20;

// Takes the id rather than the record because the helpers below report a bad field while the
// record is still being filled.
void LogSkipped(int id, std::string_view what) {
  GameManager::addDataToString("[ParseManager] notification " + std::to_string(id) + ": " + std::string(what),
                               true);
}

// Today's local date is later than `when`.
bool PastDate(platform::DateTime when) {
  // Rounding down to days gives today's midnight, so a date stays valid through its own day. With
  // `when` at 5 March 00:00, a call at 18:00 on 5 March compares equal midnights and answers
  // false; the first true answer comes on 6 March.
  const auto today = std::chrono::floor<std::chrono::days>(platform::Clock::LocalNow());
  return std::chrono::time_point_cast<std::chrono::milliseconds>(today) > when;
}

// True when the id had not been announced before (it is recorded now).
bool FirstAnnouncement(int id) {
  // addNotificationID answers true for an id it already holds, hence the negation. Asking is also
  // recording: a second call for the same id answers false, so a method must call this once and
  // keep the result if it needs it twice.
  return !GameManager::addNotificationID(id);
}

// An integer text under the key; absent when the key is missing or null, and absent with a log
// line when the value is no integer of the type.
template <typename Int>
std::optional<Int> IntegerValue(const json& object, std::string_view key, int id) {
  // A null is treated like a missing key, without a log line, so that only a value that is present
  // and unreadable is reported.
  const json* value = rr::Find(object, key);
  if (!value || value->is_null()) return std::nullopt;
  try {
    // Picks the reader by the width of the requested type: the 64-bit amounts go through rr::Long,
    // the 32-bit member ids through rr::Int.
    if constexpr (sizeof(Int) > sizeof(std::int32_t)) {
      return rr::Long(*value);
    } else {
      return rr::Int(*value);
    }
  } catch (const std::exception&) {
    // Catching here limits the damage of one bad value to its own field. Without it the exception
    // would leave the item loop in GeneralNotifications and the remaining notifications would not
    // be read.
    LogSkipped(id,
               "\"" + std::string(key) + "\" is no integer, skipped: " + rr::LineExcerpt(rr::Text(*value)));
    return std::nullopt;
  }
}

// Overwrites the field only when a value was read, so a missing or unreadable key keeps what the
// record already holds. Int sets how the text is read and must be named by the caller; Field is
// deduced, and the cast bridges the two if they differ.
template <typename Int, typename Field>
void ReadInteger(const json& object, std::string_view key, int id, Field& field) {
  if (const std::optional<Int> value = IntegerValue<Int>(object, key, id)) field = static_cast<Field>(*value);
}

// The "meta" object of a Content; absent, with a log line, for a value that is no object.
const json* MetaObject(const json& content, int id) {
  // The result points into `content`, so it must not be used after that object is gone. Read keeps
  // the parsed Content alive until its switch is done.
  const json* meta = rr::Find(content, "meta");
  if (!meta || meta->is_null()) return nullptr;
  if (!meta->is_object()) {
    LogSkipped(id, "\"meta\" is no object, skipped: " + rr::LineExcerpt(rr::Text(*meta)));
    return nullptr;
  }
  return meta;
}

// "message-key" of a meta object; empty, with a log line, without one.
std::string MessageKey(const json& meta, int id) {
  // Callers need no test for an empty key: it equals none of the reward names they compare with,
  // so no reward event is sent for it.
  std::string key = rr::LenientText(&meta, "message-key");
  if (key.empty()) LogSkipped(id, "\"meta\" without \"message-key\", skipped");
  return key;
}

// The outgoing side of the reader: banners and dialog lines are appended to queues in UserPrefs,
// and read marks are sent as requests. The way to start a routine is passed in, so
// NotificationReader does not depend on a parser instance. `start` must be set before SendUpdate,
// since calling an empty std::function throws.
struct Announcer {
  // Starts a routine on the parser.
  std::function<void(platform::Routine)> start;

  void Banner(std::string text) const { UserPrefs::TopHoverNotification.push_back(std::move(text)); }
  // Joins the three parts with commas and no escaping: a friend request from member 42 is queued
  // as "1,42," followed by its text. Code that reads the queue depends on this order.
  void Line(std::string_view kind, std::string_view second, std::string_view text) const {
    UserPrefs::NotificationDialogue.push_back(std::string(kind) + "," + std::string(second) + "," +
                                              std::string(text));
  }

  // Marks the notification read; the answer only sets UserPrefs::isSuccess.
  void SendUpdate(int id, std::string_view content, int typeId) const {
    // Starts the request and returns without waiting, so code that follows a call cannot tell
    // whether the server accepted the mark.
    start(NetworkManager::RequestWithBody(Constants::GENERAL_NOTIFICATION_RESPONSE,
                                          NotificationUpdateBody(id, content, typeId), id));
  }
};

// Turns one list element into an Items record in two stages: first the fields common to the kinds,
// then the keys inside Content that belong to its kind. The kind methods fill the record before
// they ask FirstAnnouncement, so a list that is read again still yields complete records but no
// second banner. The object keeps no state between elements; the announced ids live in
// GameManager.
class NotificationReader {
 public:
  explicit NotificationReader(Announcer announcer) : announce_(std::move(announcer)) {}

  // One element of "Items" at position `index` as its record, after what its kind announces.
  // `expired` says whether the service is to be told the notification is read.
  Items Read(const json& element, int index, bool& expired) {
    Items item;
    ReadRecord(element, item);
    // A first answer from the record's own date; an item without one does not expire. ServerDialog
    // gets the flag by reference and may change it, so this has to come before the switch.
    expired = item.ExpirationDate && PastDate(*item.ExpirationDate);
    // Compared as a number because 99 has no enumerator in Kind, and a switch over the enum itself
    // could not name it.
    const int kind = static_cast<int>(item.IsType);
    // The Content of this kind is plain text, so it is stored as it stands. Going on to
    // ContentObject would log it as broken JSON and lose it.
    if (item.IsType == Kind::GENERAL_UPDATE) {
      item.Content = rr::LenientText(&element, "Content");
      return item;
    }
    const std::optional<json> content = ContentObject(element, item.Id);
    // The record and the expiry answer survive an unreadable Content, so an expired notification
    // is still marked read even when its keys cannot be used.
    if (!content) return item;
    switch (kind) {
      case static_cast<int>(Kind::FRIEND_REQUEST):
        FriendRequest(*content, item);
        break;
      case static_cast<int>(Kind::MISSED_GAME_INVITATION):
        MissedInvitation(*content, item);
        break;
      case static_cast<int>(Kind::FRIEND_REQUEST_ACCEPT):
        RequestAccepted(*content, item);
        break;
      case static_cast<int>(Kind::TRANSFER_GRAPE_LEAVES):
        Transfer(*content, item);
        break;
      case static_cast<int>(Kind::GOOD_GAME):
        GoodGame(*content, item);
        break;
      case static_cast<int>(Kind::SERVER_NOTIFICATION):
        ServerNotification(*content, item);
        break;
      case kServerDialog:
        ServerDialog(*content, item, index, expired);
        break;
      // Kinds without a method of their own are kept in the list as bare records and announce
      // nothing.
      default:
        break;
    }
    return item;
  }

 private:
  // Failures here are the ones of a broken reply (a number or flag that does not read) and end
  // the handler with the items read so far.
  static void ReadRecord(const json& element, Items& item) {
    ReadDate(element, "CreateDate", item.CreateDate);
    if (const json* v = Value(element, "Id")) item.Id = rr::Int(*v);
    ReadDate(element, "ExpirationDate", item.ExpirationDate);
    if (const json* v = Value(element, "IsActive")) item.isActive = rr::Flag(*v);
    if (const json* v = Value(element, "IsCompleted")) item.isCompleted = rr::Flag(*v);
    if (const json* v = Value(element, "IsRead")) item.isRead = rr::Flag(*v);
    // The number is not checked against the enumerators. This is how 99 gets through to the switch
    // in Read, and an unknown number ends in its default branch.
    if (const json* v = Value(element, "TypeId")) item.IsType = static_cast<Kind>(rr::Int(*v));
  }

  // A key that is missing or null leaves the record's default.
  static const json* Value(const json& element, std::string_view key) {
    const json* value = rr::Find(element, key);
    return value && !value->is_null() ? value : nullptr;
  }

  static void ReadDate(const json& element, std::string_view key, std::optional<platform::DateTime>& field) {
    // The early return keeps an absent date absent. Without it the optional would be filled with
    // the default DateTime, and PastDate would then judge a date the server did not send.
    if (!Value(element, key)) return;
    platform::DateTime date{};
    rr::DateIfPresent(element, key, date);
    field = date;
  }

  // The kind's keys travel as JSON text under "Content".
  static std::optional<json> ContentObject(const json& element, int id) {
    // Content is a string holding JSON, so the element's value is first turned into text and then
    // parsed a second time. The result is a document of its own and does not refer back to
    // `element`.
    const json* content = rr::Find(element, "Content");
    const std::string text = content ? rr::Text(*content) : std::string();
    json parsed = rr::Parse(text);
    if (!parsed.is_object()) {
      LogSkipped(id, "Content is no JSON object, its keys are not read: " + rr::LineExcerpt(text));
      return std::nullopt;
    }
    return parsed;
  }

  void FriendRequest(const json& content, Items& item) const {
    // The id and name are stored on every read; the test on the line after them decides only about
    // the banner and the dialog line.
    ReadInteger<std::int32_t>(content, "requesterId", item.Id, item.requesterId);
    item.requesterName = rr::LenientText(&content, "requesterName");
    if (!FirstAnnouncement(item.Id)) return;
    // The fixed name goes into the text alone; the record keeps the name as the server sent it.
    const std::string name = GameManager::ArabicFix(item.requesterName);
    // The same string is given to Format and to HighlightEach, so the part to be highlighted is
    // spelled exactly as it appears in the text.
    const std::string text = banner_text::HighlightEach(
        platform::Format(platform::Localization::Get("FRIEND_REQUEST"), name), {name});
    announce_.Banner(text);
    announce_.Line("1", std::to_string(item.requesterId), text);
  }

  // Announces with a banner and adds no dialog line, unlike a friend request.
  void MissedInvitation(const json& content, Items& item) const {
    ReadInteger<std::int32_t>(content, "friendId", item.Id, item.friendId);
    item.friendName = GameManager::ArabicFix(rr::LenientText(&content, "friendName"));
    if (!FirstAnnouncement(item.Id)) return;
    const std::string name = GameManager::ArabicFix(item.friendName);
    announce_.Banner(banner_text::HighlightEach(
        platform::Format(platform::Localization::Get("MISSED_GAME_INVITATION"), name), {name}));
  }

  void RequestAccepted(const json& content, Items& item) const {
    ReadInteger<std::int32_t>(content, "acceptorId", item.Id, item.acceptorId);
    item.acceptorName = rr::LenientText(&content, "acceptorName");
    if (!FirstAnnouncement(item.Id)) return;
    announce_.Banner(banner_text::HighlightEach(
        platform::Format(platform::Localization::Get("ACCEPTED_FRIEND_REQUEST"), item.acceptorName),
        {item.acceptorName}));
  }

  void Transfer(const json& content, Items& item) const {
    ReadInteger<std::int32_t>(content, "friendId", item.Id, item.friendId);
    item.friendName = rr::LenientText(&content, "friendName");
    // Read as 64 bits, unlike the ids. If the key is missing or unreadable, the record's default
    // amount stays and the banner shows that.
    ReadInteger<std::int64_t>(content, "Amount", item.Id, item.Amount);
    if (!FirstAnnouncement(item.Id)) return;
    // Formatted once and used twice: the banner highlights this exact text, so formatting it
    // differently in the two places would break the match.
    const std::string amount = StringExt::FormatAmount(item.Amount);
    announce_.Banner(banner_text::HighlightEach(
        platform::Format(platform::Localization::Get("RECEIVED_GL"), item.friendName, amount),
        {item.friendName, amount}));
  }

  void GoodGame(const json& content, Items& item) const {
    // The sender's name travels under another key here but is stored in requesterName, the field
    // that friend requests use too.
    item.requesterName = rr::LenientText(&content, "fromMemberName");
    if (!FirstAnnouncement(item.Id)) return;
    const std::string text = banner_text::HighlightEach(
        platform::Format(platform::Localization::Get("HAVE_LIKED_YOUR_GAME"), item.requesterName),
        {item.requesterName});
    announce_.Banner(text);
    announce_.Line("12", std::to_string(item.requesterId), text);
  }

  // Rewards the server granted: analytics and, for the VIP rewards, a banner and a read mark.
  void ServerNotification(const json& content, const Items& item) const {
    // Stands before the analytics calls because the list can be read many times: a repeated event
    // would count the same grant twice.
    if (!FirstAnnouncement(item.Id)) return;
    const json* meta = MetaObject(content, item.Id);
    if (!meta) return;
    const std::string key = MessageKey(*meta, item.Id);
    // A missing or unreadable amount becomes 0. The VIP branch reports and shows that 0, whereas
    // the new-user branch sends an event only for amounts above 0.
    const std::int64_t crystals = IntegerValue<std::int64_t>(*meta, "crystals", item.Id).value_or(0);
    const std::int64_t coins = IntegerValue<std::int64_t>(*meta, "coins", item.Id).value_or(0);
    using platform::ResourceFlowType;
    if (key == "vip-subscription-daily-reward" || key == "vip-subscription-bonus") {
      GAManager::ResourceEvent(ResourceFlowType::Source, "Crystals", crystals, "VIP",
                               key == "vip-subscription-bonus" ? "FirstSubscription" : "DailyDrop");
      // The message key doubles as the localization key, so a new reward of this sort needs a text
      // stored under the very name the server sends.
      announce_.Banner(platform::Format(GameManager::ArabicFix(platform::Localization::Get(key)),
                                        StringExt::FormatAmount(crystals)));
      nlohmann::ordered_json acceptor;
      acceptor["acceptorId"] = item.acceptorId;
      acceptor["acceptorName"] = item.acceptorName;
      // The mark is sent at once and does not depend on the expiry date. The replace handler
      // matters if the name holds invalid UTF-8: dump would throw by default, and with it the bad
      // bytes become replacement characters.
      announce_.SendUpdate(item.Id,
                           acceptor.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
                           static_cast<int>(item.IsType));
    } else if (key == "new-user-bonus") {
      if (crystals > 0)
        GAManager::ResourceEvent(ResourceFlowType::Source, "Crystals", crystals, "Rewards",
                                 "NewAccount_Crystals");
      if (coins > 0)
        GAManager::ResourceEvent(ResourceFlowType::Source, "Coins", coins, "Rewards", "NewAccount_Coins");
    }
  }

  // A referral reward counts once per notification, like every other reward, however often the
  // list is read again.
  static void ReferralEvents(const json& meta, int id) {
    // Must run only for a first announcement; it has no guard of its own, and ServerDialog does
    // that check before the call.
    const std::string key = MessageKey(meta, id);
    if (key != "new-referral-reward" && key != "referral-second-reward") return;
    const std::optional<std::int64_t> crystals = IntegerValue<std::int64_t>(meta, "crystals", id);
    // Logs only a key that is absent. An unreadable value was already reported by IntegerValue,
    // and a null passes without a line.
    if (!crystals && !rr::Find(meta, "crystals")) LogSkipped(id, "\"meta\" without \"crystals\"");
    using platform::ResourceFlowType;
    if (key == "new-referral-reward") {
      if (crystals)
        GAManager::ResourceEvent(ResourceFlowType::Source, "Crystals", *crystals, "Rewards",
                                 "FriendInvite_Accepted");
      // Sent even when the crystals could not be read, because the accepted referral counts
      // whatever the amount. The second reward has no such event and is dropped entirely without
      // an amount.
      GAManager::AttributionEvent(GAManager::AttributionEventsDescription::REFERRAL_ACCEPTED);
    } else if (crystals) {
      GAManager::ResourceEvent(ResourceFlowType::Source, "Crystals", *crystals, "Rewards",
                               "FriendInvite_After5Games");
    }
  }

  // A dialog the server defines: a plain title and text in the generic dialogue box, or an in-app
  // dialog definition, which opens only through InAppDialogBox, where its actions are checked.
  void ServerDialog(const json& content, Items& item, int index, bool& expired) const {
    const std::string title = rr::LenientText(&content, "title");
    const std::string body = rr::LenientText(&content, "body");
    item.Title = title;
    item.Body = body;
    // Kept in a variable because the method needs the answer twice, and a second call would find
    // the id recorded and answer false. The expiry steps between the two uses run on repeated
    // reads as well.
    const bool first = FirstAnnouncement(item.Id);
    if (const json* meta = MetaObject(content, item.Id)) {
      if (first) ReferralEvents(*meta, item.Id);
      // A dialog with a meta object is to be marked read whatever the record's date says. A
      // readable expireDate in the body is looked at later and has the last word: with one that
      // lies in the future, this goes back to false.
      expired = true;
    }
    std::optional<InAppDialogBox::InAppDialogBoxDefinition> definition;
    // No definition means the body is ordinary text, which OpenDialog shows in the generic box.
    if (!body.empty()) definition = InAppDialogBox::InAppDialogBoxDefinition::FromJson(body);
    if (definition && definition->expireDate && !definition->expireDate->empty()) {
      if (const std::optional<platform::DateTime> date =
              platform::ParseDate(*definition->expireDate, "M/d/yyyy")) {
        // The dialog's own date replaces the one from the record, and expiry is judged again from
        // it. The month comes first: "3/9/2030" is 9 March. A text that does not parse leaves both
        // the record's date and the earlier answer in place.
        item.ExpirationDate = *date;
        expired = PastDate(*date);
      } else {
        LogSkipped(item.Id,
                   "\"expireDate\" is not M/d/yyyy, skipped: " + rr::LineExcerpt(*definition->expireDate));
      }
    }
    if (!first) return;
    announce_.Banner(banner_text::Highlight(title));
    announce_.Line(std::to_string(kServerDialog), title, body);
    // A dialog that fails to open must not cost the record: the exception stops here, Read still
    // returns the item and the loop goes on. The id is already recorded by then, so reading the
    // list again does not retry the dialog.
    try {
      OpenDialog(item, title, body, definition, index);
    } catch (const std::exception& e) {
      platform::Console::Warning("[ParseManager] the dialog of notification " + std::to_string(item.Id) +
                                 " did not open: " + e.what());
    }
  }

  static void OpenDialog(const Items& item, const std::string& title, const std::string& body,
                         const std::optional<InAppDialogBox::InAppDialogBoxDefinition>& definition,
                         int index) {
    const std::string name = std::to_string(item.Id);
    // Chooses between the two boxes. Both are named after the notification id and placed by list
    // position, and a box that cannot be created is passed over silently.
    if (!definition) {
      GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, kDialogDepth + index);
      if (!box) return;
      box->object().SetName(name);
      box->DialogueShow(title, body, {GenericDialogueBox::ButtonType::OK});
      return;
    }
    // Suppresses only the popup; the banner and the dialog line were queued before this call.
    if (definition->hidePopup) return;
    InAppDialogBox* dialog = InAppDialogBox::CreateDialogue(kDialogDepth + index);
    if (!dialog) return;
    dialog->object().SetName(name);
    dialog->Setup(*definition, item);
    dialog->Open();
  }

  Announcer announce_;
};

}  // namespace

void ParseManager::GeneralNotifications(const std::string& response) {
  const MemberBO& member = UserPrefs::MemberInfo;
  // A known member who has not started a game gets no notifications. Nothing is stored and no id
  // is recorded, so the same items can still be announced by a list that arrives after the first
  // game. Id 0 does not count as a known member and lets the list through.
  if (member.Id != 0 && member.GamesStarted == 0) {
    GameManager::addDataToString(
        "[ParseManager] Notification received. No games started, ignoring: " + response, false);
    return;
  }
  // If a broken item throws one of the failures RunGuarded handles, the loop ends there. Items
  // stored before it stay, and the later positions hold default records.
  RunGuarded([&] {
    const json reply = rr::Parse(response);
    if (!reply.is_object()) return;
    // Saved only once the reply has proved to be an object, so an unusable answer does not replace
    // the stored list.
    UserPrefs::SaveNotificationsInfo(response);
    GeneralNotificationsBO& notifications = UserPrefs::generalNotifications;
    rr::LenientInt(&reply, "Total", notifications.Total);
    rr::LenientInt(&reply, "UnreadCount", notifications.UnreadCount);
    // The general hint appears once: the flag stays set, and later lists with unread items do not
    // repeat it.
    if (notifications.UnreadCount >= 1 && !notifications.IsUnreadNotificationMessageShow) {
      UserPrefs::TopHoverNotification.push_back(platform::Localization::Get("TXT_NOTIFICATION_RECIEVED"));
      notifications.IsUnreadNotificationMessageShow = true;
    }
    const json* list = rr::Find(reply, "Items");
    if (!list || list->is_null()) return;
    if (!list->is_array()) {
      GameManager::addDataToString(
          "[ParseManager] notifications: \"Items\" is no list, skipped: " + rr::LineExcerpt(rr::Text(*list)),
          true);
      return;
    }
    // Sized in full beforehand so that positions match the server's list. If the second of three
    // elements is no object, items[1] stays a default record and the third still lands in
    // items[2].
    notifications.items = std::vector<Items>(list->size());
    const Announcer announcer{
        [](platform::Routine routine) { StartOnParser(std::move(routine), "a notification's read mark"); }};
    NotificationReader reader(announcer);
    for (std::size_t i = 0; i < list->size(); ++i) {
      const json& element = (*list)[i];
      if (!element.is_object()) {
        GameManager::addDataToString("[ParseManager] notifications: item " + std::to_string(i) +
                                         " is no object, skipped: " + rr::LineExcerpt(rr::Text(element)),
                                     true);
        continue;
      }
      bool expired = false;
      Items item = reader.Read(element, static_cast<int>(i), expired);
      // These three are copied out because the record is moved into the list before the read mark
      // is sent.
      const int id = item.Id;
      const std::string content = item.Content;
      const int kind = static_cast<int>(item.IsType);
      // Opening a dialog may have run code that replaced the list.
      if (!notifications.items || i >= notifications.items->size()) return;
      (*notifications.items)[i] = std::move(item);
      // Runs after the record is stored. The local removal follows directly on starting the
      // request and does not wait for its answer.
      if (expired) {
        announcer.SendUpdate(id, content, kind);
        removeEntity(id);
      }
    }
  });
}

void ParseManager::GeneralNotificationResponse(const std::string& response) {
  platform::Console::Log("GENERAL_NOTIFICATION_RESPONSE : " + rr::LineExcerpt(response));
  // An empty answer is the service's success; any body counts only when it is an object.
  Success(response);
  // For an empty answer the flag stays as Success left it. With a body the line below decides:
  // "{}" gives true, "[]" gives false, and a reading failure that RunGuarded handles gives false.
  if (response.empty()) return;
  if (!RunGuarded([&] { UserPrefs::isSuccess = rr::Parse(response).is_object(); }))
    UserPrefs::isSuccess = false;
}

void ParseManager::FriendNotificationResponse(const std::string& response) {
  platform::Console::Log("FriendNotificationResponse : " + rr::LineExcerpt(response));
  if (response.empty()) return;
  // The parsed value is dropped on purpose: the parse serves only to get an unreadable answer
  // logged, and no flag changes.
  RunGuarded([&] { static_cast<void>(rr::Parse(response)); });
}
