// The arena screen of the rotating events. This holds its data refresh: the current event's end
// and room, and that event's lives; it has no event panel or buttons yet.
#pragma once

#include <optional>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/text/Format.h"

class ArenaScreen : public platform::Component {
 public:
  // The arena screen in the scene; nullptr when none is open.
  static ArenaScreen* Find();

  // Fetches the room catalogue first when there are no events, then takes the current event
  // ("GameFor" "Current") and asks for its lives; each request is waited for.
  platform::Routine UpdateData();

  // The current event's end and room, once UpdateData found one.
  std::optional<platform::DateTime> eventEndDate() const { return eventEndDate_; }
  int eventRoomId() const { return eventRoomId_; }

 private:
  std::optional<platform::DateTime> eventEndDate_;
  int eventRoomId_ = 0;
};
