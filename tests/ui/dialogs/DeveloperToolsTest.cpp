// The developer scene's tools on its real layout against the vendor doubles: the hidden trigger's
// three taps and the developer log mail step by step, the debug panel's buttons and the
// rewarded-video button.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/records/AdsPlacement.h"
#include "core/records/AfterGameRVOffer.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/settings/Settings.h"
#include "platform/storage/Prefs.h"
#include "platform/vendor/BlobStorage.h"
#include "platform/vendor/Clipboard.h"
#include "platform/vendor/LogCollection.h"
#include "platform/vendor/NativeBridge.h"
#include "platform/vendor/Vendor.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/InputField.h"
#include "platform/widgets/Label.h"
#include "services/AdsManager.h"
#include "services/RemoteConfigurationManager.h"
#include "tests/support/TestEngine.h"
#include "tests/support/WidgetTap.h"
#include "tests/support/links/FakeLinks.h"
#include "tests/support/vendor/RecordingBlobStorage.h"
#include "tests/support/vendor/RecordingClipboard.h"
#include "tests/support/vendor/RecordingLogCollection.h"
#include "tests/support/vendor/RecordingNativeBridge.h"
#include "ui/dialogs/DebugInAppMessage.h"
#include "ui/dialogs/EmailDataLog.h"
#include "ui/dialogs/InAppDialogBox.h"

namespace {

using platform::ConsoleCapture;
using platform::Prefs;
using platform::SceneObject;
using testing_support::RecordedCall;
using testing_support::TestEngine;

// Loads the developer scene with recording doubles in place of blob storage, log collection, the
// native bridge and the clipboard, then taps and clicks its tools. SetUp leaves the two components
// in trigger and panel; the tests read the doubles' calls, the console, Prefs and the static state
// of GameManager, UserPrefs and AdsManager. The log mail passes through the doubles in a fixed
// order: the buffer is uploaded, its GUID is announced, and the mail with both is composed. One
// test stands outside the fixture and searches the layout files for these tools.
constexpr const char* kIssues = "issues@kolvisa.test";

struct DeveloperToolsTest : ::testing::Test {
  TestEngine engine;
  std::shared_ptr<testing_support::RecordingBlobStorage> blobs =
      std::make_shared<testing_support::RecordingBlobStorage>();
  std::shared_ptr<testing_support::RecordingLogCollection> logs =
      std::make_shared<testing_support::RecordingLogCollection>();
  std::shared_ptr<testing_support::RecordingNativeBridge> bridge =
      std::make_shared<testing_support::RecordingNativeBridge>();
  std::shared_ptr<testing_support::RecordingClipboard> clipboard =
      std::make_shared<testing_support::RecordingClipboard>();
  // The swaps stand below the doubles they hand over, and as members they are in place before
  // SetUp loads the scene, so its components meet the doubles from their first frame.
  platform::ScopedVendor<platform::BlobStorage> blobSwap{blobs};
  platform::ScopedVendor<platform::LogCollection> logSwap{logs};
  platform::ScopedVendor<platform::NativeBridge> bridgeSwap{bridge};
  platform::ScopedVendor<platform::Clipboard> clipboardSwap{clipboard};
  EmailDataLog* trigger = nullptr;
  DebugInAppMessage* panel = nullptr;

  void SetUp() override {
    // Has to come before LoadScene, which looks the layout up under this root.
    platform::Resources::SetRoot(TestEngine::GameResources());
    // Ends in a slash because the mail puts "search#..." straight after it.
    platform::Settings::Override("LogSearchUrl", "https://logs.test/");
    platform::Settings::Override("DeveloperIssueEmail", kIssues);
    ASSERT_TRUE(platform::Resources::LoadScene("DeveloperTools"));
    engine.RunFrames(2);
    // The expected texts and the consent popup's url_en are English, so the language is fixed here
    // for each test.
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    trigger = platform::Scene::FindObjectOfType<EmailDataLog>();
    panel = platform::Scene::FindObjectOfType<DebugInAppMessage>();
    ASSERT_NE(trigger, nullptr);
    ASSERT_NE(panel, nullptr);
  }

  // Gives the first match, or null when nothing fits, so tests can also use it to show that a
  // dialog is absent.
  static SceneObject* Find(const std::string& path) {
    const auto found = platform::Scene::FindByPattern(path);
    return found.empty() ? nullptr : found.front();
  }
  static SceneObject* InfoDialog() { return Find("DialogueUI/DialogueBox(Clone)"); }
  // A missing label gives a text that names the path, so a failed comparison tells which object
  // was not found.
  static std::string Text(const std::string& path) {
    SceneObject* object = Find(path);
    auto* label = object ? object->GetComponent<platform::Label>() : nullptr;
    return label ? label->Text() : "<no label at " + path + ">";
  }
  // Taps the widget itself, so the count of taps runs through the trigger's own input handling;
  // tests that call MailIt leave that part out.
  void TapTrigger(int taps) {
    for (int i = 0; i < taps; ++i) testing_support::TapWidget(engine, trigger->object());
  }
  // The GUID field of each bulk announcement, in order.
  std::vector<std::string> AnnouncedGuids() const {
    std::vector<std::string> guids;
    // The fields of an announcement are texts of the form NAME=value; substr(5) cuts off the five
    // characters of "GUID=".
    for (const RecordedCall& post : logs->Calls("PostBulk"))
      for (const std::string& field : post.args)
        if (field.starts_with("GUID=")) guids.push_back(field.substr(5));
    return guids;
  }
};

TEST_F(DeveloperToolsTest, ThreeTapsOnTheTriggerShowTheInfoDialogAndMailTheLogAgainUnderANewGuid) {
  TapTrigger(2);
  // Gives a dialog or a mail a second to appear, so that their absence means two taps are too few.
  engine.Step(1);
  EXPECT_EQ(InfoDialog(), nullptr) << "two taps are not the trigger";
  EXPECT_TRUE(bridge->Calls("SendEmail").empty());

  TapTrigger(3);
  ASSERT_NE(InfoDialog(), nullptr);
  EXPECT_EQ(Text("DialogueUI/DialogueBox(Clone)/dialogueParent/LabelOptions"), "Info");
  EXPECT_EQ(Text("DialogueUI/DialogueBox(Clone)/dialogueParent/LabelMessage"), EmailDataLog::kMessage);
  EXPECT_NE(Find("DialogueUI/DialogueBox(Clone)/dialogueParent/OK"), nullptr);
  EXPECT_TRUE(GameManager::isDevMode());
  ASSERT_EQ(bridge->Calls("SendEmail").size(), 1u);
  ASSERT_EQ(blobs->Calls("UploadText").size(), 1u);

  // Looked up while the dialog is open; after the click the path leads nowhere.
  auto* ok = Find("DialogueUI/DialogueBox(Clone)/dialogueParent/OK")->GetComponent<platform::Button>();
  engine.Step(1);
  ASSERT_TRUE(ok->Click());
  // Closing takes time, so the dialog is looked for only after two more seconds.
  engine.Step(2);
  EXPECT_EQ(InfoDialog(), nullptr) << "the OK closes the dialog";

  // A second round in the same scene: the trigger must count from zero again and log, upload and
  // mail once more.
  TapTrigger(3);
  ASSERT_EQ(bridge->Calls("SendEmail").size(), 2u);
  EXPECT_EQ(blobs->Calls("UploadText").size(), 2u);
  const std::vector<std::string> guids = AnnouncedGuids();
  ASSERT_EQ(guids.size(), 2u);
  EXPECT_NE(guids[0], guids[1]);
  // Pairs the rounds: the first mail has to name the first announced GUID and the second mail the
  // second, so a GUID kept from the round before would be noticed.
  for (std::size_t i = 0; i < guids.size(); ++i)
    EXPECT_NE(bridge->Calls("SendEmail")[i].args[1].find("GUID: " + guids[i]), std::string::npos) << i;
}

TEST_F(DeveloperToolsTest, TheLogMailRunsItsStepsInOrder) {
  // Set away from 1.0, so the value seen at the upload shows that MailIt changed it.
  AfterGameRVOffer::chanceToShow = 0.7f;
  int debugModeRaised = 0;
  GameManager::OnEnterDebugMode.Add([&] { ++debugModeRaised; });
  // A line already in the log buffer, which has to reach the upload and the mail along with the
  // new entry.
  GameManager::addDataToString("the table froze", false);
  ConsoleCapture console;

  // What the earlier steps left when the upload and the composer were reached.
  struct Seen {
    bool devMode = false;
    float chance = 0;
    int count = -1;
    std::string log;
    std::size_t uploads = 0, posts = 0;
    bool successPrinted = true;
  };
  std::optional<Seen> atUpload, atMail;
  // Fills Seen by position, so the values must stay in the order of its fields. -1 is read when
  // the counter was never stored, which keeps that apart from a reset to 0.
  const auto seen = [&] {
    return Seen{GameManager::isDevMode(),           AfterGameRVOffer::chanceToShow,
                Prefs::GetInt("DailyVidCount", -1), UserPrefs::DataToEmail.Text(),
                blobs->Calls("UploadText").size(),  logs->Calls("PostBulk").size(),
                console.Contains("success")};
  };
  // The hooks run inside the recorded call, so each snapshot holds the state halfway through
  // MailIt. Checks made after it returns could not tell in which order the steps ran.
  blobs->onCall = [&](const RecordedCall& call) {
    if (call.name == "UploadText") atUpload = seen();
  };
  bridge->onCall = [&](const RecordedCall& call) {
    if (call.name == "SendEmail") atMail = seen();
  };

  // Called directly instead of through three taps, so the dialog that comes with the taps must
  // stay away.
  trigger->MailIt();

  // Both snapshots are dereferenced below, so the test stops here if either step was never
  // reached.
  ASSERT_TRUE(atUpload && atMail);
  EXPECT_TRUE(atUpload->devMode);
  EXPECT_EQ(atUpload->chance, 1.0f);
  EXPECT_EQ(atUpload->count, 0);
  // Entering developer mode raises its event once for the whole run.
  EXPECT_EQ(debugModeRaised, 1);
  const std::string entry = "[EmailDataLog]: Entered developer mode";
  EXPECT_NE(atUpload->log.find("the table froze"), std::string::npos);
  EXPECT_NE(atUpload->log.find(entry), std::string::npos) << "logged before the buffer is taken";
  EXPECT_FALSE(console.Contains(entry)) << "the entry goes to the log only";

  const RecordedCall upload = blobs->Calls("UploadText").at(0);
  EXPECT_EQ(upload.args.at(0), "client");
  EXPECT_EQ(upload.args.at(2), atUpload->log) << "the whole buffer is uploaded";
  EXPECT_EQ(atMail->uploads, 1u);
  EXPECT_EQ(atMail->posts, 1u) << "announced before the composer opens";
  // At the composer the upload and the announcement are counted but "success" is not yet printed;
  // it has to be the last console line.
  EXPECT_FALSE(atMail->successPrinted);

  const std::vector<std::string> guids = AnnouncedGuids();
  ASSERT_EQ(guids.size(), 1u);
  const std::string& guid = guids[0];
  // The written form of a GUID: 32 hexadecimal digits and four hyphens.
  EXPECT_EQ(guid.size(), 36u);
  const RecordedCall mail = bridge->Calls("SendEmail").at(0);
  // The arguments are subject, body, recipient and log text; the last is the very buffer that was
  // uploaded, so mail and upload cannot differ.
  EXPECT_EQ(
      mail.args,
      (std::vector<std::string>{
          "Logs",
          "Attached log file.\nGUID: " + guid +
              "\nLoggly Log: https://logs.test/search#from=2016-07-01&until=now&filter=json.GUID%" + guid,
          kIssues, atUpload->log}));
  ASSERT_FALSE(console.Lines().empty());
  EXPECT_EQ(console.Lines().back().text, "success");
  EXPECT_EQ(InfoDialog(), nullptr) << "the mail alone opens no dialog";
}

TEST_F(DeveloperToolsTest, TheVideoCountersResetByTheLocalCalendarAndClock) {
  using namespace std::chrono;
  // The local day of the year less one, and the local clock two hours back read as UTC.
  struct Case {
    const char* what;
    sys_days utcDay;
    hours utcHour;
    hours localOffset;
    int maxReachedDay;
    sys_seconds bonusTimer;
  } cases[] = {
      {"first of January", sys_days{2026y / January / 1}, 12h, 3h, 0, sys_days{2026y / January / 1} + 13h},
      {"first of March", sys_days{2026y / March / 1}, 9h, 0h, 59, sys_days{2026y / March / 1} + 7h},
      {"New Year's night, local time ahead of UTC", sys_days{2026y / December / 31}, 22h, 3h, 0,
       sys_days{2026y / December / 31} + 23h},
      {"leap year's last day", sys_days{2028y / December / 31}, 12h, -5h, 365,
       sys_days{2028y / December / 31} + 5h},
  };
  for (const Case& c : cases) {
    // First case: 12:00 UTC with an offset of 3 hours is 15:00 local; two hours back is 13:00,
    // stored as if it were UTC. New Year's night: 22:00 UTC is already 01:00 on January 1 local,
    // so the day is 0, while two hours back falls to 23:00 on December 31.
    platform::Clock::Pin(c.utcDay + c.utcHour, c.localOffset);
    trigger->MailIt();
    EXPECT_EQ(Prefs::GetInt("DailyVidCount", -1), 0) << c.what;
    // The day counts from zero: March 1, 2026 is day 31 + 28 + 1 = 60 and gives 59, and the last
    // day of a leap year, 366, gives 365.
    EXPECT_EQ(Prefs::GetInt("DailyVidMaxReachedDay", -1), c.maxReachedDay) << c.what;
    // The timer is kept as text, in whole seconds since 1970.
    EXPECT_EQ(Prefs::GetString("BonusVidTimer"), std::to_string(c.bonusTimer.time_since_epoch().count()))
        << c.what;
  }
}

// Developer mode unlocks the developer switches: no scene or layout a player meets may hold the
// tools.
TEST(DeveloperToolsLayouts, OnlyTheDeveloperSceneHoldsTheTools) {
  const std::filesystem::path root = TestEngine::GameResources();
  std::set<std::string> holders;
  int read = 0;
  // Visits each value at any depth, since a component can sit in nested children. It is a
  // std::function because it calls itself; plain values end the descent.
  const std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& node,
                                                                                  const std::string& file) {
    if (node.is_array())
      for (const auto& item : node) walk(item, file);
    if (!node.is_object()) return;
    if (const auto type = node.find("type"); type != node.end() && type->is_string())
      for (const char* tool : {"EmailDataLog", "DebugInAppMessage", "ShowRVDebug", "ClipboardEntry"})
        if (*type == tool) holders.insert(file + ": " + tool);
    for (const auto& [key, value] : node.items()) walk(value, file);
  };
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    // Parses without exceptions: a file that is not JSON gives a discarded value, in which the
    // walk finds nothing, and the scan goes on.
    const nlohmann::json layout = nlohmann::json::parse(in, nullptr, false);
    ++read;
    // Named relative to the root, so the expected set does not depend on where the resources lie.
    walk(layout, std::filesystem::relative(entry.path(), root).string());
  }
  // Shows that the search covered the resource tree; the developer scene alone would already
  // satisfy the set below.
  EXPECT_GT(read, 20);
  EXPECT_EQ(holders, (std::set<std::string>{
                         "DeveloperTools.json: ClipboardEntry", "DeveloperTools.json: DebugInAppMessage",
                         "DeveloperTools.json: EmailDataLog", "DeveloperTools.json: ShowRVDebug"}));
}

// One button of the panel: what is set up before it is pressed, the console lines it writes (in
// order), and the rewarded video it asks for (`None` with 0 coins: none).
struct ButtonCase {
  const char* what;
  // A pointer to a member, so the table can name a button without having the panel; the loop binds
  // it to the one SetUp found.
  platform::Ref<platform::Button> DebugInAppMessage::*button;
  // May be empty, in which case nothing is prepared.
  std::function<void(DebugInAppMessage&)> before;
  std::vector<std::string> lines;
  AdsPlacement video = AdsPlacement::None;
  int coins = 0;
};

TEST_F(DeveloperToolsTest, EachPanelButtonDoesItsOneThing) {
  using P = DebugInAppMessage;
  // Builds the preparation step that types into a field. Field and text are captured by value
  // because the step runs after this call has returned.
  const auto typed = [](platform::Ref<platform::InputField> P::*field, std::string text) {
    return [field, text](P& p) { (p.*field)->SetValue(text); };
  };
  // The order matters for the opt-in button: the case without a record comes before the one that
  // stores it, since OPTIN_POPUP_CONFIG is static and the loop does not clear it.
  const ButtonCase cases[] = {
      {"interstitial", &P::showInterstitialButton, nullptr, {"Show interstitial"}},
      {"interstitial with a placement",
       &P::showInterstitialWithPlacementButton,
       typed(&P::InterstitialPlacement, "lobby"),
       {"Show interstitial: lobby"}},
      {"rewarded video",
       &P::showRewardedVideoButton,
       nullptr,
       {"Show rewarded video"},
       AdsPlacement::freecoins,
       100},
      {"rewarded video with a placement only prints",
       &P::showRewardedVideoWithPlacementButton,
       typed(&P::RewardedVideoPlacement, "freegift"),
       {"Show rewarded video: freegift"}},
      {"opt-in without its remote record",
       &P::showOptinButton,
       nullptr,
       {"[DebugInAppMessage] the remote configuration holds no opt-in popup; none is shown"}},
      {"opt-in with its remote record",
       &P::showOptinButton,
       [](P&) { RemoteConfigurationManager::OPTIN_POPUP_CONFIG.emplace(); },
       // Opened through the dialogs' link, which this scene does not install.
       {"[DialogsLink] no OpenOptinPopup installed; dropped the opt-in popup"}},
      {"consent without its remote record",
       &P::showGDPRButton,
       nullptr,
       {"[DebugInAppMessage] the remote configuration holds no consent popup; none is shown"}},
  };
  for (const ButtonCase& c : cases) {
    // The last video is static too; it is reset for each case so that the coins of one cannot pass
    // for a request by the next.
    AdsManager::lastShownPlacement = AdsPlacement::None;
    AdsManager::lastShownCoins = 0;
    if (c.before) c.before(*panel);
    // Starts after the preparation, so the lines compared come from the click alone. The whole
    // list is compared, so an extra line fails as well.
    ConsoleCapture console;
    ASSERT_TRUE((panel->*c.button)->Click()) << c.what;
    std::vector<std::string> lines;
    for (const platform::ConsoleLine& line : console.Lines()) lines.push_back(line.text);
    EXPECT_EQ(lines, c.lines) << c.what;
    EXPECT_EQ(AdsManager::lastShownPlacement, c.video) << c.what;
    EXPECT_EQ(AdsManager::lastShownCoins, c.coins) << c.what;
    EXPECT_EQ(Find("DialogueUI/InAppDialogBox(Clone)"), nullptr) << c.what;
  }
  EXPECT_TRUE(clipboard->Calls().empty()) << "only Show reads the clipboard";
}

TEST_F(DeveloperToolsTest, TheConsentButtonOpensTheConsentPopupOfTheRemoteRecord) {
  std::vector<std::string> opened;
  // Stands in for the dialogs' link and notes layout and address; it returns null, so no popup is
  // really opened.
  testing_support::Fake<testing_support::FakeDialogs>().openBasePopup =
      [&](std::string_view layout, std::string url, PopupButton, PopupButton) {
        opened.push_back(std::string(layout) + " " + url);
        return nullptr;
      };
  GDPRConfig consent;
  consent.url_en = "https://pics.test/consent.png";
  RemoteConfigurationManager::GDPR_POPUP_CONFIG = consent;
  ASSERT_TRUE(panel->showGDPRButton->Click());
  // SetUp chose English, so the address has to come from url_en.
  EXPECT_EQ(opened, std::vector<std::string>{"MenusPrefab/GDPRPopup https://pics.test/consent.png"});
}

TEST_F(DeveloperToolsTest, DisableClicksTwiceBringsThePanelBackWithItsFirstLabel) {
  // The holder is what the button hides. The button is checked to stay active in the hierarchy, so
  // it must not be moved under this holder, or it could not bring the panel back.
  SceneObject* holder = panel->object().parent();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(panel->EnableColliders->Text(), "Disable Clicks");
  ASSERT_TRUE(panel->disableClicksButton->Click());
  EXPECT_FALSE(holder->activeSelf());
  EXPECT_FALSE(panel->col);
  EXPECT_EQ(panel->EnableColliders->Text(), "Enable Clicks");
  EXPECT_TRUE(panel->disableClicksButton->object().activeInHierarchy()) << "the button stays to switch back";
  ASSERT_TRUE(panel->disableClicksButton->Click());
  EXPECT_TRUE(holder->activeSelf());
  EXPECT_TRUE(panel->col);
  EXPECT_EQ(panel->EnableColliders->Text(), "Disable Clicks");
}

TEST_F(DeveloperToolsTest, ClipboardJunkShowsNothingAndAPastedDefinitionOpensItsDialog) {
  // Five ways to be wrong: empty, no JSON, an array, a bare number, and an object that parses but
  // holds a text under numButtons.
  for (const char* junk : {"", "not json", "[1, 2]", "42", R"({"numButtons": "two"})"}) {
    clipboard->text = junk;
    ConsoleCapture console;
    const std::string logBefore = UserPrefs::DataToEmail.Text();
    ASSERT_TRUE(panel->showButton->Click());
    engine.RunFrames(2);
    EXPECT_EQ(Find("DialogueUI/InAppDialogBox(Clone)"), nullptr) << junk;
    // The message reads the first line only when the check has failed, and then there is one.
    EXPECT_TRUE(console.Lines().empty()) << junk << ": " << console.Lines().front().text;
    // The log buffer is compared too, so junk may not leave a trace there while the console stays
    // empty.
    EXPECT_EQ(UserPrefs::DataToEmail.Text(), logBefore) << junk;
  }

  // Pasted through the panel's own field, as the developer scene takes text from outside.
  auto* entry = Find("DeveloperTools/PanelHolder/DebugPanel/Clipboard")->GetComponent<platform::InputField>();
  entry->Type(R"({"title": "Pasted notice", "showTitle": true, "pixelWidth": 900, "pixelHeight": 480})");
  // The line break ends the entry. Show takes its text from the clipboard, so the dialog below
  // also proves that the field passed the definition on.
  entry->Type("\n");
  ASSERT_TRUE(panel->showButton->Click());
  engine.RunFrames(2);
  SceneObject* dialog = Find("DialogueUI/InAppDialogBox(Clone)");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->activeInHierarchy());
  auto* box = dialog->GetComponent<InAppDialogBox>();
  ASSERT_NE(box, nullptr);
  // The title is checked in the parsed definition and again on the label, so both the reading and
  // the drawing are covered.
  EXPECT_EQ(box->_boxDefinition.title, "Pasted notice");
  EXPECT_EQ(box->GetWidth(), 900);
  ASSERT_TRUE(box->_windowTitle);
  EXPECT_EQ(box->_windowTitle->Text(), "Pasted notice");
}

TEST_F(DeveloperToolsTest, TheRewardedVideoButtonAsksForAVideoWithoutPlacementOrCoins) {
  // Set to another placement and 100 coins first, so a click that asked for nothing would leave
  // these values and fail.
  AdsManager::lastShownPlacement = AdsPlacement::freecoins;
  AdsManager::lastShownCoins = 100;
  SceneObject* button = Find("DeveloperTools/ShowRV");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->GetComponent<platform::Button>()->Click());
  EXPECT_EQ(AdsManager::lastShownPlacement, AdsPlacement::None);
  EXPECT_EQ(AdsManager::lastShownCoins, 0);
}

}  // namespace
