// One room card of the room carousel, built from "MenusPrefab/NewRoomPrefab" for one room: its
// name and colour, the online count, the entry fee, the prize with the bonus the worn booster
// adds, the VIP badge, the level lock and the booster slot. Touches on the card drag the
// carousel like touches on the track; a tap on the centred card plays the room, or opens the
// booster panel when it lands on the booster slot. The carousel places, scales, tints and fades
// the card through UpdateParameters.
#pragma once

#include <string_view>
#include <vector>

#include "core/records/RoomRecords.h"
#include "modes/CarouselMotion.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/StaticReset.h"

namespace platform {
class Gesture;
class Label;
class SceneObject;
class Sprite;
class Widget;
}  // namespace platform

// What a card needs of the carousel it stands in.
class RoomCardCarousel {
 public:
  virtual ~RoomCardCarousel() = default;
  // The drag of the track, fed by the card's touches as by the track's own.
  virtual void onTouchBegan(platform::Gesture& gesture) = 0;
  virtual void onTouchMoved(platform::Gesture& gesture) = 0;
  virtual void onTouchEnded(platform::Gesture& gesture) = 0;
  // Plays the selected (centred) room.
  virtual void PlayBtnClicked() = 0;
  // Opens the booster panel over the card of `roomIndex`.
  virtual void OpenSheshaShop(const GameDataBO& gameData, int roomIndex) = 0;
  // The booster panel is active in the hierarchy.
  virtual bool IsSheeshaPanelOpen() const = 0;
  // The daily-rewards, free-VIP or subscription popup is shown.
  virtual bool IsOfferPopupVisible() const = 0;
};

class LevelSelectorGameEntry : public CarouselCard {
 public:
  static constexpr std::string_view kLayout = "MenusPrefab/NewRoomPrefab";
  // A touch that ends closer than this (pixels, horizontally) to where it began is a tap.
  static constexpr float kTapSlop = 40;
  // A card whose local x lies within ±this stands at the centre.
  static constexpr float kCentreHalfWidth = 40;

  // The carousel the cards report to; set by the carousel while it lives. Without one, touches
  // on a card do nothing.
  static inline RoomCardCarousel* CAROUSEL = nullptr;
  FRESH_PER_TEST(CAROUSEL);

  // Set in the layout.
  platform::Ref<platform::SceneObject> RoomNameAndOnline;
  // Child 0: the room's name; child 1: its colour's name.
  platform::Ref<platform::SceneObject> RoomNameAndColor;
  platform::Ref<platform::Label> roomNameLabel;
  platform::Ref<platform::Label> OnlinePlayersLabel;
  platform::Ref<platform::Label> LevelLabel;
  platform::Ref<platform::Widget> LockBg;
  platform::Ref<platform::SceneObject> VIPBadge;
  platform::Ref<platform::Label> PlusSign;
  platform::Ref<platform::Label> sheeshaText;
  platform::Ref<platform::Sprite> BoosterSprite;
  platform::Ref<platform::Sprite> BG;
  // The widgets whose alpha follows the track; those on objects named "RoomName" or "Online"
  // fade fully, the others no lower than half.
  std::vector<platform::Ref<platform::Widget>> Widgets;
  platform::Ref<platform::Label> PrizeCoinsLabel;
  platform::Ref<platform::Label> BonusCoinsLabel;
  // Its grandparent is the entry-fee box.
  platform::Ref<platform::Label> EntryCoinsLabel;
  platform::Ref<platform::SceneObject> EntryCrystalGO;
  platform::Ref<platform::Label> EntryCrystalLabel;
  platform::Ref<platform::SceneObject> BuggatiSheeshaMessage;

  // Fills the card for the room at `roomIndex` of the carousel's list and wires its touches.
  void SetGameValue(const GameDataBO& gd, int roomIndex);
  // The prize, the booster slot and the bonus of the worn booster.
  void SetupPrizeString();
  // The booster slot with no booster in it.
  void ResetDefaultSheeshaIcon();
  // The name and online count while the booster panel is closed; the name and colour while open.
  void CheckRoomNameAndColorVisibility();
  void UpdatePlayersCount(int playersCount);
  // The track's values for this card; `isTouching` changes nothing.
  void UpdateParameters(platform::Vector3 pos, platform::Vector3 scale, platform::Color color,
                        float scaleFactor, float rotate, float alpha, float alphaLbls,
                        bool isTouching) override;

  // An active object named "RewardPopup(Clone)" exists.
  static bool IsRewardPopupVisible();

  // The bonus coins of a prize and bonus total, to the nearest whole coin, halves to even.
  static long BonusCoins(float bonusTotal, int prize);
  // The left anchor offset of the bonus label for the prize label's text length.
  static int BonusAnchorOffset(std::size_t prizeTextLength);
  // The entry-fee box is hidden for this room (the remote room restrictions, or the lock under
  // them).
  static bool IsEntryFeeHidden(const GameDataBO& gd, int memberLevel);

  const GameDataBO& GameData() const { return gameData; }
  int RoomIndex() const { return roomIndex; }
  platform::Color RoomColor() const { return roomColor; }
  int BgWidth() const { return _bgWidth; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  enum class Part { Room, Booster };
  void Wire(platform::Gesture* gesture, Part part);
  void Unwire();
  void TouchBegan(platform::Gesture& gesture);
  void TouchMoved(platform::Gesture& gesture);
  void TouchEnded(platform::Gesture& gesture, Part part);
  bool IsTap(const platform::Gesture& gesture) const;
  bool IsLocked() const;

  GameDataBO gameData;
  int roomIndex = 0;
  int cachedCoinsPrize = 0;
  int _bgWidth = 0;
  platform::Color roomColor = platform::Color::White();
  platform::Vector2 touchPos;

  struct Wiring {
    platform::Ref<platform::Gesture> gesture;
    platform::EventToken began = 0, changed = 0, ended = 0;
  };
  std::vector<Wiring> wirings_;
};
