// The table screen as the client builds it, for tests of the table's parts: the real layout
// "GamePlay/GamePlay", the socket client connected to a loopback game server through the real
// frame splitter and decoders, game 77 with the signed-in member 4711 seated on seat 0 beside three
// computer players, and four avatars the table-room link hands out by local seat.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "net/socket/ClientManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Input.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/settings/Settings.h"
#include "platform/widgets/Camera.h"
#include "platform/widgets/UIInput.h"
#include "table/GamePlay.h"
#include "table/KolvisaUILayer.h"
#include "table/Lobby.h"
#include "tests/support/LoopbackGameServer.h"
#include "tests/support/SocketScene.h"
#include "tests/support/TestEngine.h"
#include "tests/support/WidgetTap.h"
#include "tests/support/links/FakeLinks.h"
#include "ui/widgets/PlayerProfile.h"

namespace testing_support {

class TableScreenTest : public ::testing::Test {
 protected:
  static constexpr int kGame = 77;
  static constexpr int kOwnId = 4711;

  TableScreenTest() {
    platform::Resources::SetRoot(TestEngine::GameResources());
    platform::Settings::Override("TablePassword", "4321");
    platform::SceneObject::Create("GameManager").AddComponent<GameManager>();
    AddFrameParser();
    AddTagged<KolvisaUILayer>("KolvisaUIMessage", "KolvisaUIMessage");
    AddTagged<Lobby>("LobbyParser", "Lobby");
    CreateDialogueRoot();
    CreateUICamera();
    for (PlayerProfile*& p : avatars)
      p = platform::Resources::Instantiate("MenusPrefab/PlayerProfile")->GetComponent<PlayerProfile>();
    Fake<FakeTableRoom>().profileAt = [profiles = avatars](platform::SceneObject&, int seat) {
      return seat >= 0 && seat < 4 ? profiles[static_cast<std::size_t>(seat)] : nullptr;
    };
  }

  // The member signed in after the game manager's first frame (which reads the stored member) and
  // the socket connected.
  void SignInAndConnect() {
    engine.RunFrames(1);
    UserPrefs::SetMemberId(kOwnId);
    UserPrefs::MemberInfo.Id = kOwnId;
    client = ConnectSocketClient(engine, server);
    ASSERT_NE(client, nullptr);
  }

  // The table of game 77, joined and seated.
  void OpenTable() {
    SignInAndConnect();
    UserPrefs::GameSettings.GameId = kGame;
    UserPrefs::CurrentGame.emplace().GameId = kGame;
    UserPrefs::GameSettings.WinScore = 31;
    screen = platform::Resources::Instantiate("GamePlay/GamePlay");
    ASSERT_NE(screen, nullptr);
    play = screen->Find("GamePanel")->GetComponent<GamePlay>();
    ASSERT_NE(play, nullptr);
    Push("77,100,0;77,6,4711,7001,7002,7003;");
  }

  // Pushes server text and runs until each of its frames was decoded.
  void Push(const std::string& text) {
    const std::size_t before = decoded;
    server.Push(text);
    const auto frames = static_cast<std::size_t>(std::count(text.begin(), text.end(), ';'));
    engine.RunUntil([&] { return server.PushedAll() && decoded >= before + frames; }, 5);
  }

  // Frames the server received that start with `prefix`.
  std::size_t Received(const std::string& prefix) const {
    const std::vector<std::string> frames = server.Frames();
    return static_cast<std::size_t>(std::count_if(
        frames.begin(), frames.end(), [&](const std::string& f) { return f.rfind(prefix, 0) == 0; }));
  }

  // Runs until the server holds `count` such frames, then a little longer so one too many shows.
  bool ReceivedWithin(const std::string& prefix, std::size_t count, double seconds = 2) {
    const bool reached = engine.RunUntil([&] { return Received(prefix) >= count; }, seconds);
    engine.RunUntil([] { return false; }, 0.3);
    return reached && Received(prefix) == count;
  }

  void Tap(const platform::SceneObject& object) { testing_support::TapWidget(engine, object); }

  // A finger down on the table's object (a card: the centre of its collider, through the table
  // camera), moved in steps of at most 20 pixels to `to`, a frame each, and lifted there.
  void Drag(const platform::SceneObject& object, platform::Vector2 to) {
    const auto at = platform::UIInput::ScreenPointOf(object);
    ASSERT_TRUE(at) << object.Path();
    platform::Input::TouchDown(0, *at);
    engine.RunFrames(1);
    const platform::Vector2 way = to - *at;
    const int steps = std::max(1, static_cast<int>(std::ceil(way.Length() / 20)));
    for (int i = 1; i <= steps; ++i) {
      platform::Input::TouchMove(0, *at + way * (static_cast<float>(i) / static_cast<float>(steps)));
      engine.RunFrames(1);
    }
    platform::Input::TouchUp(0, to);
    engine.RunFrames(1);
  }

  // Where the table camera shows a point of the table.
  static platform::Vector2 ScreenOf(const platform::SceneObject& object) {
    const platform::Vector3 s = platform::Camera::main()->WorldToScreenPoint(object.transform().position());
    return {s.x, s.y};
  }

  static platform::SceneObject* Find(const std::string& path) { return platform::Scene::Find(path); }

  TestEngine engine;
  platform::ConsoleCapture console;
  LoopbackGameServer server;
  ClientManager* client = nullptr;
  platform::SceneObject* screen = nullptr;
  GamePlay* play = nullptr;
  std::array<PlayerProfile*, 4> avatars{};
  std::size_t decoded = 0;
  platform::EventToken counter = KolvisaUILayer::OnUIMessageChange.Add([this](int) { ++decoded; });
};

}  // namespace testing_support
