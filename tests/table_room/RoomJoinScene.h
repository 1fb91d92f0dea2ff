// A screen that hands a game to the table, with the table behind it: the game manager, the frame
// parsers and a game socket connected to a loopback game server, and the real table layout built
// when the state moves to the table (the screen switcher's part, played here).
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "net/socket/ClientManager.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/settings/Settings.h"
#include "table/KolvisaUILayer.h"
#include "table/Lobby.h"
#include "tests/support/LoopbackGameServer.h"
#include "tests/support/SocketScene.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"

namespace testing_support {

class RoomJoinScene : public ::testing::Test {
 protected:
  static constexpr int kOwnId = 42;

  RoomJoinScene() {
    platform::Resources::SetRoot(TestEngine::GameResources());
    platform::Settings::Override("TablePassword", "4321");
    CreateDialogueRoot();
    manager = &platform::SceneObject::Create("GameManager").AddComponent<GameManager>();
    AddFrameParser();
    AddTagged<KolvisaUILayer>("KolvisaUIMessage", "KolvisaUIMessage");
    AddTagged<Lobby>("LobbyParser", "Lobby");
    client = ConnectSocketClient(engine, server);
    EXPECT_NE(client, nullptr);
    UserPrefs::SetMemberId(kOwnId);
    Fake<FakeModes>();
    manager->OnGameStateChange.Add([this] {
      if (manager->GetCurrentGameState() == GameManager::GameState::GAMEPLAYSCCREEN)
        table = platform::Resources::Instantiate("GamePlay/GamePlay");
    });
  }

  // The frames the server received that start with one of `prefixes` ("-10,800,", ...).
  std::vector<std::string> FramesStartingWith(std::initializer_list<std::string_view> prefixes) const {
    std::vector<std::string> found;
    for (const std::string& frame : server.Frames())
      for (std::string_view prefix : prefixes)
        if (frame.rfind(prefix, 0) == 0) {
          found.push_back(frame);
          break;
        }
    return found;
  }

  TestEngine engine;
  LoopbackGameServer server;
  GameManager* manager = nullptr;
  ClientManager* client = nullptr;
  platform::SceneObject* table = nullptr;
};

}  // namespace testing_support
