// The home screen makes the first game connection after a login once, as its flag says.
#include "modes/GameSelectionScreen.h"

#include <gtest/gtest.h>

#include <chrono>

#include "net/socket/ClientManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "tests/support/LoopbackTcpServer.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::SceneObject;
using testing_support::LoopbackTcpServer;
using testing_support::TestEngine;

// Opens the home screen against a loopback server and judges it by whether a connection arrives
// there. SetUp points the client's static host and port at that server, so it has to run before a
// screen opens. The tests then open and destroy screens, with the static shouldHandleConnection
// flag deciding whether one connects.
struct GameSelectionScreenConnectTest : ::testing::Test {
  TestEngine engine;
  platform::ConsoleCapture console;
  LoopbackTcpServer server;
  ClientManager* client = nullptr;

  void SetUp() override {
    client = &SceneObject::Create("ClientManager").AddComponent<ClientManager>();
    ClientManager::HostAddress() = "127.0.0.1";
    ClientManager::port() = server.port();
  }

  void OpenHomeScreen() {
    SceneObject& screen = SceneObject::Create("GameSelectionScreen");
    screen.AddComponent<GameSelectionScreen>();
    engine.RunFrames(2);
    platform::Scene::Destroy(&screen);
    // The frame after the destroy lets the old screen go before the caller opens another.
    engine.RunFrames(1);
  }
};

TEST_F(GameSelectionScreenConnectTest, TheFirstHomeScreenConnectsOnceAndLaterOnesDoNot) {
  OpenHomeScreen();
  EXPECT_FALSE(GameSelectionScreen::shouldHandleConnection);
  ASSERT_TRUE(server.Accept());
  ASSERT_TRUE(engine.RunUntil([&] { return client->isConnected.load(); }, 5));

  // Closing the socket first means an open connection cannot be the reason why the second screen
  // stays quiet.
  client->CloseSocket();
  OpenHomeScreen();
  EXPECT_FALSE(server.Accept(std::chrono::milliseconds(300))) << "a second home screen connected again";
}

TEST_F(GameSelectionScreenConnectTest, AHomeScreenAfterTheFlagWasClearedDoesNotConnect) {
  GameSelectionScreen::shouldHandleConnection = false;
  OpenHomeScreen();
  EXPECT_FALSE(server.Accept(std::chrono::milliseconds(300)));
  EXPECT_FALSE(client->ConnectInProgress());
}

}  // namespace
