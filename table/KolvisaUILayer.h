// The table-frame decoder: turns each table frame into live-table state (UserPrefs::CurrentGame and
// a few other stores) and announces it as a UI message code through OnUIMessageChange, on the main
// thread. It holds no rules: every decision arrives in a frame.
//
// A frame that does not read (a field missing, text where a number belongs, bad Base64 or JSON) is
// abandoned where it fails: what was stored stays stored, nothing is announced for it, and the
// FrameFormatError reaches the frame splitter, which logs and drops the frame. The game over (120)
// is the exception: it always ends the game; a reward group that does not read counts as zeros, a
// sheet that does not read stays empty, and either is logged once.
#pragma once

#include <functional>

#include "net/socket/COMMConstants.h"
#include "net/socket/FrameDecoders.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Routine.h"
#include "platform/engine/StaticReset.h"

class KolvisaUILayer : public platform::Component, public TableFrameDecoder {
 public:
  using OnUIMessageChangeHandler = std::function<void(int)>;
  static inline platform::Event<int> OnUIMessageChange;
  FRESH_PER_TEST(OnUIMessageChange);
  // The code raised last; set just before each raise.
  static inline int currentUIMessage = static_cast<int>(COMMConstants::UIMessages::NONE);
  FRESH_PER_TEST(currentUIMessage);

  // One table frame: a game header (field 1 = -10) or a frame of the current game; frames of any
  // other game are dropped silently.
  void UIMessagesParser(const SocketFrame& Response) override;
  // One frame of the current game by its command.
  void ParseGameMesage(const SocketFrame& Response, int comNum);
  // The error frame (command 25): field 2 the error code, field 3 a detail.
  void HandleError(const SocketFrame& response);

  static void SendUIMessage(int Message);
  // Raises `Message` at the end of the current main-loop frame; run on the decoder's object.
  platform::Routine CoSendUIMessageLater(int Message);

  // `kX` wrapped cyclically into [kLowerBound, kUpperBound]; kLowerBound for an empty range.
  static int Wrap(int kX, int kLowerBound, int kUpperBound);

 private:
  void GameHeader(const SocketFrame& Response);
};
