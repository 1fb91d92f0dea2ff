// The first of two small screens of the older way to create a table: one background to pick, which
// leads on to the new-game setting screen. Only a layout or a test opens it.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class Button;
class Label;
}  // namespace platform

class BackgroundSelectionScreen : public platform::Component {
 public:
  // Set in the layout; the three labels are left as the layout writes them.
  platform::Ref<platform::Label> UserNameLbl;
  platform::Ref<platform::Label> RankLbl;
  platform::Ref<platform::Label> ScoreLbl;
  platform::Ref<platform::Button> BackgroundBtn;

  // On to the new-game setting screen with the one background there is.
  void BackgroundBtnClicked();

 protected:
  void Start() override;
};
