// The game socket's long-lived scene objects as the launch scene holds them, for tests that run the
// real socket client, frame splitter and decoders against a loopback server.
#pragma once

#include <string_view>

#include "net/socket/ClientManager.h"
#include "net/socket/CommParseManager.h"
#include "platform/engine/SceneObject.h"
#include "tests/support/LoopbackGameServer.h"
#include "tests/support/TestEngine.h"

namespace testing_support {

// A new component on a scene object of that name and tag ("CommParser", "KolvisaUIMessage",
// "LobbyParser" tagged "Lobby"), where the splitter and the screens look for them.
template <typename T>
T& AddTagged(std::string_view name, std::string_view tag) {
  platform::SceneObject& object = platform::SceneObject::Create(std::string(name));
  object.SetTag(std::string(tag));
  return object.AddComponent<T>();
}

inline CommParseManager& AddFrameParser() {
  return AddTagged<CommParseManager>("CommParser", "CommParser");
}

// The socket client, pointed at a loopback port; it connects when asked.
inline ClientManager& AddSocketClient(int port) {
  ClientManager::HostAddress() = "127.0.0.1";
  ClientManager::port() = port;
  return platform::SceneObject::Create("ClientManager").AddComponent<ClientManager>();
}

// The socket client connected to the loopback server on the manual clock (the client never times
// out a quiet server); null when it did not connect within 5 s.
inline ClientManager* ConnectSocketClient(TestEngine& engine, const LoopbackGameServer& server) {
  ClientManager& client = AddSocketClient(server.port());
  client.receiveTimeoutTime = 1e6F;
  engine.RunFrames(1);
  client.ConnectSocket();
  const bool connected =
      engine.RunUntil([&] { return client.isConnected.load() && server.Connections() == 1; }, 5);
  return connected ? &client : nullptr;
}

}  // namespace testing_support
