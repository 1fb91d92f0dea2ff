/*
 * Lets the player pick a taunt's target by pressing a button laid over a seat avatar. Start binds
 * the buttons and moves them over the avatars; a press reads the seat from the button's name,
 * raises it to subscribers and destroys the overlay. Position follows the index in _targets while
 * the seat follows the name, so the two must agree.
 */
#include "table/TauntTargetSelect.h"

#include <charconv>
#include <string>
#include <system_error>

#include "core/links/Link.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Button.h"
#include "table/GamePlay.h"
#include "table/links/TableRoomLink.h"
#include "ui/widgets/PlayerProfile.h"

REGISTER_COMPONENT(TauntTargetSelect, _targets);

namespace {

// The seat avatars hang under the table controller's players object.
platform::SceneObject* SeatAvatars() {
  const GamePlay* play = platform::FindObjectOfType<GamePlay>();
  return play ? play->PlayersObject.get() : nullptr;
}

}  // namespace

void TauntTargetSelect::Start() {
  platform::SceneObject* players = SeatAvatars();
  for (std::size_t k = 0; k < _targets.size() && k < 3; ++k) {
    platform::SceneObject* target = _targets[k].get();
    if (!target) continue;
    if (auto* button = target->GetComponent<platform::Button>())
      button->onClick.Add([this] { TargetButtonPressed(); });
    // Placed after the binding, so buttons work even without avatars.
    if (!players) continue;
    // Index 0 covers local seat 1; seat 0 gets no button.
    const int seat = static_cast<int>(k) + 1;
    Link<TableRoomLink>::Call("ProfileAt", "a taunt target over an avatar", [&](TableRoomLink& l) {
      if (PlayerProfile* avatar = l.ProfileAt(*players, seat)) {
        const platform::Vector3 at = avatar->transform().position();
        target->transform().SetPosition({at.x, at.y, kButtonZ});
      }
    });
  }
  if (!players)
    platform::Console::Warning("[TauntTargetSelect] no seat avatars; the targets stay where they are");
}

void TauntTargetSelect::TargetButtonPressed() {
  if (closed_) return;
  const platform::Button* pressed = platform::Button::Current();
  if (!pressed) return;
  const std::string& name = pressed->name();
  int seat = 0;
  // The whole name must be a number: "2" gives 2, while "2a" stops early and is refused, leaving
  // the overlay open.
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), seat);
  if (error != std::errc() || end != name.data() + name.size()) {
    platform::Console::Warning("[TauntTargetSelect] target button \"" + name +
                               "\" is not named after a seat");
    return;
  }
  // Set before raising, so a press during the handlers cannot raise a second seat.
  closed_ = true;
  if (OnTargetSelected.HasSubscribers()) OnTargetSelected.Raise(seat);
  platform::Destroy(&object());
}
