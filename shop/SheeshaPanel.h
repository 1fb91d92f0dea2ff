// The room carousel's booster panel beside the chosen room card ("MenusPrefab/SheeshaPanel", built
// inside the carousel's "SheeshaScreen" object). For now it lists no boosters to preview or buy:
// it takes a worn booster off, shows its loading overlay and closes.
#pragma once

#include "core/records/RoomRecords.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace platform {
class Button;
class Label;
class SceneObject;
}  // namespace platform

class SheeshaPanel : public platform::Component {
 public:
  static constexpr const char* kLayout = "MenusPrefab/SheeshaPanel";

  // The room and its card, set by the carousel before Init.
  GameDataBO gameData;
  platform::Ref<platform::SceneObject> CurrentRoom;
  // Whether the loading overlay may still come: false once the take-off has answered.
  bool canShowLoading = false;

  // Set in the layout.
  platform::Ref<platform::Label> TitleLbl;
  platform::Ref<platform::Label> LineLbl;
  platform::Ref<platform::Button> CloseBtn;

  // The panel's layout inside `host` (the carousel's "SheeshaScreen"), named "SheeshaPanel"; null,
  // with a console line, when it does not build.
  static SheeshaPanel* Build(platform::SceneObject& host);

  // Builds the panel for the card of `roomIndex`.
  void Init(int roomIndex);
  int roomIndex() const { return roomIndex_; }

  // Takes the worn booster off on the server; on success the carousel hears of it, else
  // "FAILED" / "REMOVE_SHESHA_FAILED".
  void OnUnEquipSheeshaClicked();
  // The loading overlay ("MenusPrefab/Loader", named "Loading") over the panel, once.
  void CreateLoading();
  // Slides the panel back and tells the carousel, with the card.
  void OnCloseClicked();

  bool isUnEquipping() const { return !unEquip_.done(); }

 protected:
  void Awake() override;

 private:
  platform::Routine UnEquip();
  void EndLoading();
  void UnEquipped();

  int roomIndex_ = -1;
  platform::RoutineHandle unEquip_;
  platform::Ref<platform::SceneObject> loading_;
};
