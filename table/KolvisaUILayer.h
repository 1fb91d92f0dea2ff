// The table-frame decoder: turns each table frame into live-table state and announces it as a
// UI message code through OnUIMessageChange, on the main thread.
//
// This decoder reads the frame header (game id and command) only and stores nothing of the table
// yet; it announces nothing.
#pragma once

#include "net/socket/COMMConstants.h"
#include "net/socket/FrameDecoders.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/StaticReset.h"

class KolvisaUILayer : public platform::Component, public TableFrameDecoder {
 public:
  static inline platform::Event<int> OnUIMessageChange;
  FRESH_PER_TEST(OnUIMessageChange);
  // The code raised last.
  static inline int currentUIMessage = static_cast<int>(COMMConstants::UIMessages::NONE);
  FRESH_PER_TEST(currentUIMessage);

  void UIMessagesParser(const SocketFrame& Response) override;
};
