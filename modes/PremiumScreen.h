// The VIP rooms' preparation screen, a child of the home screen: the VIP rooms as cards on a track
// of five key points, picked by dragging, releasing or the arrows; the win target (a single game or
// a game to 31); the worn sheesha; and Play, which checks the room's level, the sheesha the room
// admits and the coins, or sends a member without VIP to the store's VIP page. Everything it
// decides goes into the game settings the table reads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace platform {
class Button;
class Gesture;
class Label;
class ParticleSystem;
class Sprite;
class Toggle;
}  // namespace platform

struct GameDataBO;
class PremiumScreenGameSelect;

class PremiumScreen : public platform::Component {
 public:
  static constexpr std::string_view kLayout = "MenusPrefab/PremiumScreen";
  static constexpr std::string_view kCardLayout = "MenusPrefab/PremiumScreenRoomPrefab";
  static constexpr std::string_view kTag = "PremiumScreen";

  // The VIP screen in the scene; nullptr when none is open.
  static PremiumScreen* Find();

  // Set in the layout.
  platform::Ref<platform::Button> PlayBtn, QuitBtn, sheeshaToggle, AddLeaves, AddCrystals, InfoBtn;
  platform::Ref<platform::Button> LeftScrollButton, RightScrollButton;
  // The win target, named "31" and "0".
  platform::Ref<platform::Toggle> btn31, btn0;
  platform::Ref<platform::Label> NameShesha;
  platform::Ref<platform::SceneObject> SheeshaActiveContainer, SheeshaInactiveContainer;
  // One picture per sheesha, product id 213 first.
  std::vector<platform::Ref<platform::SceneObject>> SheeshaTextures;
  platform::Ref<platform::ParticleSystem> SheeshaParticle, WinSingleParticle, Win31Particle;
  platform::Ref<platform::Label> GrapeLeavesLbl, CrystalLbl;
  // Over the track; reports the finger's moves and its lift.
  platform::Ref<platform::Gesture> TapGestureLevel;
  platform::Ref<platform::SceneObject> RoomContainer;
  // Far left to far right; 2 is the centre. The container of the key points stands where
  // `RoomContainer` stands, so their local positions compare.
  std::vector<platform::Ref<platform::SceneObject>> KeyPoints;
  platform::Ref<platform::Label> EntryFee;
  platform::Ref<platform::Sprite> EntryFeeSprite, LockSprite;
  platform::Ref<platform::SceneObject> CheckBoxShesha;

  std::vector<float> keyPointsAlpha{0, 0.5f, 1, 0.5f, 0};
  std::vector<float> keyPointsScale{0, 0.6f, 1, 0.6f, 0};
  std::vector<float> keyPointsParticleAlpha{0, 0, 0.5f, 0, 0};

  // The cards, left to right.
  std::vector<platform::Ref<PremiumScreenGameSelect>> LevelsSelectors;
  int startIndex = 2;
  int currentIndex = 0;
  int premiumRoomCount = 0;
  float levelItemStep = 0;
  bool isSlidingByCoroutine = false;
  // The sheesha store was opened from here: the rebuild at its close is skipped.
  bool _isSheeshaClicked = false;

  // Rebuilds the cards from the VIP catalogue, the first card selected; also when a store opened
  // over this screen goes.
  void Reinit();
  // The selected card's room into the game settings, the arrows and the fee label.
  void UpdateGameSettings();
  // Moves the cards by x and z of `direction`, never the first card right of the centre nor the
  // last one left of it, and gives each its size, alpha and glow by its place.
  void UpdateLevelItems(platform::Vector3 direction);
  // Walks the cards by `direction` in tenths of the card spacing, 0.01 s apart.
  platform::RoutineHandle UpdateLevelItemsAnimate(platform::Vector3 direction);
  // The finger's movement since its last report, in screen pixels: a drag, then the release.
  void onTouchMoved(platform::Vector2 movement);
  void onTouchEnded(platform::Vector2 movement);

  void PlayBtnClicked();
  void QuitBtnClicked();
  void ShishaSelectorClicked();
  // A win-target toggle's change; only one switched on counts.
  void WinScoreBtnClicked(platform::Toggle& toggle);
  // By the pressed button's name: "Addleaves", "Addcrystals", "VipBtn", else the general store.
  void ShopBtnClicked(std::string_view buttonName);
  void OnButtonLeft();
  void OnButtonRight();
  void InfoBtnClicked();
  void turnObjectOnOff();
  void InitSheesha();
  // The store on its VIP page, over this screen.
  void showDialogue();
  void StartGame();

  // The selected card's catalogue entry; null without cards.
  const GameDataBO* SelectedRoom() const;
  PremiumScreenGameSelect* SelectedCard() const;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void BindButtons();
  void SetGameTypeName();
  platform::Vector3 KeyPosition(int index) const;
  bool TrackReady() const;
  void SetPlayersCountData();
  void DataUpdate();
  void RescaleUi();
  void OpenStore(int page, bool isShop, bool hideLayer);
  platform::Routine OnlineCounts();
  platform::Routine WalkBy(platform::Vector3 direction);

  platform::EventToken surfaceChanged_ = 0, surfaceEnded_ = 0;
  bool loggedUnready_ = false;
};
