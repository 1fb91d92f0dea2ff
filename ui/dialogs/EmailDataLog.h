// The hidden developer trigger: three taps switch the client into developer mode, reset the
// rewarded-video counters, upload the in-app log and open the e-mail composer with the log
// attached, addressed to the developers' issue tracker. Developer mode unlocks the developer
// switches, so only the developer scene "DeveloperTools" holds the trigger.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"

namespace platform {
class TapGesture;
}

class EmailDataLog : public platform::Component {
 public:
  // The trigger object's gesture, set up in the scene for three taps.
  platform::Ref<platform::TapGesture> tapGesture;

  // The dialog's fixed English message (not localised).
  static constexpr std::string_view kMessage =
      "Logs generated, attempted to open email. Dev flag has been set and RV timers have been reset.\n"
      "Chance to request an RV after a game is set to 100%\n"
      "Please close the app and re-launch to reset the Dev flag";
  static constexpr std::string_view kSubject = "Logs";

  // The log service's search page of the uploads announced under `guid`.
  static std::string LogSearchLink(std::string_view guid);

  void OnTrippleTapped();
  // The "INFO" dialog with the message and one OK button.
  void MakeDialog();
  // The developer log mail (developer mode on, counters reset, upload, composer).
  void MailIt();
  // The e-mail composer's completion report.
  static void mailState(std::string_view state);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  platform::EventToken tappedToken_ = 0;
};
