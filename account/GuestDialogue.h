// The prompt that invites a guest to link Facebook or to turn the guest account into a full one.
// Other screens carry it in their layouts ("MenusPrefab/GuestDialogue"); the object that holds
// it names it in the analytics events. Inside a game it offers only to quit or close.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class Button;
class Label;
}  // namespace platform

class GuestDialogue : public platform::Component {
 public:
  // Set in the layout; each button's object is named after what it does ("FbConnect",
  // "KolvisaAccount", "QuitBtn", "CloseButton"), and the handler goes by those names.
  platform::Ref<platform::Button> FbConnect;
  platform::Ref<platform::Button> KolvisaAccount;
  platform::Ref<platform::Button> QuitBtn;
  platform::Ref<platform::Button> CloseBtn;
  // The texts, set in the player's language when the prompt is created.
  platform::Ref<platform::Label> TitleLbl;
  platform::Ref<platform::Label> MsgLbl;

  static constexpr std::string_view kUpgradeLayout = "MenusPrefab/UpgradeScreen";

  // What the button of that object name does; an unknown name does nothing. Ignored once the
  // prompt is on its way out.
  void btnClicked(std::string_view buttonName);

 protected:
  void Awake() override;

 private:
  void Bind(const platform::Ref<platform::Button>& button);
  // The name of the object holding the prompt, as the analytics events carry it.
  std::string HolderName() const;
  void Close();

  bool removing_ = false;
};
