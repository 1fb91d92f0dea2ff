// The maintenance gate: its checks against the remote-configuration double, the dialog's real-time
// schedule, RETRY and CONTACT.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/ScreenshotHelper.h"
#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/text/Localization.h"
#include "platform/vendor/HelpDesk.h"
#include "platform/vendor/RemoteConfig.h"
#include "platform/vendor/Vendor.h"
#include "platform/vendor/VendorThread.h"
#include "services/RemoteConfigurationManager.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "tests/support/vendor/RecordingHelpDesk.h"
#include "tests/support/vendor/RecordingRemoteConfig.h"

namespace {

using platform::SceneObject;
using testing_support::Fake;
using testing_support::FakeDialogs;
using testing_support::RecordingRemoteConfig;
using testing_support::TestEngine;

constexpr const char* kOn = R"({"ACTIVATE": true, "EN": "Back soon", "AR": "نعود قريبا"})";
constexpr const char* kOff = R"({"ACTIVATE": false, "EN": "", "AR": ""})";

// What one request for a dialog passed in. The two handlers are kept so that a test can press a
// button later, and the object so that it can tell which dialog was closed.
struct Dialog {
  std::string title, message;
  std::function<void()> retry, contact;
  SceneObject* object = nullptr;
};

// The manager on the double, with every dialog the link was asked for.
struct Gate {
  // The engine and the swapped-in double are members and already in place when the manager is
  // created here, so the manager meets the double from its first call on.
  Gate() {
    manager = &SceneObject::Create("RemoteConfigurationManager").AddComponent<RemoteConfigurationManager>();
    FakeDialogs& dialogs = Fake<FakeDialogs>();
    dialogs.showMaintenanceDialog = [this](const std::string& title, const std::string& message,
                                           std::function<void()> retry, std::function<void()> contact) {
      // A refused request is not recorded, so shown counts only dialogs that were really made. The
      // cast gives both returns of the lambda the same type.
      if (refuseDialogs) return static_cast<SceneObject*>(nullptr);
      SceneObject& object = SceneObject::Create("MaintenanceDialog");
      shown.push_back({title, message, std::move(retry), std::move(contact), &object});
      return &object;
    };
    // Only notes the request and leaves the object alone, so its pointer can still be compared
    // afterwards.
    dialogs.closeDialog = [this](SceneObject& dialog) { closed.push_back(&dialog); };
  }

  // Changes what the server would deliver; the manager learns of it at the next Check. No value
  // removes the key altogether, which is a different input from an empty text. The lock is needed
  // because the double also works on the vendor thread.
  void Serve(const std::optional<std::string>& value) {
    std::lock_guard lock(config->mutex);
    if (value)
      config->serverValues[std::string(RemoteConfigurationManager::MAINTENANCE_KEY)] = *value;
    else
      config->serverValues.erase(std::string(RemoteConfigurationManager::MAINTENANCE_KEY));
  }
  // One check, its vendor completions and the main thread's hand-off.
  void Check() {
    manager->CheckMaintenceMode();
    // Without this wait the single frame could run before the vendor thread has finished, and the
    // result would reach the manager only in some later frame.
    ASSERT_TRUE(platform::VendorThread::WaitIdle());
    engine.RunFrames(1);
  }
  // Clicks the last dialog's button as the dialog does: the handler runs.
  void Retry() { shown.back().retry(); }
  void Contact() { shown.back().contact(); }

  // Comes before the double and its swap, so the engine is destroyed after both.
  TestEngine engine;
  std::shared_ptr<RecordingRemoteConfig> config = std::make_shared<RecordingRemoteConfig>();
  platform::ScopedVendor<platform::RemoteConfig> configSwap{config};
  RemoteConfigurationManager* manager = nullptr;
  std::vector<Dialog> shown;
  std::vector<SceneObject*> closed;
  bool refuseDialogs = false;
};

// The message follows the language, and with no language chosen yet the English text is used. The
// dialog comes once, about two seconds after the check that read maintenance on.
TEST(MaintenanceMode, AFirstCheckThatReadsItOnOpensTheDialogTwoRealSecondsLater) {
  struct Case {
    const char* label;
    UserPrefs::LangTypeEnum language;
    const char* message;
  };
  for (const Case& c : {Case{"English", UserPrefs::LangTypeEnum::EN, "Back soon"},
                        Case{"Arabic", UserPrefs::LangTypeEnum::AR, "نعود قريبا"},
                        Case{"no language yet", UserPrefs::LangTypeEnum::None, "Back soon"}}) {
    SCOPED_TRACE(c.label);
    Gate gate;
    UserPrefs::LangType = c.language;
    // A paused game does not hold the dialog back.
    platform::Time::SetTimeScale(0);
    gate.Serve(kOn);
    gate.Check();
    EXPECT_TRUE(gate.manager->isMaintainenceMode);
    // The flag drops as soon as the dialog is scheduled, not when it appears. This is what keeps
    // the second check below from scheduling another.
    EXPECT_FALSE(gate.manager->canShowMaintenance);
    EXPECT_EQ(gate.config->Calls("Fetch").at(0).args, std::vector<std::string>{std::to_string(10.0)});
    // 1.8 and then 0.4 make 2.2 seconds in all, so the two checks lie on either side of the
    // two-second mark.
    gate.engine.Step(1.8);
    EXPECT_TRUE(gate.shown.empty()) << "not before 2 s";
    gate.Check();  // a second check within the 2 s schedules nothing more
    gate.engine.Step(0.4);
    ASSERT_EQ(gate.shown.size(), 1u);
    EXPECT_EQ(gate.shown[0].title, platform::Localization::Get("INFO"));
    EXPECT_EQ(gate.shown[0].message, c.message);
    gate.engine.Step(5);
    EXPECT_EQ(gate.shown.size(), 1u);
    platform::Time::SetTimeScale(1);
  }
}

// The values fall into two groups. A missing key, an empty text, and an object with ACTIVATE false
// or absent read as off. Text that is not a JSON object, or a field of the wrong type, is rejected
// as a whole: the earlier state stays and a line with the key is printed.
TEST(MaintenanceMode, ValuesThatAreNotOnOpenNoDialog) {
  struct Case {
    const char* label;
    std::optional<std::string> value;  // nullopt: the key is undefined
    bool readsOff;                     // false: the state before the check stays
  };
  for (const Case& c : {
           Case{"undefined key", std::nullopt, true},
           Case{"empty text", "", true},
           Case{"switched off", kOff, true},
           Case{"an object without ACTIVATE", R"({"EN": "x"})", true},
           Case{"no JSON", "maintenance", false},
           Case{"a JSON array", "[true]", false},
           Case{"JSON true", "true", false},
           Case{"ACTIVATE as text", R"({"ACTIVATE": "true", "EN": "x", "AR": "y"})", false},
           Case{"EN as a number", R"({"ACTIVATE": true, "EN": 5, "AR": "y"})", false},
       }) {
    SCOPED_TRACE(c.label);
    Gate gate;
    // The state of an earlier check that read maintenance on.
    MaintenceMode before{true, "earlier", "سابقا"};
    // Starts from "on" so that a value read as off and a value that was rejected lead to different
    // results.
    gate.manager->maintenance = before;
    gate.manager->isMaintainenceMode = true;
    gate.Serve(c.value);
    platform::ConsoleCapture console;
    gate.Check();
    gate.engine.Step(3);
    EXPECT_TRUE(gate.shown.empty());
    // Still armed, even where the old state says on: a dialog is scheduled by a check that reads
    // maintenance on, not by the state left over.
    EXPECT_TRUE(gate.manager->canShowMaintenance);
    ASSERT_TRUE(gate.manager->maintenance.has_value());
    if (c.readsOff) {
      EXPECT_FALSE(gate.manager->isMaintainenceMode);
      EXPECT_FALSE(gate.manager->maintenance->ACTIVATE);
    } else {
      EXPECT_TRUE(gate.manager->isMaintainenceMode);
      EXPECT_EQ(gate.manager->maintenance->EN, "earlier");
      EXPECT_TRUE(console.Contains("maintenance_mode"));
    }
  }
}

// A new value counts only once it has been activated. If the fetch works but the activation fails,
// the old "off" remains; if the fetch fails and the following fetch-and-activate works, the new
// "on" is read.
TEST(MaintenanceMode, OnlyAnActivationChangesTheState) {
  struct Case {
    const char* label;
    bool fetchFails;
    bool activationFails;
    bool readsOn;
  };
  for (const Case& c : {Case{"both requests fail", true, true, false},
                        Case{"the fetch-and-activate fails", false, true, false},
                        Case{"a failed fetch is followed by a fetch-and-activate", true, false, true}}) {
    SCOPED_TRACE(c.label);
    Gate gate;
    gate.Serve(kOff);
    // A successful check first, before the failures are set up, gives a known "off" state to
    // compare with.
    gate.Check();
    ASSERT_FALSE(gate.manager->isMaintainenceMode);
    gate.Serve(kOn);
    // Runs at each recorded call and picks the outcome by its name, so the fetch and the
    // activation can fail independently within one check.
    gate.config->onCall = [&](const testing_support::RecordedCall& call) {
      std::lock_guard lock(gate.config->mutex);
      gate.config->nextResult.faulted = call.name == "Fetch" ? c.fetchFails : c.activationFails;
    };
    gate.Check();
    gate.engine.Step(3);
    EXPECT_EQ(gate.manager->isMaintainenceMode, c.readsOn);
    EXPECT_EQ(gate.shown.size(), c.readsOn ? 1u : 0u);
  }
}

// The state table from Shown: what each button leads to.
TEST(MaintenanceMode, TheButtonsFollowTheStateOfTheLastCheck) {
  struct Case {
    const char* label;
    bool offBeforeRetry;
    int dialogsAfterRetry;
    bool armedAfterRetry;
  };
  for (const Case& c : {Case{"RETRY while on opens a new dialog at once", false, 2, false},
                        Case{"RETRY after it went off re-arms the check", true, 1, true}}) {
    SCOPED_TRACE(c.label);
    Gate gate;
    gate.Serve(kOn);
    gate.Check();
    gate.engine.Step(2.1);
    ASSERT_EQ(gate.shown.size(), 1u);
    if (c.offBeforeRetry) {
      gate.Serve(kOff);
      // A check that reads off updates the state but does not touch the open dialog.
      gate.Check();
      gate.engine.Step(3);
      EXPECT_EQ(gate.shown.size(), 1u) << "the dialog stays open until RETRY";
      EXPECT_TRUE(gate.closed.empty());
    }
    SceneObject* first = gate.shown[0].object;
    gate.Retry();
    EXPECT_EQ(gate.closed, std::vector<SceneObject*>{first});
    // No time passes after the click, so the second dialog of the "on" case skips the two-second
    // delay.
    EXPECT_EQ(static_cast<int>(gate.shown.size()), c.dialogsAfterRetry);
    // RETRY re-arms only if the last check read off. While it is on, the new dialog takes over and
    // the flag stays down.
    EXPECT_EQ(gate.manager->canShowMaintenance, c.armedAfterRetry);
    if (c.armedAfterRetry) {
      gate.Serve(kOn);
      // Once re-armed, the gate goes through the usual delay again, hence the 2.1 seconds before
      // the count.
      gate.Check();
      gate.engine.Step(2.1);
      EXPECT_EQ(gate.shown.size(), 2u) << "a later check that reads it on schedules it again";
    }
  }
}

// The flag was lowered when the dialog was scheduled, and only a RETRY would raise it. With no
// dialog there is no button to press, so a later check opens nothing although dialogs could be
// made again.
TEST(MaintenanceMode, NoDialogThatCouldBeMadeSilencesTheGateAsContactDoes) {
  Gate gate;
  gate.refuseDialogs = true;
  gate.Serve(kOn);
  gate.Check();
  gate.engine.Step(2.1);
  gate.refuseDialogs = false;
  gate.Check();
  gate.engine.Step(3);
  EXPECT_TRUE(gate.shown.empty());
  EXPECT_FALSE(gate.manager->canShowMaintenance);
}

TEST(MaintenanceMode, ContactOpensTheHelpDeskConversationAndSilencesTheRun) {
  Gate gate;
  // The contact path runs through real game objects, so it needs the game's resources, a dialogue
  // root, the game manager and the screenshot component, and two frames to get them going.
  platform::Resources::SetRoot(TestEngine::GameResources());
  auto desk = std::make_shared<testing_support::RecordingHelpDesk>();
  platform::ScopedVendor<platform::HelpDesk> deskSwap{desk};
  testing_support::CreateDialogueRoot();
  SceneObject& game = SceneObject::Create("GameManager");
  game.AddComponent<GameManager>();
  game.AddComponent<ScreenshotHelper>();
  gate.engine.RunFrames(2);

  gate.Serve(kOn);
  gate.Check();
  gate.engine.Step(2.1);
  ASSERT_EQ(gate.shown.size(), 1u);
  gate.Contact();
  // The conversation opens some frames after the click, so its arrival is awaited instead of
  // checked at once.
  ASSERT_TRUE(gate.engine.RunUntil([&] { return !desk->State().shown.empty(); }, 5));
  EXPECT_EQ(desk->State().shown.at(0).page, platform::HelpDeskPage::Conversation);

  // Switched off and on again: still nothing for the rest of the run.
  gate.Serve(kOff);
  gate.Check();
  gate.Serve(kOn);
  gate.Check();
  gate.engine.Step(3);
  EXPECT_EQ(gate.shown.size(), 1u);
  // Only the dialog is silenced: the flag that tells whether maintenance is on still follows each
  // check.
  EXPECT_TRUE(gate.manager->isMaintainenceMode) << "checks keep reading";
}

}  // namespace
