// The daily-rewards calendar of the home screen: asks the server for the day's reward and, when
// one is due, shows it in a popup under the "DialogueUI" root. For now the popup only names the
// due day and closes; the reward is not collected from it.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/StaticReset.h"

class DailyRewards : public platform::Component {
 public:
  // The live calendar, set on its first frame; none once it is gone.
  static inline DailyRewards* Instance = nullptr;
  FRESH_PER_TEST(Instance);

  // The shown popup ("MenusPrefab/DailyRewards", tagged "DailyRewards"); none until one is due.
  platform::Ref<platform::SceneObject> popup;

  // An object tagged "DailyRewards" exists and is active.
  static bool IsPopupVisible();

  // Nothing while its popup is open or the first-game tutorial runs; otherwise, for a member who
  // has started a game and whose rewards are not skipped, loads the calendar when it is not
  // loaded and shows the popup when a day is due.
  void Init();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  platform::Routine Load();
  void ShowPopup();

  platform::RoutineHandle loading_;
};
