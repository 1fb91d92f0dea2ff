/*
 * Shows and hides a screen's panel and slides its top and bottom bars in and out. Show repeats its
 * redraw after 0.2 s, and Hide cancels that repeat. In and Out start the tweens and finish when
 * the slide time has passed; Out stores where each bar rested, and the next In takes that position
 * back through RestPosition. The level selector adds particle objects that stay inactive until
 * Show.
 */
#include "ui/widgets/BaseTransition.h"

#include <algorithm>

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/tween/Tween.h"

namespace {

constexpr double kRedrawAgainSeconds = 0.2;
const platform::Vector3 kWorldUp{0, 1, 0};

}  // namespace

// ---- BaseTransition ----------------------------------------------------------------------------

void BaseTransition::Hide() {
  // A redraw still pending would set the alpha back to 1 shortly after the panel was hidden.
  StopRoutine(redrawLater_);
  if (!basePanel) {
    platform::Console::Warning("[" + TypeName() + "] \"" + object().Path() + "\" has no panel to hide");
    return;
  }
  basePanel->SetAlpha(0);
}

void BaseTransition::Show() {
  if (!basePanel) {
    platform::Console::Warning("[" + TypeName() + "] \"" + object().Path() + "\" has no panel to show");
    return;
  }
  Redraw();
  // Repeated calls leave a single pending redraw, counted from the last one.
  StopRoutine(redrawLater_);
  redrawLater_ = StartRoutine(RedrawLater());
}

void BaseTransition::Redraw() {
  if (!basePanel) return;
  basePanel->SetAlpha(1);
  platform::Panel::UpdateAllDrawCalls();
}

platform::Routine BaseTransition::RedrawLater() {
  co_await platform::Seconds{kRedrawAgainSeconds};
  Redraw();
}

// ---- DefaultTransition -------------------------------------------------------------------------

platform::Routine DefaultTransition::In() {
  // Nothing moves, so a caller waiting for the routine goes on at once.
  co_return;
}

platform::Routine DefaultTransition::Out() {
  co_return;
}

// ---- TopBottomTransition -----------------------------------------------------------------------

float TopBottomTransition::MoveDistance() {
  // Half the screen height times MOVE_AMOUNT: at a height of 1000 it is 500 times that factor.
  return MOVE_AMOUNT * static_cast<float>(platform::Screen::height()) / 2;
}

// Direction 1 sends a bar upwards off its place and -1 downwards; empty references are left out.
std::vector<TopBottomTransition::Bar> TopBottomTransition::Bars() const {
  std::vector<Bar> bars;
  for (const auto& top : topObjects)
    if (top) bars.push_back({top, 1});
  for (const auto& bottom : bottomObjects)
    if (bottom) bars.push_back({bottom, -1});
  return bars;
}

// Uses up the position stored by Out, or gives the current one when none is stored. With a
// distance of 500, a bar resting at y 300 is at 800 after Out, and the next In still gets 300.
platform::Vector3 TopBottomTransition::RestPosition(const platform::SceneObject& bar) {
  auto found =
      std::find_if(outFrom_.begin(), outFrom_.end(), [&](const auto& entry) { return entry.first == &bar; });
  if (found == outFrom_.end()) return bar.transform().position();
  const platform::Vector3 rest = found->second;
  outFrom_.erase(found);
  return rest;
}

platform::Routine TopBottomTransition::In() {
  const float distance = MoveDistance();
  for (const Bar& bar : Bars()) {
    platform::Transform& moved = bar.object->transform();
    // A slide out still under way stops where it is; its stored rest position remains the target.
    platform::Tweens::Kill(moved);
    const platform::Vector3 rest = RestPosition(*bar.object);
    moved.SetPosition(rest + kWorldUp * (distance * bar.direction));
    platform::Tweens::Move(moved, rest, IN_TIME);
  }
  co_await platform::Seconds{IN_TIME};
}

platform::Routine TopBottomTransition::Out() {
  const float distance = MoveDistance();
  for (const Bar& bar : Bars()) {
    platform::Transform& moved = bar.object->transform();
    // A bar still sliding in goes out from where it was sliding to.
    platform::Tweens::Kill(moved, true);
    const platform::Vector3 rest = RestPosition(*bar.object);
    // RestPosition has just removed any older entry, so a bar has one at most, and a second Out in
    // a row does not push it further away.
    outFrom_.emplace_back(bar.object, rest);
    platform::Tweens::Move(moved, rest + kWorldUp * (distance * bar.direction), OUT_TIME);
  }
  co_await platform::Seconds{OUT_TIME};
}

// ---- LevelSelectorTransition -------------------------------------------------------------------

void LevelSelectorTransition::ParticleSystemsCreated(platform::SceneObject& particles) {
  // Switched off on arrival, so the particles do not run before the screen is shown.
  particleSystems.emplace_back(&particles);
  particles.SetActive(false);
}

void LevelSelectorTransition::SetParticleSystems(
    const std::vector<platform::Ref<platform::SceneObject>>& objects) {
  for (const auto& particles : objects)
    if (particles) ParticleSystemsCreated(*particles);
}

void LevelSelectorTransition::Show() {
  BaseTransition::Show();
  for (const auto& particles : particleSystems)
    if (particles) particles->SetActive(true);
}

REGISTER_COMPONENT(DefaultTransition, basePanel);
REGISTER_COMPONENT(TopBottomTransition, basePanel, topObjects, bottomObjects);
REGISTER_COMPONENT(ArenaScreenTransition, basePanel, topObjects, bottomObjects);
REGISTER_COMPONENT(GameSelectionTransition, basePanel, topObjects, bottomObjects);
REGISTER_COMPONENT_CUSTOM(LevelSelectorTransition) {
  builder.Field("basePanel", &LevelSelectorTransition::basePanel);
  builder.Field("topObjects", &LevelSelectorTransition::topObjects);
  builder.Field("bottomObjects", &LevelSelectorTransition::bottomObjects);
  // A property and not a field, so that the objects pass through SetParticleSystems and are
  // switched off; a plain field would only store them.
  builder.Property("particleSystems", &LevelSelectorTransition::SetParticleSystems);
}
