/*
 * Connects each seat button to SeatClicked, which sends a ready frame with the current game's id
 * and that button's seat number. A missing button is skipped without renumbering the others.
 */
#include "table/GamePlaySeats.h"

#include <array>
#include <string>

#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/widgets/Button.h"
#include "table/TableFrames.h"
#include "table/TableHelpers.h"

REGISTER_COMPONENT(GamePlaySeats, Seats, Seat0, Seat1, Seat2, Seat3);

void GamePlaySeats::Start() {
  const std::array<platform::Button*, 4> buttons{Seat0.get(), Seat1.get(), Seat2.get(), Seat3.get()};
  platform::Ref<GamePlaySeats> self(this);
  for (int seat = 0; seat < 4; ++seat) {
    platform::Button* button = buttons[static_cast<std::size_t>(seat)];
    if (!button) continue;
    // The seat is captured by value, and the Ref is checked on each click because the button may
    // outlive this component.
    button->onClick.Add([self, seat] {
      if (GamePlaySeats* seats = self.get()) seats->SeatClicked(seat);
    });
  }
}

void GamePlaySeats::SeatClicked(int seat) {
  table_helpers::SendFrame("GamePlaySeats", TableFrames::Ready(UserPrefs::CurrentGameId(), seat));
  platform::Console::Log("Seat" + std::to_string(seat) + " Clicked");
}
