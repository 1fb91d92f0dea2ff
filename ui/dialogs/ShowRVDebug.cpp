/*
 * Requests a rewarded video when the button on the same object is clicked. Start binds the button
 * and keeps the handler's token, which OnDestroy needs to take the handler off again.
 */
#include "ui/dialogs/ShowRVDebug.h"

#include "core/records/AdsPlacement.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Button.h"
#include "services/AdsManager.h"

void ShowRVDebug::ShowRV() {
  AdsManager::ShowRV(AdsPlacement::None, 0);
}

void ShowRVDebug::Start() {
  button_ = platform::Ref<platform::Button>(object().GetComponent<platform::Button>());
  if (!button_) {
    platform::Console::Warning("[ShowRVDebug] no button on \"" + object().name() +
                               "\"; nothing requests a video");
    return;
  }
  const platform::Ref<ShowRVDebug> self(this);
  clickToken_ = button_->onClick.Add([self] {
    if (self) self->ShowRV();
  });
}

void ShowRVDebug::OnDestroy() {
  // Empty when Start found no button, or when the button went first.
  if (button_) button_->onClick.Remove(clickToken_);
  clickToken_ = 0;
}

REGISTER_COMPONENT(ShowRVDebug);
