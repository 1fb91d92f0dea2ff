// The in-app log as support receives it: after a login to the development back end and a casual
// table joined there, the log text uploaded to the loopback blob store and announced to the
// loopback log service holds none of the secrets set for the test.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "core/records/RoomRecords.h"
#include "net/rest/NetworkManager.h"
#include "net/socket/ClientManager.h"
#include "net/socket/ReconnectionManager.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Component.h"
#include "platform/engine/Console.h"
#include "platform/engine/SceneObject.h"
#include "platform/settings/Settings.h"
#include "services/LogglyLogging.h"
#include "table/KolvisaUILayer.h"
#include "table/Lobby.h"
#include "table/TableFrames.h"
#include "table/TableHelpers.h"
#include "tests/support/DevServerFixture.h"
#include "tests/support/LoopbackDiagnosticsSettings.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackRestSettings.h"
#include "tests/support/SocketScene.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Settings;
using testing_support::LoopbackHttpServer;
using UI = COMMConstants::UIMessages;

// The secrets are long and distinctive, so finding one in a log can hardly be chance.
const std::string kPassword = "Upl0ad-test-passw0rd";
// "blob-key-of-the-log-upload-test" in Base64.
const std::string kBlobKey = "YmxvYi1rZXktb2YtdGhlLWxvZy11cGxvYWQtdGVzdA==";
const std::string kLogToken = "5e1d9c3b-7a2f-4b6e-9d08-c4f1a2b3e6d7";

// The fixture's usual options with a known table password, which the client is later given as
// well.
devserver::Options BackEndOptions() {
  devserver::Options options = testing_support::DevServerFixture::TestOptions();
  options.tablePassword = "7391";
  return options;
}

// An empty component whose one task is to own the login routine.
struct Caller : platform::Component {};

// Walks the client through a login and a table join against loopback servers, uploads the log,
// then searches the upload, the log service's posts and the console for each secret.
TEST(UploadedLog, AfterALoginAndATableJoinHoldsNoSecretSetForTheTest) {
  testing_support::TestEngine engine;
  platform::ConsoleCapture console;
  testing_support::DevServerFixture back(BackEndOptions());
  ASSERT_TRUE(back.started());
  // Two servers keep the uploaded text and the announcements apart, so each can be searched by
  // itself.
  LoopbackHttpServer blobs, logs;
  // The client's keys and passwords are taken from the running server's own options, so the two
  // sides cannot drift apart.
  const devserver::Options& options = back.server().options();
  testing_support::UseLoopbackRestService(back.server().ServiceUrl());
  Settings::Override("RestSigningKey", options.signingKey);
  Settings::Override("TablePassword", options.tablePassword);
  Settings::Override("ServicesLoginSignKey", options.loginSignKey);
  Settings::Override("ServicesPassword", options.servicesPassword);
  testing_support::UseLoopbackDiagnostics(blobs.Url("/blobs"), kBlobKey, logs.Url("/"), kLogToken);
  AppVersionBO::CURRENT_VERSION = "2.14.0";
  // The back end checks the requests' signing time against its own clock.
  platform::Clock::SetUtcNow(std::chrono::system_clock::now());
  const auto account = back.server().members().CreateAccount("nadia@example.test", "Nadia", kPassword, 1);
  ASSERT_TRUE(account.member);

  platform::SceneObject::Create("NetworkManager").AddComponent<NetworkManager>();
  testing_support::AddFrameParser();
  testing_support::AddTagged<KolvisaUILayer>("KolvisaUIMessage", "KolvisaUIMessage");
  testing_support::AddTagged<Lobby>("LobbyParser", "Lobby");
  // This adds the client for the server's port; the connection is opened further down, after the
  // login.
  ClientManager& client = testing_support::AddSocketClient(back.server().gamePort());
  Caller& caller = platform::SceneObject::Create("LoginScreen").AddComponent<Caller>();
  engine.RunFrames(1);

  // The e-mail sign-in's request, as the sign-in panel sends it.
  const std::string body = R"({"Username":"","Email":"nadia@example.test","Password":")" + kPassword +
                           R"(","FbId":0,"DeviceId":""})";
  // The routine advances with the engine's frames, so the test keeps running them until the handle
  // reports the end.
  const platform::RoutineHandle login = caller.StartRoutine(
      NetworkManager::RequestWithBody(Constants::API_LOGIN_URL, body, true, false, false));
  ASSERT_TRUE(engine.RunUntil([&] { return login.done(); }, 30));
  // LoggedIn tells whether the login was accepted. If not, the failure shows the app's log, the
  // server's log and the console together.
  ASSERT_TRUE(UserPrefs::LoggedIn) << UserPrefs::DataToEmail.Text() << [&] {
    std::string lines;
    for (const auto& line : back.server().log().Lines()) lines += line + "\n";
    for (const auto& line : console.Lines()) lines += line.text + "\n";
    return lines;
  }();
  const int member = UserPrefs::MemberId();
  ASSERT_EQ(member, account.member->id);

  client.ConnectSocket();
  // The connection comes up in two steps. isConnected allows the identification to be sent, and
  // the join waits until IsConnected() holds as well.
  ASSERT_TRUE(engine.RunUntil([&] { return client.isConnected.load(); }, 5));
  client.Send(ReconnectionManager::VisitorIdentification(member, "Nadia", platform::Clock::LocalNow(), "1.0"),
              true);
  ASSERT_TRUE(engine.RunUntil([&] { return client.IsConnected(); }, 5));
  bool seated = false;
  // Set on the message that brings a new member's data and never cleared, so later messages cannot
  // undo it.
  KolvisaUILayer::OnUIMessageChange.Add(
      [&](int code) { seated |= code == static_cast<int>(UI::NEW_MEMBER_DATA); });
  // The join frame carries the table password as a plain field, which makes it the line that most
  // needs masking in the log.
  table_helpers::SendFrame("test", TableFrames::CasualJoin(800, member, 2, 0, 1, 3, false));
  ASSERT_TRUE(engine.RunUntil([&] { return seated; }, 20));

  // A copy taken before the upload, so lines logged during the upload do not change what is
  // compared.
  const std::string log = UserPrefs::DataToEmail.Text();
  // The login and the join must both be in the log, or an empty log would pass the search for
  // secrets without proving anything.
  ASSERT_NE(log.find("authentication"), std::string::npos) << "the login is in the log";
  ASSERT_NE(log.find("-10,800," + std::to_string(member) + ",1,2,0,***,"), std::string::npos)
      << "the join is in the log, its password masked:\n"
      << log;
  LogglyLogging::BulkLog(log);
  // The loopback server refuses form posts above 8 KB before it records them; the line names the post.
  ASSERT_TRUE(engine.RunUntil(
      [&] { return !blobs.Requests("PUT").empty() && console.Contains("bulk post of 5 fields"); }, 10));

  // The table password is four digits and could turn up inside a longer number, so it is searched
  // for as a whole field between commas.
  const std::vector<std::string> secrets = {kPassword,
                                            "," + options.tablePassword + ",",
                                            options.signingKey,
                                            options.loginSignKey,
                                            options.servicesPassword,
                                            kBlobKey,
                                            kLogToken};
  const std::string uploaded = blobs.Requests("PUT").at(0).body;
  // The upload must equal the log text exactly, so the masking took place before the text was
  // handed over, not during the upload.
  EXPECT_EQ(uploaded, log);
  for (const std::string& secret : secrets) {
    EXPECT_EQ(uploaded.find(secret), std::string::npos) << secret;
    // The posts and the console are searched too, since the keys of the two services are used in
    // the upload itself.
    for (const auto& post : logs.Requests()) EXPECT_EQ(post.body.find(secret), std::string::npos) << secret;
    EXPECT_FALSE(console.Contains(secret)) << secret;
  }
}

}  // namespace
