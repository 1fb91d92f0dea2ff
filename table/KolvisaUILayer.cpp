#include "table/KolvisaUILayer.h"

#include "platform/engine/Registry.h"

REGISTER_COMPONENT(KolvisaUILayer);

void KolvisaUILayer::UIMessagesParser(const SocketFrame& Response) {
  // Reads the header only, so a frame without a game id and command is still refused; the table
  // state it carries is not stored and nothing is announced.
  [[maybe_unused]] const int gameId = FrameInt(Response, 0);
  [[maybe_unused]] const int command = FrameInt(Response, 1);
}
