/*
 * Builds the encrypted session; the extra impl.tls argument is forwarded to the stream, which
 * takes its verification settings from it.
 */
#include "platform/net/WebSocketSession.h"

namespace platform::websocket_detail {

std::shared_ptr<Session> MakeTlsSession(WebSocket::Impl& impl, WebSocket& owner) {
  return std::make_shared<StreamSession<beast::ssl_stream<beast::tcp_stream>>>(impl, owner, impl.io,
                                                                               impl.tls);
}

}  // namespace platform::websocket_detail
