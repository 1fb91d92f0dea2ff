// The room carousel: every casual room and every VIP room with a picture becomes a card on a
// curved track, cheapest first; the card at the centre is the selected room, two tabs set the
// game's length ("Single" to 2 or "31"), and a top bar shows the member's money, VIP days, level
// and experience. Playing the centred room checks VIP, level, coins and crystals (offering the
// subscription, a level dialog or the refill instead) and hands the room to the table screen.
// Each card's booster slot opens the booster panel over the carousel. At most one carousel
// exists; the cards and the booster panel reach it through `Instance`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/records/RoomRecords.h"
#include "modes/LevelSelectorGameEntry.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/StaticReset.h"

namespace platform {
class Button;
class Gesture;
class Label;
class ProgressBar;
class SceneObject;
class Sprite;
class Widget;
}  // namespace platform
class CarouselMotion;
class GenericDialogueBox;
class LevelSelectorTransition;
class PlayerProfile;

class LevelSelectorScreen : public platform::Component, public RoomCardCarousel {
 public:
  static constexpr std::string_view kLayout = "MenusPrefab/RoomChoiceScreen";
  // Stored setting: 0 "Single", 1 "31".
  static constexpr std::string_view kLastSelectedTab = "LAST_SELECTED_TAB";

  // The open carousel; none once it is destroyed.
  static inline LevelSelectorScreen* Instance = nullptr;
  FRESH_PER_TEST(Instance);
  // Set by the run's first play press and never cleared: the tutorial's any-touch play stops.
  static inline bool dismissTutorial = false;
  FRESH_PER_TEST(dismissTutorial);

  // Set in the layout.
  // Where a card stands while its booster panel is open.
  platform::Ref<platform::SceneObject> RoomPos;
  // The booster panel: a position tween, and the shop's panel component.
  platform::Ref<platform::SceneObject> SheeshaScreen;
  platform::Ref<LevelSelectorTransition> transition;
  platform::Ref<platform::Button> QuitBtn, BtnSingle, Btn31, AddLeaves, AddCrystals, AddVIP, ShopBtn, InfoBtn,
      ShishaSelectorBtn, LeftBtn, RightBtn;
  // Tab captions: child 0 shows while the tab is selected, child 1 while it is not; the first
  // sprite under each caption's parent is the tab's background.
  platform::Ref<platform::Sprite> SingleGameSprite, Till31Sprite;
  platform::Ref<platform::Sprite> topTabsBG;
  platform::Ref<platform::Label> GrapeLeavesLbl, CrystalLbl, VIPLbl, levelLbl;
  // Has a child label "Name".
  platform::Ref<platform::ProgressBar> levelProgressBar;
  platform::Ref<platform::SceneObject> UserData;
  // The member's avatar; made under `AvatarPivot` when the layout has none.
  platform::Ref<PlayerProfile> playerProfile;
  platform::Ref<platform::SceneObject> AvatarPivot;
  // The track's touch surface.
  platform::Ref<platform::Gesture> TapGestureLevel;
  // The cards' parent; it holds nothing else.
  platform::Ref<platform::SceneObject> RoomContainer;
  platform::Ref<platform::Widget> TrackTexture;
  // The track, handed to the motion: five key points in the cards' local space, their colours
  // and the motion's tuning.
  std::vector<platform::Ref<platform::SceneObject>> KeyPoints;
  // Each table, when the layout gives all five entries, replaces the motion's default.
  std::vector<float> keyPointsScale, keyPointsScaleFactor, keyPointsRotate, keyPointsAlpha, keyPointsLblAlpha;
  std::vector<platform::Color> keyPointsColors;
  float HighlightFactor = 150;
  float AcelMax = 150;
  float FricCof = 20;
  float MaxTimeAcel = 0.35f;

  // The rooms in carousel order, and their cards in the same order.
  std::vector<GameDataBO> gameData;
  std::vector<platform::Ref<LevelSelectorGameEntry>> gameEntries;
  int roomCount = 0;
  int startIndex = 2;
  bool isSingle = true;
  // The tab-change animation runs.
  bool blockChange = false;
  float _timeDataUpdate = 0;
  // The store was opened from the booster selector button.
  bool _isSheeshaClicked = false;
  // The refill dialog and the level dialog that play opened, if any.
  platform::Ref<platform::SceneObject> dialogue;
  platform::Ref<GenericDialogueBox> btn;
  platform::Vector2 OldRoomPos;

  CarouselMotion* motion() const { return motion_.get(); }
  int selectedRoomIndex() const;

  // The carousel's order of the catalogue's rooms: casual then VIP rooms with a picture, by coin
  // fee, then crystal fee.
  static std::vector<GameDataBO> RoomOrder(const GameDataTypeBO& catalogue);
  // The member may play the room: VIP only with VIP, then level, coins and crystals.
  static bool CanPlayInRoom(const GameDataBO& room);
  // Play would start the room: VIP or a subscription for a VIP room, then level, coins, crystals.
  static bool CanEnterRoom(const GameDataBO& room);
  // The room the carousel opens on when none is asked for; 0 for no rooms.
  int GetBestRoom() const;
  // The online-count key of the room: "VIP" or "FFA" and its place in its catalogue list.
  static std::string OnlineKey(const GameDataBO& room);

  // RoomCardCarousel.
  void onTouchBegan(platform::Gesture& gesture) override;
  void onTouchMoved(platform::Gesture& gesture) override;
  void onTouchEnded(platform::Gesture& gesture) override;
  void PlayBtnClicked() override;
  void OpenSheshaShop(const GameDataBO& gameData, int roomIndex) override;
  bool IsSheeshaPanelOpen() const override;
  bool IsOfferPopupVisible() const override;

  // The booster panel's and the store rows' calls.
  void updateRoomEntires();
  void updateCurrentEntry();
  void onSheeshaUniquiped(int roomIndex);
  void OnSheesheShopClosed(platform::SceneObject& currentRoom);
  void SheshaSelector(const std::string& Name, int Equiped, int Id);

  void CreateRoomEntries();
  void UpdateGameSettings();
  void CopyRoomSettings(int index);
  void TutorialTouch();
  void SetGameTypeName();
  void SetSingleGame();
  void Set31Game(bool skipAnim);
  // The store on the page the button's name picks ("Addleaves", "Addcrystals", "VipPanel" or
  // "AddVIP"; any other: the general store).
  void ShopBtnClicked(std::string_view buttonName);
  void ShowShop();
  void InfoBtnClicked();
  void ShishaSelectorClicked();
  void OpenSubscriptionPopup();
  void QuitBtnClicked();
  void OnButtonLeft();
  void OnButtonRight();
  void UpdateTopBar();
  void UpdateOnlineCounts();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  void WireButtons();
  void WireTouchSurface();
  void InitSheesha();
  void ApplyScreenRatio();
  void ApplyTab(bool single);
  void DoRoomChangeAnimation();
  void PlayOpenSheeshaPanelAnim(int roomIndex);
  bool DialogOpen() const;
  LevelSelectorGameEntry* Entry(int index) const;
  platform::Routine StartGame();
  platform::Routine OnlineCountLoop();

  platform::Ref<CarouselMotion> motion_;
  bool duplicate_ = false;
  bool starting_ = false;
  // The room play accepted; the track may move while the start sequence waits.
  int startingRoom_ = -1;
  platform::EventToken surfaceBegan_ = 0, surfaceChanged_ = 0, surfaceEnded_ = 0;
};
