// The chest offer: a chest of prizes for watching a rewarded video, offered before a game, after
// one and after a game played with a booster, by chance. Nothing plays videos yet, so its watch
// button only says that no video is available, and no chest is ever granted.
#pragma once

#include <functional>
#include <optional>

#include "core/records/AdsPlacement.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/StaticReset.h"

namespace platform {
class Button;
class Label;
}  // namespace platform
class ShopPopup;

class ChestRewardDialogue : public platform::Component {
 public:
  // Set in the layout; the title, line and close button are the dialog's ShopPopup.
  platform::Ref<platform::Button> WatchBtn;
  platform::Ref<platform::Label> WatchLbl;

  // Raised once, when the offer closes, whatever the player chose.
  platform::Event<> OnFinished;

  // The draw of ShouldShow, uniform in [0, 100); tests put a fixed one here.
  static inline std::function<double()> Draw;
  FRESH_PER_TEST(Draw);

  // False when the placement has no chest chance (or the chances have not arrived), else whether
  // the draw is at most the placement's percentage.
  static bool ShouldShow(AdsPlacement placement);
  // The placement's percentage; none for a placement that offers no chest.
  static std::optional<int> ChanceOf(AdsPlacement placement);

  // "MenusPrefab/ChestRewardDialogue" under the "DialogueUI" root showing the offer for
  // `placement`; null, with a console line, when it did not open.
  static ChestRewardDialogue* CreateDialogue(AdsPlacement placement);

  AdsPlacement placement() const { return placement_; }
  void WatchClicked();

 protected:
  void Awake() override;

 private:
  ShopPopup* Popup();
  void Show(AdsPlacement placement);

  AdsPlacement placement_ = AdsPlacement::None;
  bool finished_ = false;
};
