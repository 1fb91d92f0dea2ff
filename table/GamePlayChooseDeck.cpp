/*
 * Offers the four suit buttons, sends one trump choice and then removes itself. Start slides the
 * chooser in and wires each button to OnSuitPressed, which closes the 3D picks, reports the suit
 * and sends the frame. Both OnSuitPressed and AnsweredElsewhere go through Answer, whose answered_
 * flag lets just the first of them through, so a second press or a late 3D answer changes nothing.
 */
#include "table/GamePlayChooseDeck.h"

#include <string>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/tween/Tween.h"
#include "services/GAManager.h"
#include "table/KolvisaSelect_MainLogic.h"
#include "table/TableFrames.h"
#include "table/TableHelpers.h"

REGISTER_COMPONENT(GamePlayChooseDeck, DiamondBtn, ClubBtn, HeartBtn, SpadeBtn, TitleLabel);

void GamePlayChooseDeck::Start() {
  if (TitleLabel) TitleLabel->SetText(platform::Localization::Get("TXT_CHOOSE_TRUMP"));
  // The duration is ten times the current frame's time, so it follows the frame rate: about 0.17 s
  // when that frame took 1/60 s.
  platform::Tweens::LocalMove(transform(), {0, 0, 0}, 10 * platform::Time::deltaTime())
      .SetEase(platform::Ease::BounceIn);
  for (platform::Button* button : {DiamondBtn.get(), ClubBtn.get(), HeartBtn.get(), SpadeBtn.get()})
    if (button) button->onClick.Add([this] { OnSuitPressed(); });
}

void GamePlayChooseDeck::OnSuitPressed() {
  const platform::Button* pressed = platform::Button::Current();
  const std::string suit = pressed ? pressed->name() : std::string();
  if (!Answer()) return;
  for (auto* pick : object().GetComponentsInChildren<KolvisaSelect_MainLogic>(true)) pick->Close();
  GAManager::DesignEvent("GUI:GamePlay:ChooseDeck:" + suit);
  const int seat = UserPrefs::CurrentGame ? UserPrefs::CurrentGame->PlayerSeat : 0;
  table_helpers::SendFrame("GamePlayChooseDeck",
                           TableFrames::Trump(UserPrefs::GameSettings.GameId, seat, suit));
  UserPrefs::ActivateTimer = false;
}

void GamePlayChooseDeck::AnsweredElsewhere() {
  Answer();
}

bool GamePlayChooseDeck::Answer() {
  if (answered_) return false;
  answered_ = true;
  for (platform::Button* button : {DiamondBtn.get(), ClubBtn.get(), HeartBtn.get(), SpadeBtn.get()})
    if (button) button->SetEnabled(false);
  // Integer division drops a half pixel: a width of 1125 gives 562.
  const int halfWidth = platform::Screen::width() / 2;  // whole pixels
  const auto offScreen = static_cast<float>(halfWidth);
  platform::SceneObject* self = &object();
  platform::Tweens::LocalMove(transform(), {0, offScreen, 0}, 15 * platform::Time::deltaTime())
      .SetEase(platform::Ease::QuadIn)
      .OnComplete([self] {
        // The colliders come back once the lift is over, just before the chooser is destroyed.
        GameManager::EnableColliders(self->parent(), true);
        platform::Destroy(self);
      });
  return true;
}
