/*
 * Locks a chat tab button for a fixed time and shows the time left as a shrinking fill.
 * StartCooldown disables the toggle and starts Countdown, which updates the fill once a frame and
 * ends in ResetCooldown.
 */
#include "table_room/ChatBtnCoolDown.h"

#include "core/protocol/Constants.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Toggle.h"

REGISTER_COMPONENT(ChatBtnCoolDown, btn, fillSprite, EnabledCooldown);

void ChatBtnCoolDown::StartCooldown() {
  if (!EnabledCooldown) return;
  if (platform::Toggle* toggle = btn.get()) toggle->SetEnabled(false);
  if (platform::Sprite* fill = fillSprite.get()) {
    // Filled before it is shown, so the last countdown's remainder does not flash.
    fill->SetFillAmount(1);
    fill->object().SetActive(true);
  }
  // A hidden tab cannot count; it is reset when the panel opens again.
  if (isActiveAndEnabled()) StartRoutine(Countdown());
}

void ChatBtnCoolDown::ResetCooldown() {
  if (platform::Toggle* toggle = btn.get()) toggle->SetEnabled(true);
  if (platform::Sprite* fill = fillSprite.get()) fill->object().SetActive(false);
}

platform::Routine ChatBtnCoolDown::Countdown() {
  float left = Constants::CHAT_COOLDOWN_TIME;
  while (left > 0) {
    // Counts in frame time; with half the time left the fill is 0.5.
    left -= static_cast<float>(platform::Time::deltaTime());
    if (platform::Sprite* fill = fillSprite.get()) fill->SetFillAmount(left / Constants::CHAT_COOLDOWN_TIME);
    co_await platform::Frames{1};
  }
  // The frame after the time ran out.
  ResetCooldown();
}
