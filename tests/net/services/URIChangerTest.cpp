// The developer endpoint panel: shows the addresses in use, replaces them as typed, flashes its
// confirmation and has the game socket reconnect.
#include "net/services/URIChanger.h"

#include <gtest/gtest.h>

#include <string>

#include "core/protocol/Constants.h"
#include "net/socket/ClientManager.h"
#include "net/socket/CommParseManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/SceneObject.h"
#include "platform/settings/Settings.h"
#include "platform/widgets/InputField.h"
#include "platform/widgets/Label.h"
#include "tests/support/LoopbackTcpServer.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::ConsoleCapture;
using platform::InputField;
using platform::Label;
using platform::SceneObject;

class URIChangerTest : public testing::Test {
 protected:
  void SetUp() override {
    // The addresses come before the panel's first frame, because that is when it copies them into
    // its fields.
    platform::Settings::Override("ServiceUrl", "http://127.0.0.1:8080/");
    GameServerAddress::HostAddress() = "game.local";
    GameServerAddress::port() = 9650;
    SceneObject& panel = SceneObject::Create("URIChanger");
    service = &SceneObject::Create("Service", &panel).AddComponent<InputField>();
    client = &SceneObject::Create("Client", &panel).AddComponent<InputField>();
    confirmed = &SceneObject::Create("Confirmed", &panel).AddComponent<Label>();
    confirmed->SetText("OK");
    changer = &panel.AddComponent<URIChanger>();
    // The widgets are assigned between AddComponent() and the first frame. The panel looks at them
    // in that frame and reports those that are not set, as the last test here shows.
    changer->serviceInput = service;
    changer->clientInput = client;
    changer->confirmedLbl = confirmed;
    engine.RunFrames(1);
  }

  // The engine's scene owns the objects behind the pointers below, so they are valid only as long
  // as it lives.
  testing_support::TestEngine engine;
  InputField* service = nullptr;
  InputField* client = nullptr;
  Label* confirmed = nullptr;
  URIChanger* changer = nullptr;
};

// Stands outside the fixture, whose SetUp assigns host and port and would hide where they start
// from. The overrides come before the first read, and the port's text "9700" is read as a number.
TEST(GameServerAddressTest, StartsFromTheSettings) {
  testing_support::TestEngine engine;
  platform::Settings::Override("GameHost", "tables.example");
  platform::Settings::Override("GamePort", "9700");
  EXPECT_EQ(GameServerAddress::HostAddress(), "tables.example");
  EXPECT_EQ(GameServerAddress::port(), 9700);
}

TEST_F(URIChangerTest, ShowsTheAddressesInUseWithTheConfirmationHidden) {
  EXPECT_EQ(service->value(), "http://127.0.0.1:8080/");
  EXPECT_EQ(client->value(), "game.local");
  EXPECT_EQ(confirmed->alpha(), 0.0f);
}

TEST_F(URIChangerTest, AppliesTheTypedAddressesAndReconnects) {
  struct Case {
    const char* client;
    const char* host;
    int port;
  };
  // The cases build on each other, since the port carries over. The first sets 9700, which differs
  // from the fixture's 9650. A missing port, "abc" and 70000, which is above 65535, then each
  // replace the host and keep 9700, and the last case proves that a valid port is still taken.
  for (const Case& c :
       {Case{"10.0.0.5:9700", "10.0.0.5", 9700}, Case{"other.host", "other.host", 9700},
        Case{"third.host:abc", "third.host", 9700}, Case{"fourth.host:70000", "fourth.host", 9700},
        Case{"fifth.host:9651", "fifth.host", 9651}}) {
    SCOPED_TRACE(c.client);
    // A fresh capture for each case, so that lines logged by an earlier one cannot satisfy the
    // checks.
    ConsoleCapture console;
    service->SetValue("http://dev.example:9000/api");
    client->SetValue(c.client);
    changer->SetNewUri();
    // Taken as typed: without its trailing "/" the relative paths join badly, as the panel warns no one.
    EXPECT_EQ(Constants::SERVICE_URL(), "http://dev.example:9000/api");
    EXPECT_EQ(Constants::Address(Constants::TIME_SYNC, 5), "http://dev.example:9000/apisync/time?t1=5");
    EXPECT_EQ(GameServerAddress::HostAddress(), c.host);
    EXPECT_EQ(GameServerAddress::port(), c.port);
    EXPECT_TRUE(console.Contains("NEW SERVICE URL: http://dev.example:9000/api"));
    EXPECT_TRUE(console.Contains(std::string("NEW CLIENT URL: ") + c.host));
    // This scene has no ClientManager, so the panel applies the addresses and only warns about the
    // socket.
    EXPECT_TRUE(console.Contains(platform::LogLevel::Warning, "no game socket to reconnect"));
  }
}

TEST_F(URIChangerTest, TheRunningGameSocketReconnectsToTheTypedAddress) {
  ConsoleCapture console;
  testing_support::LoopbackTcpServer first;
  // A second listener on a port of its own: a connection arriving there can only come from the
  // typed address, not from a retry of the old one.
  testing_support::LoopbackTcpServer second;
  SceneObject& parser = SceneObject::Create("CommParser");
  parser.SetTag("CommParser");
  parser.AddComponent<CommParseManager>();
  ClientManager& socket = SceneObject::Create("ClientManager").AddComponent<ClientManager>();
  engine.RunFrames(1);
  // Set directly, not through the panel, so that the first connection does not depend on the code
  // under test.
  GameServerAddress::HostAddress() = "127.0.0.1";
  GameServerAddress::port() = first.port();
  socket.ConnectSocket();
  ASSERT_TRUE(first.Accept());
  ASSERT_TRUE(engine.RunUntil([&] { return socket.isConnected.load(); }, 5));

  client->SetValue("127.0.0.1:" + std::to_string(second.port()));
  changer->SetNewUri();
  ASSERT_TRUE(second.Accept()) << "the socket connects again, to the new address";
  EXPECT_TRUE(engine.RunUntil([&] { return socket.isConnected.load(); }, 5));
  EXPECT_FALSE(console.Contains("no game socket to reconnect"));
}

TEST_F(URIChangerTest, FlashesTheConfirmationForTwoAndAHalfSeconds) {
  ConsoleCapture console;
  changer->SetNewUri();
  // The checks fall at 0.25, 0.75, 1.95, 2.25 and 2.75 s after the call. The label is part way in
  // at the first, full at the next two, part way out at the fourth and gone at the last.
  engine.Step(0.25);
  EXPECT_GT(confirmed->alpha(), 0.1f);
  EXPECT_LT(confirmed->alpha(), 0.9f);
  engine.Step(0.5);
  EXPECT_EQ(confirmed->alpha(), 1.0f);
  engine.Step(1.2);
  EXPECT_EQ(confirmed->alpha(), 1.0f);
  engine.Step(0.3);
  EXPECT_LT(confirmed->alpha(), 1.0f);
  EXPECT_GT(confirmed->alpha(), 0.0f);
  engine.Step(0.5);
  EXPECT_EQ(confirmed->alpha(), 0.0f);
}

TEST_F(URIChangerTest, PanelWithoutItsWidgetsSaysSoAndChangesNothing) {
  ConsoleCapture console;
  // A second panel with none of its widgets assigned; the fixture's complete one stays in the
  // scene beside it.
  auto& bare = SceneObject::Create("Bare").AddComponent<URIChanger>();
  engine.RunFrames(1);
  EXPECT_TRUE(console.Contains(platform::LogLevel::Error, "is not set"));
  bare.SetNewUri();
  // Both addresses still hold what SetUp gave them.
  EXPECT_EQ(Constants::SERVICE_URL(), "http://127.0.0.1:8080/");
  EXPECT_EQ(GameServerAddress::HostAddress(), "game.local");
  // Not even the warning about a missing game socket appears, so the call ended before it reached
  // the reconnection.
  EXPECT_FALSE(console.Contains("reconnect"));
}

}  // namespace
