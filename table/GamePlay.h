// The card table's controller, on the object "GamePanel" of the table screen. It runs the table's
// actions strictly one at a time: an action starts only when the static gate msgConsumed is open,
// and every action ends by calling ConsumeMsg.
//
// So far this holds the gate, the action queue and the controller's subscription to the table
// decoder. It lacks the rest of the controller: the handler turns no message into an action yet
// (it only logs each one), and the screen's creation, the join frames, the set-up time-out, pause
// and resume, rejoining, themes, buttons and the chat panel that PlayAgain also shows are not here.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/StaticReset.h"

class GamePlay : public platform::Component {
 public:
  using Action = std::function<void()>;

  // The gate: true while no action runs.
  static inline bool msgConsumed = true;
  FRESH_PER_TEST(msgConsumed);

  // Ends the running action; the next queued one may start in the following frame.
  static void ConsumeMsg() { msgConsumed = true; }

  // Drops every queued action. Whoever empties the queue while an action runs also opens the gate,
  // since that action's own end may never come.
  void ClearQueue() { MessageQueue.clear(); }
  void QueueAction(Action action);
  std::size_t QueuedActions() const { return MessageQueue.size(); }

  // (Re)subscribes the handler to KolvisaUILayer::OnUIMessageChange, exactly once however often it
  // is called.
  void PlayAgain();
  void OnUIMessageChangeHandler(int message);
  bool SubscribedToDecoder() const { return handlerToken_ != 0; }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void Unsubscribe();

  std::deque<Action> MessageQueue;
  platform::EventToken handlerToken_ = 0;
};
