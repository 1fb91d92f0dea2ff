/*
 * Answers a recognised tap gesture with a notice and a log mail. Start subscribes to the gesture
 * and OnDestroy unsubscribes; on a tap the dialog is made first, then MailIt resets the stored
 * counters, turns developer mode on, uploads the log and opens the mail.
 */
#include "ui/dialogs/EmailDataLog.h"

#include <chrono>

#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/NativeUtils.h"
#include "core/UserPrefs.h"
#include "core/records/AfterGameRVOffer.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/settings/Settings.h"
#include "platform/storage/Prefs.h"
#include "platform/text/Localization.h"
#include "platform/widgets/gestures/TapGesture.h"
#include "services/LogglyLogging.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

// 1 on the first of January, as the rewarded-video counters count days.
int LocalDayOfYear() {
  // Cutting off the time leaves whole days to subtract: 1 February lies 31 days after 1 January
  // and gives 32.
  const auto today = std::chrono::floor<std::chrono::days>(platform::Clock::LocalNow());
  const std::chrono::year_month_day date{today};
  const std::chrono::sys_days firstOfJanuary{date.year() / std::chrono::January / 1};
  return static_cast<int>((today - firstOfJanuary).count()) + 1;
}

}  // namespace

std::string EmailDataLog::LogSearchLink(std::string_view guid) {
  return platform::Settings::Text("LogSearchUrl") + "search#from=2016-07-01&until=now&filter=json.GUID%" +
         std::string(guid);
}

void EmailDataLog::Start() {
  if (!tapGesture) {
    platform::Console::Warning("[EmailDataLog] no tap gesture on \"" + object().name() +
                               "\"; the trigger cannot be tapped");
    return;
  }
  // The handler holds a Ref instead of this, so a tap after destruction does nothing.
  platform::Ref<EmailDataLog> self(this);
  tappedToken_ = tapGesture->onRecognized.Add([self] {
    if (self) self->OnTrippleTapped();
  });
}

void EmailDataLog::OnDestroy() {
  // Token 0 means that Start never subscribed.
  if (tapGesture && tappedToken_ != 0) tapGesture->onRecognized.Remove(tappedToken_);
  tappedToken_ = 0;
}

void EmailDataLog::OnTrippleTapped() {
  MakeDialog();
  MailIt();
}

void EmailDataLog::MakeDialog() {
  GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
  // Without a box only the notice is lost; OnTrippleTapped still goes on to the mail.
  if (!box) return;
  box->DialogueShow(platform::Localization::Get("INFO"), kMessage, {GenericDialogueBox::ButtonType::OK});
}

void EmailDataLog::MailIt() {
  AfterGameRVOffer::chanceToShow = 1;

  platform::Prefs::SetInt("DailyVidCount", 0);
  // Yesterday's number, so the stored day differs from today; on 1 January it is 0, which no day
  // has.
  platform::Prefs::SetInt("DailyVidMaxReachedDay", LocalDayOfYear() - 1);
  const auto twoHoursAgo = std::chrono::time_point_cast<std::chrono::milliseconds>(
      platform::Clock::LocalNow() - std::chrono::hours(2));
  platform::Prefs::SetString("BonusVidTimer", std::to_string(DateTimeExt::ToUnixTime(twoHoursAgo)));

  GameManager::SetIsDevMode(true);
  GameManager::AddDataToEmailLog(this, "Entered developer mode");

  // Read once, so the upload and the mail carry the same text. The upload goes first because the
  // mail quotes its GUID.
  const std::string log = UserPrefs::DataToEmail.Text();
  const std::string guid = LogglyLogging::BulkLog(log);
  NativeUtils::CallEmail(std::string(kSubject),
                         "Attached log file.\nGUID: " + guid + "\nLoggly Log: " + LogSearchLink(guid),
                         platform::Settings::Text("DeveloperIssueEmail"), log);
  platform::Console::Log("success");
}

void EmailDataLog::mailState(std::string_view state) {
  platform::Console::Log("mail state .....   " + std::string(state));
}

REGISTER_COMPONENT(EmailDataLog, tapGesture);
