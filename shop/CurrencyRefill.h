// The dialog that opens when the member lacks the coins or crystals a room asks for: it names the
// shortfall, offers two packages for it and a way to the store's page of that currency. For now
// the two offers are placeholders that sell nothing.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"

namespace platform {
class Button;
class Label;
}  // namespace platform
class ShopPopup;

class CurrencyRefill : public platform::Component {
 public:
  enum class Currency { COINS = 1, CRYSTALS = 2 };

  // Set in the layout; the title, line and close button are the dialog's ShopPopup.
  platform::Ref<platform::Button> MoreOptionsBtn;
  platform::Ref<platform::Label> MoreOptionsLbl;
  std::vector<platform::Ref<platform::Label>> OfferLbls;

  // The close button closed the dialog.
  platform::Event<> OnQuitClicked;
  // A purchase made from the dialog succeeded; nothing raises it while the offers sell nothing.
  platform::Event<> OnPurchaseSuccessful;
  // The store was opened on the currency's page and the dialog closed.
  platform::Event<> OnMoreOptionClicked;

  // "MenusPrefab/CurrencyRefill" under the "DialogueUI" root; null, with a console line, when it
  // did not open.
  static CurrencyRefill* CreateDialogue();

  // Names what `amount` lacks of the member's coins or crystals (none when they suffice).
  void SetDialogue(Currency currency, int amount);
  Currency currency() const { return currency_; }
  int shortfall() const { return shortfall_; }

  // The store on the currency's page over the open carousel, else the home screen, else the card
  // table, then the dialog closes.
  void MoreOptionsClicked();

 protected:
  void Awake() override;

 private:
  ShopPopup* Popup();

  Currency currency_ = Currency::COINS;
  int shortfall_ = 0;
  bool leavingForStore_ = false;
};
