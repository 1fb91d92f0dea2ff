// Switches full screens by game state: on every state change it loads the new state's screen
// layout, sends the screen's analytics event, destroys the screen being left and releases what
// nothing references. It also shows the intro video behind a black cover at launch and checks
// once per run whether the store has a newer version.
#pragma once

#include <string>

#include "core/GameManager.h"
#include "core/SingletonBase.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class MenuManager : public SingletonBase<MenuManager> {
 public:
  GameManager* gameManager = nullptr;
  // A full-screen black cover (set in the scene).
  platform::Ref<platform::SceneObject> BlackScreen;
  // The intro video clip's resource path (set in the scene).
  std::string VideoClip;
  // The version check is still to be started.
  bool checkVersion = false;

  void OnGameStateChangeHandler();
  void DestoryPreviousMenu();
  void RemoveBlackScreen();
  void OnVideoCompleted();
  platform::Routine VersionCheck();
  void GoToStore();

  // The layout, object name and analytics event of each screen state, and the marker its
  // screen carries.
  struct Screen {
    const char* layout = nullptr;
    const char* inner = nullptr;  // a child screen added under a new home screen
    const char* name = nullptr;   // the created object's name, when the state renames it
    const char* designEvent = nullptr;
    const char* marker = nullptr;
  };
  static Screen ScreenOf(GameManager::GameState state);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  platform::EventToken stateChange_ = 0;
  platform::Ref<platform::SceneObject> leavingScreen_;
};
