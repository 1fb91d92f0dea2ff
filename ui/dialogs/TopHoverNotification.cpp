/*
 * Drains two queues in UserPrefs: banner texts and dialog entries. A banner passes through
 * ShowNextBanner, StartAnim, FinishAnim and DestroyGO, and animate is the gate that holds the next
 * text back until the last stage opens it. A dialog entry is read, matched by requester with the
 * received notifications, and opens a dialog for each match. An answer finds its request again
 * through the name of the dialog's object and requesters_; accepting or declining also takes the
 * notification out of later matching, while putting it off leaves it there.
 */
#include "ui/dialogs/TopHoverNotification.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/GameManager.h"
#include "core/IntegerText.h"
#include "core/NotificationUpdate.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/links/NetworkLink.h"
#include "core/protocol/Rest.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/tween/Tween.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

// One banner takes 1 s to slide in, 1 s at rest and 1 s to slide out.
constexpr double kSlideSeconds = 1.0;
constexpr double kRestSeconds = 1.0;
constexpr int kFriendRequest = 1;
constexpr int kServerDialog = 99;
// The reply kind GENERAL_NOTIFICATION_RESPONSE of the reply parser.

void Warn(std::string_view what) {
  platform::Console::Warning("[TopHoverNotification] " + std::string(what));
}

// Spaces and tabs around the number and one leading plus sign are allowed, so " +7 " reads as 7.
std::optional<int> ReadInt(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return IntegerText::Parse<int>(text);
}

bool AtTableOrHome() {
  return UserPrefs::isInGame ||
         GameManager::CurrentGameState() == GameManager::GameState::GAMESELECTIONSCREEN;
}

}  // namespace

void TopHoverNotification::Start() {
  animate = true;
}

void TopHoverNotification::Update() {
  // A banner taken away by anything but its own last stage must not hold the queue forever.
  if (!animate && !banner_) animate = true;
  ShowNextBanner();
  HandleNextEntry();
}

// ---- Banner -----------------------------------------------------------------------------------

void TopHoverNotification::ShowNextBanner() {
  // While a banner is running, the next text simply stays at the front of the queue.
  if (UserPrefs::TopHoverNotification.empty() || !animate) return;
  const auto layout = HoverPrefab.Get();
  platform::SceneObject* banner = layout ? platform::Resources::Instantiate(layout, &object()) : nullptr;
  if (!banner) {
    // The attempt is repeated on every update while a text waits, so the warning is given once
    // only. The flag is shared with the missing label below.
    if (!reportedNoBanner_)
      Warn("the banner layout \"" + HoverPrefab.path() + "\" does not build; texts wait");
    reportedNoBanner_ = true;
    return;
  }
  platform::SceneObject* lbl = banner->Find("Lbl");
  auto* label = lbl ? lbl->GetComponentInChildren<platform::Label>(true) : nullptr;
  if (!label) {
    if (!reportedNoBanner_) Warn("the banner layout has no \"Lbl\" label; texts wait");
    reportedNoBanner_ = true;
    // Without this, each further attempt would leave another banner behind.
    platform::Destroy(banner);
    return;
  }
  // Only now is the banner sure to be shown, so the gate closes and the text leaves the queue
  // here; the failures above lose no text.
  animate = false;
  banner_ = banner;
  banner->transform().SetLocalPosition({0, kHiddenY, 0});
  std::string text = std::move(UserPrefs::TopHoverNotification.front());
  UserPrefs::TopHoverNotification.pop_front();
  if (UserPrefs::LangType == UserPrefs::LangTypeEnum::AR) text = GameManager::ArabicFix(text);
  label->SetText(std::move(text));
  StartAnim(*banner);
}

// Both objects are held by checked references. If the banner is gone when the move ends, the chain
// stops here and Update opens the gate again.
void TopHoverNotification::StartAnim(platform::SceneObject& banner) {
  platform::Ref<TopHoverNotification> self(this);
  platform::Ref<platform::SceneObject> target(&banner);
  platform::Tweens::LocalMove(banner.transform(), {0, 0, 0}, kSlideSeconds)
      .SetIgnoreTimeScale()
      .OnComplete([self, target] {
        if (self && target) self->FinishAnim(*target);
      });
}

void TopHoverNotification::FinishAnim(platform::SceneObject& banner) {
  platform::Ref<TopHoverNotification> self(this);
  platform::Ref<platform::SceneObject> target(&banner);
  // The rest is the delay of the outward move: the banner stands at y 0 for 1 s, then goes back to
  // y 55.
  platform::Tweens::LocalMove(banner.transform(), {0, kHiddenY, 0}, kSlideSeconds)
      .SetDelay(kRestSeconds)
      .OnComplete([self, target] {
        if (self && target) self->DestroyGO(*target);
      });
}

void TopHoverNotification::DestroyGO(platform::SceneObject& banner) {
  platform::Destroy(&banner);
  // Opens the gate, so the next update can take the next text.
  animate = true;
}

// ---- Friend-request dialog --------------------------------------------------------------------

std::optional<TopHoverNotification::DialogueEntry> TopHoverNotification::ReadEntry(std::string_view entry) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0; start <= entry.size();) {
    // The last field has no comma after it; the search then yields the end of the text, and start
    // moves past it and ends the loop. "1,,42,Hi" gives "1", "42" and "Hi".
    const std::size_t comma = std::min(entry.find(',', start), entry.size());
    if (comma > start) fields.push_back(entry.substr(start, comma - start));
    start = comma + 1;
  }
  if (fields.empty()) return std::nullopt;
  const std::optional<int> kind = ReadInt(fields[0]);
  // Three fields are required for both kinds, although the second one is not read for kind 99.
  if (!kind || (*kind != kFriendRequest && *kind != kServerDialog) || fields.size() < 3) return std::nullopt;
  DialogueEntry read;
  read.kind = *kind;
  if (*kind == kServerDialog) {
    read.id = kServerDialog;
  } else {
    const std::optional<int> id = ReadInt(fields[1]);
    if (!id) return std::nullopt;
    read.id = *id;
  }
  read.message = std::string(fields[2]);
  return read;
}

void TopHoverNotification::HandleNextEntry() {
  if (UserPrefs::NotificationDialogue.empty()) return;
  const std::string entry = std::move(UserPrefs::NotificationDialogue.front());
  // Taken off before it is read, so an entry that cannot be read does not block the ones behind
  // it. One entry is handled per update.
  UserPrefs::NotificationDialogue.pop_front();
  const std::optional<DialogueEntry> read = ReadEntry(entry);
  if (!read) {
    platform::Console::Log("[TopHoverNotification] dropped a dialog entry that opens no friend request: \"" +
                           entry + "\"");
    return;
  }
  Id = read->id;
  Message = read->message;
  // Away from a game and the selection screen the entry is used up without a dialog; Id and
  // Message have already taken its values.
  if (!AtTableOrHome()) return;

  const GeneralNotificationsBO& notifications = UserPrefs::generalNotifications;
  // The server's count may be larger than the list it sent.
  const std::size_t received = notifications.items ? notifications.items->size() : 0;
  // A negative Total counts as 0. With 3 items received, a Total of 10 gives 3, a Total of 2 gives
  // 2 and a Total of -1 gives 0.
  const std::size_t count = std::min(received, static_cast<std::size_t>(std::max(notifications.Total, 0)));
  for (std::size_t i = 0; i < count; ++i) {
    // A copy: opening a dialog may start code that touches the list.
    const Items item = (*notifications.items)[i];
    // Id 0 is the mark that removeEntity leaves on an answered notification.
    if (item.Id == 0 || !notifications.CanShowPopup(item.Id)) continue;
    // Two open requests from the same requester each get a dialog of their own.
    if (item.IsType != Items::isType::FRIEND_REQUEST || item.requesterId != Id) continue;
    OpenRequestDialog(item, static_cast<int>(i));
  }
}

void TopHoverNotification::OpenRequestDialog(const Items& item, int index) {
  Name = item.requesterName;
  // The index keeps the second argument different for each dialog of one pass: 20 for the first
  // item, 22 for the third.
  GenericDialogueBox* dialog = GenericDialogueBox::CreateDialogue(true, 20 + index);
  if (!dialog) return;
  // The name carries the notification id to the answer handlers, which read it back as a number.
  // Renaming the object would cut the answer off from its request.
  dialog->object().SetName(std::to_string(item.Id));
  requesters_[item.Id] = Requester{Id, Name};
  dialog->DialogueShow(platform::Localization::Get("INFO"), Message,
                       {GenericDialogueBox::ButtonType::ACCEPT, GenericDialogueBox::ButtonType::DECLINE,
                        GenericDialogueBox::ButtonType::LATER});
  dialog->ShowProfile(Id);
  platform::Ref<TopHoverNotification> self(this);
  dialog->AcceptClickEvent.Add([self](GenericDialogueBox& d) {
    if (self) self->AcceptClicked(d);
  });
  dialog->DeclineClickEvent.Add([self](GenericDialogueBox& d) {
    if (self) self->DeclineClicked(d);
  });
  dialog->LaterClickEvent.Add([self](GenericDialogueBox& d) {
    if (self) self->LaterClicked(d);
  });
  // Closing the dialog without an answer counts as putting it off.
  dialog->QuitClickEvent.Add([self](GenericDialogueBox& d) {
    if (self) self->LaterClicked(d);
  });
}

std::string TopHoverNotification::AnswerBody(int notificationId, std::string_view friendName, int friendId) {
  // No quotes are added around the name here, so NotificationJsonString has to supply them along
  // with the escaping.
  const std::string content = "{\"friendName\":" + NotificationJsonString(friendName) +
                              ",\"friendId\":" + std::to_string(friendId) + "}";
  return NotificationUpdateBody(notificationId, content, kFriendRequest);
}

void TopHoverNotification::AcceptClicked(GenericDialogueBox& dialog) {
  Answer(dialog, true);
}

void TopHoverNotification::DeclineClicked(GenericDialogueBox& dialog) {
  Answer(dialog, false);
}

void TopHoverNotification::Answer(GenericDialogueBox& dialog, bool accept) {
  const std::string& name = dialog.object().name();
  const std::optional<int> notificationId = ReadInt(name);
  if (!notificationId) {
    Warn("a friend-request answer from a dialog not named by a notification id: \"" + name + "\"");
    return;
  }
  // Id and Name belong to the latest entry and serve only when the dialog has no record of its
  // own.
  Requester requester{Id, Name};
  if (auto it = requesters_.find(*notificationId); it != requesters_.end()) {
    requester = it->second;
    requesters_.erase(it);
  }
  if (!Link<NetworkLink>::Get()) {
    Link<NetworkLink>::Drop("Request", "the friend-request answer");
  } else {
    // The first request carries no decision, it only updates the notification; whether the player
    // accepted travels in the second one.
    StartRoutine(Rest::RequestWithBody(Constants::GENERAL_NOTIFICATION_RESPONSE,
                                       AnswerBody(*notificationId, requester.name, requester.id), name));
    StartRoutine(Rest::Request(Constants::RESPONSE_FRIEND_REQUEST_BY_MEMBER_DISPLAY_NAME,
                               UserPrefs::MemberId(), requester.id, accept ? "True" : "False"));
  }
  // Done whether or not a network link was there to take the answer.
  removeEntity(*notificationId);
}

// The notification itself is left untouched, so a later entry from the same requester can open the
// dialog again. The player gets a reminder banner through the text queue.
void TopHoverNotification::LaterClicked(GenericDialogueBox& dialog) {
  if (const std::optional<int> notificationId = ReadInt(dialog.object().name()))
    requesters_.erase(*notificationId);
  UserPrefs::TopHoverNotification.push_back(platform::Localization::Get("TXT_REQUEST_NOTIFICATION"));
}

void TopHoverNotification::removeEntity(int NotificationId) {
  GeneralNotificationsBO& notifications = UserPrefs::generalNotifications;
  notifications.AddToIgnoreList(NotificationId, false, true, false);
  if (!notifications.items) return;
  // The entry is zeroed and not erased, so the list keeps its length and order for code that is
  // walking it by index.
  for (Items& item : *notifications.items)
    if (item.Id == NotificationId) item.Id = 0;
}

REGISTER_COMPONENT(TopHoverNotification, HoverPrefab, animate, Id, Name, Message);
