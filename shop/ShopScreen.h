// The store, opened inside the home screen, the room carousel or the game-mode screens: a page
// title, a back button and, in the general store, a chooser of its pages. For now its pages sell
// nothing; it opens on the page its opener asks for, closes, and tells its opener it closed.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"

namespace platform {
class Button;
class Label;
class SceneObject;
}  // namespace platform

class ShopScreen : public platform::Component {
 public:
  // The store's pages, by their stored numbers; MAINBUTTON is the page chooser.
  enum class ButtonActive { SHISHA = 0, TAUNT = 1, CRYSTAL = 2, GRAPELEAVE = 3, VIP = 4, MAINBUTTON = 5 };

  static constexpr std::string_view kLayout = "MenusPrefab/ShopScreen";

  // Set by the opener before the first frame. True: the general store, whose back button returns
  // to the page chooser; false: one page, whose back button closes the store.
  bool isShop = true;
  ButtonActive ActiveButton = ButtonActive::MAINBUTTON;

  // Set in the layout. `layerObj` is the store's background layer; `PageBtns` open the pages
  // SHISHA to VIP, in that order.
  platform::Ref<platform::SceneObject> layerObj;
  platform::Ref<platform::Label> TitleLbl;
  platform::Ref<platform::Label> PageLbl;
  platform::Ref<platform::Button> BackBtn;
  platform::Ref<platform::Label> BackLbl;
  platform::Ref<platform::SceneObject> Chooser;
  std::vector<platform::Ref<platform::Button>> PageBtns;

  // Raised when the back button closes the store.
  platform::Event<> OnClosingShop;

  // The store's layout under `parent`, named "ShopScreen" and set up before its first frame: no
  // page opens the general store's chooser. The caller turns `parent`'s colliders off and runs the
  // screen transition. Null, with a console line, when the layout does not build.
  static ShopScreen* Open(platform::SceneObject& parent, std::optional<ButtonActive> page, bool isShop,
                          bool hideLayer);

  // The key of a page's title.
  static std::string_view PageTitleKey(ButtonActive page);

  void ShowPage(ButtonActive page);
  // Back to the chooser in the general store, else the store closes.
  void BackClicked();
  // The parent screen touchable again, OnClosingShop, and the store destroyed.
  void Close();

 protected:
  void Awake() override;
  void Start() override;
  // The VIP rooms' screen under the store rebuilds its cards.
  void OnDestroy() override;

 private:
  bool closing_ = false;
};
