// The local help desk: install from the account settings, the signed-in user and language, pages
// kept with their metadata but never displayed, the unread count, and callbacks on the vendor
// thread.
#include "platform/vendor/HelpDesk.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Console.h"
#include "platform/engine/MainThread.h"
#include "platform/settings/Settings.h"
#include "platform/vendor/Vendor.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/RecordingHelpDesk.h"

namespace {

using platform::HelpDesk;
using platform::HelpDeskCallback;
using platform::HelpDeskData;
using platform::HelpDeskPage;
using platform::HelpDeskUser;
using platform::Settings;
using platform::Vendor;
using testing_support::TestEngine;

const std::map<std::string, std::string> kConfig{
    {"enableInAppNotification", "yes"}, {"enableInboxPolling", "yes"}, {"enableLogging", "yes"}};

void SetAccount() {
  Settings::Override("HelpDeskDomain", "kolvisa.helpdesk.example.com");
  Settings::Override("HelpDeskAppId", "kolvisa_platform_20260101");
  Settings::Override("HelpDeskApiKey", "do-not-print-this-key");
}

HelpDeskData Metadata() {
  return {{"MemberID", std::string("4711")},
          {"IsVIP", std::string("True")},
          {"TotalPaid", 12.5},
          {"GameID", std::int64_t{9001}},
          {"LogglyLink", std::string("https://logs.example.com/search#terms=json.MemberID%4711")}};
}

// The next callback of the desk, and whether it came on the main thread.
struct NextCallback {
  explicit NextCallback(HelpDesk& desk) : desk_(desk) {
    token_ = desk_.OnCallback.Add([this](const HelpDeskCallback& c) {
      if (!got_) got_ = std::make_pair(c, platform::MainThread::IsCurrent());
    });
  }
  ~NextCallback() { desk_.OnCallback.Remove(token_); }
  std::pair<HelpDeskCallback, bool> Get(TestEngine& engine) {
    EXPECT_TRUE(engine.RunUntil([this] { return got_.has_value(); }, 5));
    return got_.value_or(std::make_pair(HelpDeskCallback{}, false));
  }

 private:
  HelpDesk& desk_;
  platform::EventToken token_ = 0;
  std::optional<std::pair<HelpDeskCallback, bool>> got_;
};

TEST(HelpDesk, KeepsTheUserLanguageAndPagesWithTheirMetadataButDisplaysNothing) {
  TestEngine engine;
  SetAccount();
  platform::ConsoleCapture console;
  auto desk = Vendor<HelpDesk>::Get();
  desk->Install("GameManager", kConfig);
  desk->Login({"4711", "Grape Queen", "queen@example.com"});
  desk->SetLanguage("ar");
  desk->ShowSingleFaq("18", Metadata());
  desk->ShowConversation(Metadata());
  desk->Logout();
  desk->SetLanguage("en");
  desk->ShowFaqs({});

  const auto state = desk->State();
  EXPECT_TRUE(state.installed);
  EXPECT_EQ(state.domain, "kolvisa.helpdesk.example.com");
  EXPECT_EQ(state.appId, "kolvisa_platform_20260101");
  EXPECT_EQ(state.config, kConfig);
  EXPECT_EQ(state.callbackTarget, "GameManager");
  EXPECT_FALSE(state.user);
  ASSERT_EQ(state.shown.size(), 3u);
  EXPECT_EQ(state.shown[0].page, HelpDeskPage::SingleFaq);
  EXPECT_EQ(state.shown[0].faqId, "18");
  EXPECT_EQ(state.shown[0].language, "ar");
  EXPECT_EQ(state.shown[0].user, (HelpDeskUser{"4711", "Grape Queen", "queen@example.com"}));
  EXPECT_EQ(state.shown[1].page, HelpDeskPage::Conversation);
  EXPECT_EQ(state.shown[1].customMetadata, Metadata());
  EXPECT_EQ(state.shown[2].page, HelpDeskPage::Faqs);
  EXPECT_EQ(state.shown[2].language, "en");
  EXPECT_FALSE(state.shown[2].user);
  for (const auto& shown : state.shown) EXPECT_FALSE(shown.displayed);

  EXPECT_TRUE(console.Contains("[HelpDesk] installed for app kolvisa_platform_20260101"));
  EXPECT_TRUE(console.Contains("[HelpDesk] cannot show FAQ article 18, no help-desk screen on this machine"));
  EXPECT_TRUE(console.Contains("logged in user 4711"));
  for (const char* privateText :
       {"do-not-print-this-key", "queen@example.com", "Grape Queen", "logs.example.com"})
    EXPECT_FALSE(console.Contains(privateText)) << privateText;
}

TEST(HelpDesk, WithoutACompleteAccountItStaysUninstalledAndIgnoresCalls) {
  struct Case {
    const char* name;
    const char* setting;
    const char* value;
  };
  for (const Case& c : {Case{"no domain", "HelpDeskDomain", ""}, Case{"no app id", "HelpDeskAppId", ""},
                        Case{"no key", "HelpDeskApiKey", ""},
                        Case{"domain with a scheme", "HelpDeskDomain", "https://evil.example/"}}) {
    TestEngine engine;
    SetAccount();
    Settings::Override(c.setting, c.value);
    platform::ConsoleCapture console;
    auto desk = Vendor<HelpDesk>::Get();
    desk->Install("GameManager", kConfig);
    desk->Login({"4711", "", ""});
    desk->ShowConversation(Metadata());
    desk->RequestUnreadMessagesCount(true);

    EXPECT_FALSE(desk->IsInstalled()) << c.name;
    EXPECT_FALSE(desk->State().user) << c.name;
    EXPECT_TRUE(desk->State().shown.empty()) << c.name;
    EXPECT_TRUE(console.Contains("[HelpDesk] not installed")) << c.name;
    EXPECT_TRUE(console.Contains("not installed, a conversation ignored")) << c.name;
  }
}

TEST(HelpDesk, RefusesAnArticleWithoutIdAndALanguageThatIsNoCode) {
  TestEngine engine;
  SetAccount();
  auto desk = Vendor<HelpDesk>::Get();
  desk->Install("GameManager", kConfig);
  desk->SetLanguage("en");
  desk->SetLanguage("../../ar");
  desk->ShowSingleFaq("", Metadata());
  EXPECT_EQ(desk->State().language, "en");
  EXPECT_TRUE(desk->State().shown.empty());
}

TEST(HelpDesk, AnswersTheUnreadCountFromItsSettingOnTheMainThread) {
  struct Case {
    const char* setting;
    const char* expected;
  };
  for (const Case& c : {Case{nullptr, "0"}, Case{"3", "3"}, Case{"-2", "0"}}) {
    TestEngine engine;
    SetAccount();
    if (c.setting) Settings::Override("HelpDeskUnreadCount", c.setting);
    auto desk = Vendor<HelpDesk>::Get();
    desk->Install("GameManager", kConfig);
    NextCallback next(*desk);
    desk->RequestUnreadMessagesCount(true);
    const auto [callback, onMainThread] = next.Get(engine);
    EXPECT_EQ(callback.target, "GameManager");
    EXPECT_EQ(callback.method, "didReceiveUnreadMessagesCount");
    EXPECT_EQ(callback.argument, c.expected);
    EXPECT_TRUE(onMainThread);
  }
}

TEST(HelpDesk, ADoubleRecordsTheCallsAndDeliversCallbacksOnTheMainThread) {
  TestEngine engine;
  auto recording = std::make_shared<testing_support::RecordingHelpDesk>();
  platform::ScopedVendor<HelpDesk> swap(recording);
  auto desk = Vendor<HelpDesk>::Get();
  desk->Install("GameManager", kConfig);
  desk->ShowSingleFaq("21", {{"MemberID", std::string("4711")}, {"TotalPaid", std::int64_t{3}}});
  EXPECT_EQ(recording->Calls("ShowSingleFaq").at(0).args,
            (std::vector<std::string>{"21", "MemberID=4711", "TotalPaid=3"}));

  NextCallback next(*desk);
  recording->Deliver("helpDeskSessionEnded");
  const auto [callback, onMainThread] = next.Get(engine);
  EXPECT_EQ(callback.method, "helpDeskSessionEnded");
  EXPECT_EQ(callback.target, "GameManager");
  EXPECT_TRUE(onMainThread);
}

}  // namespace
