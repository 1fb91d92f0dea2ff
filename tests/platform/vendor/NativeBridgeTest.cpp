// The native bridge on this machine: composed messages land in the outbox, never sent.
#include "platform/vendor/NativeBridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Console.h"
#include "platform/settings/Settings.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"
#include "platform/vendor/Vendor.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/RecordingNativeBridge.h"

namespace {

using platform::ConsoleCapture;
using platform::NativeBridge;
using platform::Vendor;
using testing_support::TestEngine;

std::vector<std::filesystem::path> Outbox(const TestEngine& engine) {
  std::vector<std::filesystem::path> files;
  const auto dir = engine.dataDir() / "outbox";
  if (!std::filesystem::exists(dir)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(NativeBridge, TheMailIsComposedIntoTheOutboxAndNotClaimedAsSent) {
  TestEngine engine;
  ConsoleCapture console;
  Vendor<NativeBridge>::Get()->SendEmail("Logs", "Attached log file.\nGUID: 1234", "dev@tracker.test",
                                         "12:00,\tprivate log line");
  auto files = Outbox(engine);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].filename(), "2026-01-01T12-00-00Z-mail.txt");
  EXPECT_EQ(platform::Files::ReadText(files[0]).value_or(""),
            "To: dev@tracker.test\nSubject: Logs\n\nAttached log file.\nGUID: 1234\n\n"
            "--- attachment (23 bytes) ---\n12:00,\tprivate log line");
  EXPECT_TRUE(
      console.Contains("[NativeBridge] sendEmail: this machine cannot send; \"Logs\" with 23 bytes "
                       "attached written to outbox/2026-01-01T12-00-00Z-mail.txt, not sent"));
  EXPECT_FALSE(console.Contains("private log line"));
  EXPECT_FALSE(console.Contains("GUID: 1234"));
}

TEST(NativeBridge, MessagesOfTheSameSecondGetFilesOfTheirOwnAndHeaderLinesStayOneLine) {
  TestEngine engine;
  ConsoleCapture console;
  Vendor<NativeBridge>::Get()->SendEmail("Logs", "one", "a@b.test", "");
  Vendor<NativeBridge>::Get()->SendSms("see you at the table", "+100\nBcc: x@y.test");
  Vendor<NativeBridge>::Get()->SendEmail("Logs\nBcc: x@y.test", "two", "a@b.test", "");
  auto files = Outbox(engine);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].filename(), "2026-01-01T12-00-00Z-2-mail.txt");
  EXPECT_EQ(files[1].filename(), "2026-01-01T12-00-00Z-mail.txt");
  EXPECT_EQ(files[2].filename(), "2026-01-01T12-00-00Z-sms.txt");
  EXPECT_EQ(platform::Files::ReadText(files[2]).value_or(""),
            "To: +100 Bcc: x@y.test\n\nsee you at the table");
  EXPECT_TRUE(platform::Files::ReadText(files[0]).value_or("").starts_with(
      "To: a@b.test\nSubject: Logs Bcc: x@y.test\n"));
  EXPECT_TRUE(
      console.Contains("[NativeBridge] sendSMS: this machine cannot send; message of 20 bytes written to "
                       "outbox/2026-01-01T12-00-00Z-sms.txt, not sent"));
}

TEST(NativeBridge, AnUnwritableOutboxDropsTheMailWithAClearLine) {
  TestEngine engine;
  ConsoleCapture console;
  ASSERT_TRUE(platform::Files::Write(platform::Paths::PersistentData() / "outbox",
                                     "a file where the folder should be"));
  Vendor<NativeBridge>::Get()->SendEmail("Logs", "body", "a@b.test", "log");
  EXPECT_TRUE(
      console.Contains("[NativeBridge] sendEmail: could not write the outbox file; \"Logs\" with 3 bytes "
                       "attached dropped, nothing sent"));
}

TEST(NativeBridge, TheNetworkCheckAnswersByTheNetworkSetting) {
  TestEngine engine;
  ConsoleCapture console;
  for (auto [setting, expected] : {std::pair{"wifi", 2}, std::pair{"mobile", 1}, std::pair{"offline", 0}}) {
    platform::Settings::Override("Network", setting);
    EXPECT_EQ(Vendor<NativeBridge>::Get()->CheckNetworkConnectivity(), expected) << setting;
  }
  EXPECT_TRUE(
      console.Contains("[NativeBridge] checkNetworkConnectivity: 1 (ReachableViaCarrierDataNetwork)"));
}

TEST(NativeBridge, TheImagePickerReportsNoPicture) {
  TestEngine engine;
  ConsoleCapture console;
  Vendor<NativeBridge>::Get()->ImagePicker("ProfilePanel", "OnPhotoPicked");
  EXPECT_TRUE(
      console.Contains("[NativeBridge] imagePicker for ProfilePanel.OnPhotoPicked: no picture library on "
                       "this machine; no picture chosen"));
  EXPECT_TRUE(Outbox(engine).empty());
}

TEST(NativeBridge, TheRecordingDoubleTakesTheCallsOfGameCode) {
  TestEngine engine;
  auto recording = std::make_shared<testing_support::RecordingNativeBridge>();
  platform::ScopedVendor<NativeBridge> swap(recording);
  recording->connectivity = 0;
  Vendor<NativeBridge>::Get()->SendEmail("Logs", "body", "dev@tracker.test", "log");
  EXPECT_EQ(Vendor<NativeBridge>::Get()->CheckNetworkConnectivity(), 0);
  EXPECT_EQ(recording->Calls("SendEmail").at(0).args,
            (std::vector<std::string>{"Logs", "body", "dev@tracker.test", "log"}));
  EXPECT_TRUE(Outbox(engine).empty());
}

}  // namespace
