/*
 * Offers the bids 7 to 13 and the pass, and turns one press into one outgoing bid frame.
 * ActivateBetButtons wires the live bid buttons and Start wires the pass button, all to
 * OnBetPressed, which tells them apart by the pressed button's object name; the names in the
 * layout are therefore part of the logic. The flag _hasBet joins the two ways out: a valid press
 * sets it and sends the bid, while hiding or destroying the panel sends the pass only if it is
 * still unset.
 */
#include "table/GamePlayBetPanel.h"

#include <optional>
#include <string>

#include "core/GameManager.h"
#include "core/IntegerText.h"
#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/tween/Tween.h"
#include "services/GAManager.h"
#include "table/TableFrames.h"
#include "table/TableHelpers.h"

REGISTER_COMPONENT(GamePlayBetPanel, BetPassButton, TitleLabel, PassLabel, _hasBet);

namespace {

constexpr const char* kDeadCard = "dimcard-@2x";
constexpr int kLowestBid = 7;
constexpr int kHighestBid = 13;

// Gives seat 0 when there is no current game or the player is not sitting.
int BiddingSeat() {
  const auto& game = UserPrefs::CurrentGame;
  return game && game->PlayerSit ? game->PlayerSeat : 0;
}

void SendBid(int bid) {
  table_helpers::SendFrame("GamePlayBetPanel",
                           TableFrames::Bid(UserPrefs::GameSettings.GameId, BiddingSeat(), bid));
}

}  // namespace

// With minBet 9 the buttons 7 and 8 go dead and 9 to 13 get the handler; with minBet above 13 only
// the pass is left. A dead button is not revived by a later call with a lower minimum.
void GamePlayBetPanel::ActivateBetButtons(int minBet) {
  for (int bid = kLowestBid; bid <= kHighestBid; ++bid) {
    platform::SceneObject* child = object().FindChild(std::to_string(bid));
    auto* button = child ? child->GetComponent<platform::Button>() : nullptr;
    if (!button) {
      platform::Console::Warning("GamePlayBetPanel: the panel has no button for the bid " +
                                 std::to_string(bid));
      continue;
    }
    if (bid < minBet) {
      button->normalSprite = button->hoverSprite = button->pressedSprite = kDeadCard;
      if (auto* face = child->GetComponent<platform::Sprite>()) face->SetSpriteName(kDeadCard);
      button->SetEnabled(false);
    } else {
      button->onClick.Add([this] { OnBetPressed(); });
    }
  }
}

void GamePlayBetPanel::Start() {
  if (TitleLabel) TitleLabel->SetText(platform::Localization::Get("TXT_CHOOSE_BID"));
  if (PassLabel) PassLabel->SetText(platform::Localization::Get("TXT_PASS"));
  const int halfWidth = platform::Screen::width() / 2;  // whole pixels
  const auto offScreen = static_cast<float>(halfWidth);
  transform().SetLocalPosition({0, offScreen, 0});
  // The duration is 15 times the current frame's length, fixed when the tween starts: about 0.25 s
  // at 60 frames a second.
  platform::Tweens::LocalMove(transform(), {0, 65, 0}, 15 * platform::Time::deltaTime())
      .SetEase(platform::Ease::QuadInOut);
  if (BetPassButton) BetPassButton->onClick.Add([this] { OnBetPressed(); });
}

void GamePlayBetPanel::OnBetPressed() {
  if (_hasBet) return;
  const platform::Button* pressed = platform::Button::Current();
  const std::string name = pressed ? pressed->name() : std::string();
  SwitchButtonsOff();
  SlideOutAndDestroy();
  GAManager::DesignEvent("GUI:GamePlay:ChooseBet:" + name);
  platform::SceneObject* child = name.empty() ? nullptr : object().FindChild(name);
  // The name must lead back to the very button that was pressed, as a child of this panel. A press
  // that fails here sends no bid, but the slide is already running, so the panel's removal sends
  // the pass.
  if (!child || (pressed && &pressed->object() != child)) return;
  int bid = -1;
  if (name != "PASS") {
    const std::optional<int> named = IntegerText::Parse<int>(name);
    if (!named) {
      platform::Console::Error("GamePlayBetPanel: the button \"" + name + "\" names no bid");
      return;
    }
    bid = *named;
  }
  _hasBet = true;
  SendBid(bid);
  UserPrefs::ActivateTimer = false;
  if (GameManager::CurrentTutorialState() == GameManager::TutorialState::GameRoom_Bet)
    table_helpers::TutorialHide("the bid panel's hide");
}

void GamePlayBetPanel::SwitchButtonsOff() {
  for (platform::Button* button : object().GetComponentsInChildren<platform::Button>(true))
    button->SetEnabled(false);
}

void GamePlayBetPanel::SlideOutAndDestroy() {
  const int halfWidth = platform::Screen::width() / 2;  // whole pixels
  const auto offScreen = static_cast<float>(halfWidth);
  platform::SceneObject* self = &object();
  platform::Tweens::LocalMove(transform(), {0, offScreen, 0}, 10 * platform::Time::deltaTime())
      .SetEase(platform::Ease::QuadInOut)
      .OnComplete([self] {
        GameManager::EnableColliders(self->parent(), true);
        platform::Destroy(self);
      });
}

// Leaving the panel without a bid is a pass, however it goes: the timer, the table or the screen.
void GamePlayBetPanel::SendPassUnlessAnswered() {
  if (_hasBet) return;
  // Set before sending, because a panel that is disabled and then destroyed comes through here
  // twice and must pass only once.
  _hasBet = true;
  SendBid(-1);
}

// A panel shown again waits for a new answer: hiding it sent the pass for the last one.
void GamePlayBetPanel::OnEnable() {
  _hasBet = false;
}

void GamePlayBetPanel::OnDisable() {
  SendPassUnlessAnswered();
}
void GamePlayBetPanel::OnDestroy() {
  SendPassUnlessAnswered();
}
