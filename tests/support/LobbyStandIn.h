// A lobby decoder for the socket tests, which build below the card table's real one and cannot
// link it. It must stay true to the real decoder in what the socket layer relies on: the welcome
// (any 900) sets the handshake before it is announced, a rejoin offer of six fields fills the
// request while a shorter one is dropped unannounced, a heartbeat echo is stored with its arrival
// time, every other lobby frame is announced with its code, and a rejoin offer or echo whose
// numbers do not read throws unannounced (the real decoder refuses other frames whose numbers do
// not read as well; the socket tests send none). tests/table/LobbyTest.cpp feeds the same frames
// to both and compares what they announce. It also keeps the frames.
#pragma once

#include <vector>

#include "core/Extensions.h"
#include "core/UserPrefs.h"
#include "net/socket/COMMConstants.h"
#include "net/socket/ClientManager.h"
#include "net/socket/FrameDecoders.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

namespace testing_support {

struct LobbyStandIn : platform::Component, LobbyFrameDecoder {
  using Code = COMMConstants::LobbyMessages;

  void LobbyParser(const SocketFrame& frame) override {
    frames.push_back(frame);
    const int code = FrameInt(frame, 1);
    if (code == static_cast<int>(Code::WELCOME_TO_LOBBY)) {
      if (ClientManager* client = ClientManager::instance.load()) client->_handShakeDone = true;
    } else if (code == static_cast<int>(Code::RECONNECT_NOTIFICATION)) {
      if (frame.size() < 6) return;
      UserPrefs::ReconnectRequest = {FrameInt(frame, 3), FrameInt(frame, 4), FrameInt(frame, 5)};
    } else if (code == static_cast<int>(Code::Heartbeat)) {
      UserPrefs::lastHeartbeat = HeartbeatBO(static_cast<long>(FrameLong(frame, 3)), DateTimeExt::UtcNow());
    }
    current = code;
    changed.Raise();
  }
  platform::Event<>& LobbyChanged() override { return changed; }
  int LastLobbyCode() const override { return current; }

  std::vector<SocketFrame> frames;
  platform::Event<> changed;
  int current = static_cast<int>(Code::NONE);
};

}  // namespace testing_support
