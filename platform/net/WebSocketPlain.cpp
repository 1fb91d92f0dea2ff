/*
 * Builds the unencrypted session, whose stream is a TCP socket driven by impl.io.
 */
#include "platform/net/WebSocketSession.h"

namespace platform::websocket_detail {

std::shared_ptr<Session> MakePlainSession(WebSocket::Impl& impl, WebSocket& owner) {
  return std::make_shared<StreamSession<beast::tcp_stream>>(impl, owner, impl.io);
}

}  // namespace platform::websocket_detail
