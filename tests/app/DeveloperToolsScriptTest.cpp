// The developer scene played by its demonstration script in the running client, screenshots and
// all, against loopback blob and log services: two developer log mails under two GUIDs, each
// uploaded and announced once and written to the outbox, the video counters stored, and the debug
// panel's click blocker and clipboard dialog; the same script in Arabic on a 4:3 screen. No secret
// set for the test reaches the output, an upload or a mail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/KolvisaProcess.h"
#include "tests/support/LoopbackHttpServer.h"

#ifndef KOLVISA_ROAD_SCRIPTS
#define KOLVISA_ROAD_SCRIPTS "tests/fixtures"
#endif

namespace {

using testing_support::LoopbackHttpServer;
using testing_support::RecordedRequest;

// "secret-blob-key-for-tests" in Base64, and the log account's token.
const std::string kBlobKey = "c2VjcmV0LWJsb2Ita2V5LWZvci10ZXN0cw==";
const std::string kLogToken = "0f4e7a1c-token-kolvisa-developer";
const std::string kIssues = "issues@kolvisa.test";

class DeveloperToolsScript : public KolvisaDirectoryTest {
 protected:
  void SetUp() override {
    KolvisaDirectoryTest::SetUp();
    for (const auto& [name, value] : Settings()) ::setenv(name.c_str(), value.c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : Settings()) ::unsetenv(name.c_str());
    ::unsetenv("KOLVISA_SCREEN_SIZE");
    KolvisaDirectoryTest::TearDown();
  }
  std::vector<std::pair<std::string, std::string>> Settings() const {
    return {
        {"KOLVISA_BLOB_STORAGE_URL", blobs.Url("/blobs/")}, {"KOLVISA_BLOB_STORAGE_ACCOUNT", "kolvisatest"},
        {"KOLVISA_BLOB_STORAGE_ACCOUNT_KEY", kBlobKey},     {"KOLVISA_LOG_COLLECTION_URL", logs.Url("")},
        {"KOLVISA_LOG_COLLECTION_TOKEN", kLogToken},        {"KOLVISA_LOG_SEARCH_URL", "https://logs.test/"},
        {"KOLVISA_DEVELOPER_ISSUE_EMAIL", kIssues}};
  }
  // As the README runs it: in a folder of its own, which takes the screenshots.
  ProcessResult Play() {
    return RunKolvisa({"--unpaced", "--scene", "DeveloperTools", "--script",
                       std::string(KOLVISA_ROAD_SCRIPTS) + "/developer-tools.script", "--data-dir", Data()},
                      "", "", dir_.string());
  }
  std::vector<RecordedRequest> LogUploads() const {
    std::vector<RecordedRequest> out;
    for (const RecordedRequest& r : blobs.Requests())
      if (r.method == "PUT" && r.path.starts_with("/blobs/client/")) out.push_back(r);
    return out;
  }
  // The GUID of each bulk announcement, in order.
  std::vector<std::string> AnnouncedGuids() const {
    std::vector<std::string> guids;
    const std::regex guid("(^|&)GUID=([0-9a-f-]{36})(&|$)");
    for (const RecordedRequest& r : logs.Requests()) {
      if (r.method != "POST" || r.path.find("/bulk/") == std::string::npos) continue;
      std::smatch found;
      guids.push_back(std::regex_search(r.body, found, guid) ? found[2].str() : "<no GUID>");
    }
    return guids;
  }
  // The outbox's mails, oldest first.
  std::vector<std::string> Mails() const {
    std::set<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ / "data" / "outbox", ec))
      if (entry.path().string().ends_with("-mail.txt")) files.insert(entry.path());
    std::vector<std::string> mails;
    for (const auto& file : files) {
      std::stringstream text;
      text << std::ifstream(file, std::ios::binary).rdbuf();
      mails.push_back(text.str());
    }
    return mails;
  }
  void ExpectNoSecretOut(const ProcessResult& run) const {
    for (const std::string& secret : {kBlobKey, kLogToken}) {
      EXPECT_EQ(run.output.find(secret), std::string::npos);
      for (const LoopbackHttpServer* server : {&blobs, &logs})
        for (const RecordedRequest& r : server->Requests()) EXPECT_EQ(r.body.find(secret), std::string::npos);
      for (const std::string& mail : Mails()) EXPECT_EQ(mail.find(secret), std::string::npos);
    }
  }

  LoopbackHttpServer blobs, logs;
};

TEST_F(DeveloperToolsScript, TwoTripleTapsMailTheLogUnderTwoGuidsAndThePanelAnswers) {
  const ProcessResult run = Play();
  ASSERT_EQ(run.exitCode, 0) << run.output;

  EXPECT_EQ(LogUploads().size(), 2u) << "one upload per three taps";
  const std::vector<std::string> guids = AnnouncedGuids();
  ASSERT_EQ(guids.size(), 2u) << "one announcement per three taps";
  EXPECT_NE(guids[0], guids[1]);
  const std::vector<std::string> mails = Mails();
  ASSERT_EQ(mails.size(), 2u);
  for (std::size_t i = 0; i < mails.size(); ++i) {
    EXPECT_TRUE(mails[i].starts_with("To: " + kIssues +
                                     "\nSubject: Logs\n\nAttached log file.\nGUID: " + guids[i] +
                                     "\nLoggly Log: https://logs.test/search#from=2016-07-01&until=now"
                                     "&filter=json.GUID%" +
                                     guids[i] + "\n"))
        << mails[i];
    EXPECT_NE(mails[i].find("[EmailDataLog]: Entered developer mode"), std::string::npos)
        << "the log is attached";
  }

  const std::string prefs = Prefs({"list"}).output;
  EXPECT_NE(prefs.find("DailyVidCount int 0\n"), std::string::npos) << prefs;
  EXPECT_TRUE(std::regex_search(prefs, std::regex("DailyVidMaxReachedDay int \\d+\n"))) << prefs;
  EXPECT_TRUE(std::regex_search(prefs, std::regex("BonusVidTimer text \\d+\n"))) << prefs;

  for (const char* shot : {"developer-01-panel.png", "developer-02-info.png", "developer-03-panel-off.png",
                           "developer-04-pasted-dialog.png"})
    EXPECT_TRUE(std::filesystem::exists(dir_ / shot)) << shot;
  ExpectNoSecretOut(run);
}

TEST_F(DeveloperToolsScript, InArabicOnATabletScreenTheSameScriptRuns) {
  ASSERT_EQ(Prefs({"set", "LangType", "int", "1"}).exitCode, 0);
  ::setenv("KOLVISA_SCREEN_SIZE", "1440x1080", 1);
  const ProcessResult run = Play();
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("is not WIDTHxHEIGHT"), std::string::npos);
  EXPECT_EQ(AnnouncedGuids().size(), 2u);
  EXPECT_EQ(Mails().size(), 2u);
  ExpectNoSecretOut(run);
}

}  // namespace
