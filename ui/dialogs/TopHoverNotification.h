// The banner that slides down from the top of every screen with one line of text, and the
// friend-request dialog. Any code shows a banner by queueing its text in
// UserPrefs::TopHoverNotification; the texts are shown one after the other, each for about three
// seconds. Friend requests queued in UserPrefs::NotificationDialogue open a dialog with the
// requester's avatar whose answer goes to the game service.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/SocialRecords.h"
#include "platform/engine/Component.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Object.h"
#include "platform/engine/Resources.h"

class GenericDialogueBox;

class TopHoverNotification : public platform::Component {
 public:
  // One queued dialog entry read: kind, requester id and message.
  struct DialogueEntry {
    int kind = 0;
    int id = 0;
    std::string message;
  };

  // The banner layout (set in the scene).
  platform::ResourceRef<platform::Layout> HoverPrefab;
  // No banner is on screen; the next may begin.
  bool animate = false;
  // The requester of the last friend-request dialog, its name and the dialog's text.
  int Id = 0;
  std::string Name;
  std::string Message;

  // Where the banner rests off screen, and where it is shown.
  static constexpr float kHiddenY = 55;

  // The three stages of one banner.
  void StartAnim(platform::SceneObject& banner);
  void FinishAnim(platform::SceneObject& banner);
  void DestroyGO(platform::SceneObject& banner);

  // The answers of the friend-request dialog, whose object is named after the notification id.
  void AcceptClicked(GenericDialogueBox& dialog);
  void DeclineClicked(GenericDialogueBox& dialog);
  void LaterClicked(GenericDialogueBox& dialog);
  // Hides the notification from later popups and from the notification centre.
  void removeEntity(int NotificationId);

  // Fields split at ",", empty ones dropped; nothing for an entry that opens no dialog (not a
  // number, a kind other than 1 and 99, fewer than three fields). Kind 99 stands for its own
  // requester id.
  static std::optional<DialogueEntry> ReadEntry(std::string_view entry);
  // The body of the PUT that marks a friend-request notification as answered.
  static std::string AnswerBody(int notificationId, std::string_view friendName, int friendId);

 protected:
  void Start() override;
  void Update() override;

 private:
  struct Requester {
    int id = 0;
    std::string name;
  };

  void ShowNextBanner();
  void HandleNextEntry();
  void OpenRequestDialog(const Items& item, int index);
  void Answer(GenericDialogueBox& dialog, bool accept);

  platform::Ref<platform::SceneObject> banner_;
  // Who each open dialog asks about, by notification id: a later entry replaces Id and Name
  // while an earlier dialog may still be open.
  std::map<int, Requester> requesters_;
  bool reportedNoBanner_ = false;
};
