// The thrown-card hand: thirteen 3D cards the player picks and plays with the play button or a
// flick, flown to the table in one of four throw styles with smoke, sparkles and a camera shake.
// It follows the table frame decoder by itself and reports the played card through the flat hand
// on the same object. Its two statics are the table camera's shake: any table effect starts a
// shake by writing both.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/StaticReset.h"

namespace platform {
class Button;
}

enum class FlickTypeEnum { BasicThrow = 0, BasicThrowCharged = 1, AceThrow = 2, TrumpThrow1 = 3 };

class CardThrowScript : public platform::Component {
 public:
  enum class GameStateEnum {
    None = 0,
    SetupGame = 1,
    WaitForPlayerToPickCard = 2,
    ClickDragState = 3,
    CardFreefall = 4,
    DisplayCard = 5,
    CollectCards = 6
  };
  enum class FlickMovementMethodEnum { PhysicsBased = 0, InterpolationBased = 1 };
  enum class SlerpLerpEnum { Slerp = 0, Lerp = 1 };

  // Shake amplitude in world units, and its decay rate per second; 0 at rest.
  static inline float cameraShakeExponent = 0;
  FRESH_PER_TEST(cameraShakeExponent);
  static inline float cameraShakeDegrade = 0;
  FRESH_PER_TEST(cameraShakeDegrade);

  static constexpr unsigned kHandCardMask = 8192;  // layer 13
  static constexpr unsigned kDragPlaneMask = 512;  // layer 9
  static constexpr float kLandingHeight = 0.65F;

  // Scene values.
  FlickMovementMethodEnum useFlickMovementMethod = FlickMovementMethodEnum::InterpolationBased;
  platform::Ref<platform::SceneObject> cardHandObject;
  platform::Ref<platform::SceneObject> cardPointHolderObject;
  platform::Ref<platform::SceneObject> playerPointHolderObject;
  platform::Ref<platform::Button> PlayBtn;
  float fallSpeed = 10;
  float fallAcceleration = 400;
  float rotateSpeed = 900;
  float cardGlobalStartDelay = 3;

  // State.
  FlickTypeEnum useFlickType = FlickTypeEnum::BasicThrow;
  GameStateEnum currentGameState = GameStateEnum::None;
  std::vector<platform::Vector3> cardInitPosList;
  platform::Quaternion cardInitRotation;
  platform::Ref<platform::SceneObject> flickCard;
  platform::Vector3 startFlickPos;
  int flickStageIndex = 1;
  bool flickFlag = false;
  bool deployFakeCards = false;
  bool cardCharged = false;
  float cardChargeCounter = 0;
  platform::Ref<platform::SceneObject> chargeFX;
  int startCardSlotIndex = 0;
  int finalCardSlotIndex = 0;
  int winnerCardSlotIndex = 0;
  platform::Vector3 lastFramePos;
  float deltaForce = 20;
  platform::Vector3 initialCardPos;
  platform::Vector3 initialCardPosLocal;
  bool smokeFlag = false;
  float originalFallSpeed = 10;
  float endOfSegmentAScale = 1;
  platform::Vector3 midPoint{0, 8, 0};
  double freefallTimer = 0;
  double cardStartTimer = 0;
  double cardGlobalStartTimer = 0;
  bool canCardsAnimate = false;
  int cardStateIteratorIndex = 0;
  std::array<platform::Ref<platform::SceneObject>, 4> cardsOnBoard;
  platform::Vector3 cameraStartVec;
  bool UserPlayed = false;
  bool ButtonClicked = false;
  bool gameIsReady = false;

  void OnUIMessageChangeHandler(int message);
  // Test cards on every other card point: on G, or at once when forced.
  void GenerateCards(bool forceGen);
  void ChangeCurrentGameState(GameStateEnum state);
  // The trick's winner by absolute seat: the table cards are swept to its player point.
  void CollectGameState(int RoundXWinner);
  void AssignSlot(int cardSlot);
  // Another seat's card in flight from player point `finalcardSlot`.
  void AssignCardAndHolder(platform::SceneObject* FlickCard, int CardOnBoard, int finalcardSlot);
  void DeleteCards();
  // One step of the table camera's shake.
  void CameraShake();

  // An ace is a code beginning "A"; a trump card wins the trick for the other side with the trump
  // suit while not following the suit led.
  static bool IsAce(std::string_view code);
  static bool IsTrumpCard(std::string_view code);

  // The card point the card lands on, by index.
  platform::SceneObject* CardPoint(int index) const;
  platform::SceneObject* PlayerPoint(int index) const;

 protected:
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  std::vector<platform::SceneObject*> HandCards() const;
  void LayOutHand();
  void PlayBtnClicked();
  void SetupGameStep();
  void WaitForPickStep();
  void ClickDragStep();
  void FreefallStep();
  void PhysicsFreefallStep(platform::SceneObject& card, platform::SceneObject& point);
  void AceStep(platform::SceneObject& card, platform::SceneObject& point);
  void BasicStep(platform::SceneObject& card, platform::SceneObject& point);
  void TrumpStep(platform::SceneObject& card, platform::SceneObject& point);
  void Finish();
  void DisplayCardStep();
  void CollectCardsStep();
  void PositionCards(const platform::SceneObject* excludeCard);
  void MakeImpact(int kind);
  void StopChargeEmission();
  void FlickStyle();

  platform::EventToken uiToken_ = 0;
  bool aceParticleSpawned_ = false;
  bool setupDone_ = false;
};
