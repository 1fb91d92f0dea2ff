// Player support through the help desk: its install and callbacks, the sign-in, and the FAQ,
// article and conversation pages with the metadata a support agent sees.
#include <chrono>
#include <optional>
#include <utility>

#include "core/GameManager.h"
#include "core/IntegerText.h"
#include "core/ScreenshotHelper.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/links/NetworkLink.h"
#include "core/links/ServicesLink.h"
#include "core/protocol/Constants.h"
#include "core/protocol/Rest.h"
#include "core/records/GameRecords.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/settings/Settings.h"
#include "platform/text/Format.h"
#include "platform/text/OneLine.h"
#include "platform/vendor/Vendor.h"

namespace {

// OnHelpDeskCallback compares this text with the name of the scene object that holds the manager,
// so the two must stay equal. If the object were renamed, its unread counts and session ends would
// be dropped without a message.
constexpr const char* kCallbackTarget = "GameManager";
constexpr const char* kLoaderLayout = "MenusPrefab/Loader";

// A routine that ends at once, so the co_await on the waiting log upload still has something to
// await when the services link supplies no routine.
platform::Routine Finished() {
  co_return;
}

platform::Routine RefreshMember() {
  return Rest::Request(Constants::GET_MEMBER_TOTAL_PAID, UserPrefs::MemberId());
}

std::string UploadLog(const std::string& log) {
  return Link<ServicesLink>::Ask<std::string>(
      "BulkLog", "the log upload for support", std::string(),
      [&log](ServicesLink& services) { return services.BulkLog(log); });
}

}  // namespace

// Without a desk, help stays null, and so the rest of the class tests it before each use.
void GameManager::InstallHelpDesk() {
  help = platform::Vendor<platform::HelpDesk>::Get();
  if (!help) return;
  help->Install(
      kCallbackTarget,
      {{"enableInAppNotification", "yes"}, {"enableInboxPolling", "yes"}, {"enableLogging", "yes"}});
  // The handlers hold a Ref and test it on each call, because the desk is shared and may raise an
  // event after this manager is gone.
  platform::Ref<GameManager> self(this);
  helpCallbackToken = help->OnCallback.Add([self](const platform::HelpDeskCallback& callback) {
    if (self) self->OnHelpDeskCallback(callback);
  });
  helpEventToken =
      help->OnHelpDeskEvent.Add([self](const std::string& eventName, const platform::HelpDeskData& data) {
        if (self) self->HandleHelpDeskEvent(eventName, data);
      });
  helpAuthToken = help->OnAuthenticationFailed.Add([self](int reason) {
    if (self) self->AuthenticationFailedForUser(reason);
  });
  // Asked last, so the callback handler is already in place when the count arrives through
  // didReceiveUnreadMessagesCount.
  help->RequestUnreadMessagesCount(true);
}

void GameManager::OnDestroy() {
  if (help) {
    help->OnCallback.Remove(helpCallbackToken);
    help->OnHelpDeskEvent.Remove(helpEventToken);
    help->OnAuthenticationFailed.Remove(helpAuthToken);
  }
  SingletonBase::OnDestroy();
}

void GameManager::OnHelpDeskCallback(const platform::HelpDeskCallback& callback) {
  // The desk addresses its callbacks to a scene object by name, as it was told at install.
  if (callback.target != object().name()) return;
  // Method names other than these two are ignored.
  if (callback.method == "didReceiveUnreadMessagesCount")
    didReceiveUnreadMessagesCount(callback.argument);
  else if (callback.method == "helpDeskSessionEnded")
    helpDeskSessionEnded();
}

// Takes the count as text: "3" stores 3, an empty text stores 0, and a text such as "abc" keeps
// the previous count and logs a warning.
void GameManager::didReceiveUnreadMessagesCount(std::string_view count) {
  if (count.empty()) {
    UserPrefs::HelpDeskCount = 0;
    return;
  }
  if (const std::optional<int> parsed = IntegerText::Parse<int>(count)) {
    UserPrefs::HelpDeskCount = *parsed;
    return;
  }
  platform::Console::Warning(std::string("[GameManager] the help desk's unread count \"") +
                             platform::OneLine(count) + "\"" + " is not a number; the count stays " +
                             std::to_string(UserPrefs::HelpDeskCount));
}

// Asks for a new count once a session ends; the answer comes back through the callback handler,
// not from this call.
void GameManager::helpDeskSessionEnded() {
  if (help) help->RequestUnreadMessagesCount(true);
}

void GameManager::HandleHelpDeskEvent(const std::string&, const platform::HelpDeskData&) {}

// A rejected sign-in changes no state here, and the page routines do not consult it.
void GameManager::AuthenticationFailedForUser(int) {}

// Being static, it fetches the desk itself instead of using help. It reads the member record at
// the time of the call, so callers refresh the member first to send the current name and e-mail.
void GameManager::HelpDeskLogin() {
  auto desk = platform::Vendor<platform::HelpDesk>::Get();
  if (!desk) return;
  desk->Login(
      {std::to_string(UserPrefs::MemberId()), UserPrefs::MemberInfo.ScreenName, UserPrefs::MemberInfo.Email});
}

void GameManager::HelpDeskLogOut() {
  if (auto desk = platform::Vendor<platform::HelpDesk>::Get()) desk->Logout();
}

std::string GameManager::HelpDeskLanguage() {
  return UserPrefs::LangType == UserPrefs::LangTypeEnum::AR ? "ar" : "en";
}

// For member 42 the search term is "json.MemberID%42", or "json.MemberID%gf42" for a conversation.
// The start day comes from the local clock.
std::string GameManager::LogSearchLink(bool conversation) {
  // The "%" and "%gf" forms and the source group are the log account's own.
  const auto today = std::chrono::time_point_cast<std::chrono::milliseconds>(platform::Clock::LocalNow());
  return platform::Settings::Text("LogSearchUrl") +
         (conversation ? "search#terms=json.MemberID%gf" : "search#terms=json.MemberID%") +
         std::to_string(UserPrefs::MemberId()) + "&from=" + platform::FormatDate(today, "yyyy-MM-dd") +
         "&until=now&&source_group=19681";
}

// Coins and crystals travel as text and the premium flag as "True" or "False", while TotalPaid
// stays a number. Values are read from the record in memory, so a refresh has to come before this
// call.
platform::HelpDeskData GameManager::BaseMetadata(const std::string& guid, bool conversation) {
  const MemberBO& member = UserPrefs::MemberInfo;
  return {{"GUID", guid},
          {"MemberID", std::to_string(UserPrefs::MemberId())},
          {"Coins", std::to_string(member.GrapeLeaves)},
          {"Crystals", std::to_string(member.Crystals)},
          {"IsVIP", std::string(member.isPremium ? "True" : "False")},
          {"TotalPaid", static_cast<double>(member.TotalPaid)},
          {"LogglyLink", LogSearchLink(conversation)}};
}

void GameManager::OpenHelpDeskFAQ() {
  StartRoutine(SendHelpDeskData());
}

platform::Routine GameManager::SendHelpDeskData() {
  // Lives in this routine's frame across the wait, so the callback may fill it by reference. It
  // stays empty if the callback never runs, and then no page opens.
  std::optional<platform::HelpDeskData> metadata;
  co_await UpdateMetadata([&metadata](platform::HelpDeskData data) { metadata = std::move(data); });
  if (help && metadata) help->ShowFaqs(std::move(*metadata));
}

void GameManager::OpenHelpDeskSection(const std::string& sectionName) {
  if (!help || !help->IsInstalled() || sectionName.empty()) return;
  // The callback runs after a network wait, so it keeps its own copy of the section name and
  // checks that the manager and its desk still exist.
  platform::Ref<GameManager> self(this);
  StartRoutine(UpdateMetadata([self, sectionName](platform::HelpDeskData metadata) {
    if (!self || !self->help) return;
    self->help->SetLanguage(HelpDeskLanguage());
    self->help->ShowSingleFaq(sectionName, std::move(metadata));
  }));
}

// The callback is taken by value because the routine outlives the caller's statement. The refresh
// comes first, since both the sign-in and the metadata read the member record, and the upload
// precedes the metadata because its result becomes the "GUID" entry.
platform::Routine GameManager::UpdateMetadata(std::function<void(platform::HelpDeskData)> callback) {
  ShowLoading();
  // A failed refresh leaves the member record in memory, which the metadata is then built from.
  co_await RefreshMember();
  const std::string guid = UploadLog(UserPrefs::DataToEmail.Text());
  HelpDeskLogin();
  platform::HelpDeskData metadata = BaseMetadata(guid, false);
  if (help) help->SetLanguage(HelpDeskLanguage());
  // The overlay goes before the callback, so it no longer covers the screen when a page opens.
  RemoveLoading();
  if (callback) callback(std::move(metadata));
}

// The overlay shown here stays up through the screenshot and is taken down at the end of
// OpenHelpDeskCoroutine; the early return therefore has to remove it itself.
void GameManager::OpenHelpDeskConversation() {
  ShowLoading();
  ScreenshotHelper* screenshots = object().GetComponent<ScreenshotHelper>();
  if (!screenshots) {
    platform::Console::Warning(
        "[GameManager] no ScreenshotHelper on the game manager; the support "
        "conversation cannot open");
    RemoveLoading();
    return;
  }
  platform::Ref<GameManager> self(this);
  screenshots->TakeScreenshot([self](std::string link) {
    if (self) self->StartRoutine(self->OpenHelpDeskCoroutine(std::move(link)));
  });
}

platform::Routine GameManager::OpenHelpDeskCoroutine(std::string link) {
  co_await RefreshMember();
  ChangeState(SoundState::BUTTONCLICKSOUND);
  const std::string pingTrace =
      Link<NetworkLink>::Ask<std::string>("PingData", "the connection trace for support", std::string(),
                                          [](NetworkLink& network) { return network.PingData(); });

  // One snapshot serves both uploads, so entries logged during the waits below are in neither. It
  // is a local of the routine, which keeps the reference captured for the waiting upload valid.
  const std::string log = UserPrefs::DataToEmail.Text();
  const std::string guid = UploadLog(log);
  const std::string logAddress =
      Link<ServicesLink>::Ask<std::string>("AzureLogLink", "the log address for support", std::string(),
                                           [](ServicesLink& services) { return services.AzureLogLink(); });
  co_await Link<ServicesLink>::Ask<platform::Routine>(
      "BulkLogCoroutine", "the waiting log upload for support", Finished(),
      [&log](ServicesLink& services) { return services.BulkLogCoroutine(log); });

  platform::HelpDeskData metadata = BaseMetadata(guid, true);
  // The "GameID" key is present only for a current game with a positive id; with id 0 the page
  // carries no such key.
  if (UserPrefs::CurrentGame && UserPrefs::CurrentGame->GameId > 0)
    metadata["GameID"] = static_cast<std::int64_t>(UserPrefs::CurrentGame->GameId);
  metadata["Azure Link"] = logAddress;
  metadata["ScreenshotLink"] = link;
  // An empty trace is not uploaded, and "PingTraceLink" is then left out altogether.
  if (!pingTrace.empty()) {
    metadata["PingTraceLink"] = Link<ServicesLink>::Ask<std::string>(
        "SendText", "the connection trace's upload", std::string(),
        [&pingTrace](ServicesLink& services) { return services.SendText(pingTrace); });
  }

  HelpDeskLogin();
  if (help) {
    help->SetLanguage(HelpDeskLanguage());
    help->ShowConversation(std::move(metadata));
  }
  RemoveLoading();
}

// Calls are not counted: after two calls a single RemoveLoading takes the overlay down. Without a
// dialogue root the work goes on with no overlay.
void GameManager::ShowLoading() {
  if (loadingGO.shown()) return;
  platform::SceneObject* root = FirstUIRootOnLayer(platform::Layers::DialogueUI);
  if (!root) {
    platform::Console::Warning(
        "[GameManager] no UI root on the layer \"DialogueUI\"; the loading overlay is not shown");
    return;
  }
  loadingGO.Show(kLoaderLayout, *root, "Loading");
}

void GameManager::RemoveLoading() {
  loadingGO.Hide();
}
