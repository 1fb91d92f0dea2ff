// The taunts thrown between the seat portraits of the table: a glove, a slap, a chair, a thumbs-up,
// an alarm clock and a high five, each a short 3D piece spawned from its layout and timed here.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

class TauntScript : public platform::Component {
 public:
  enum class TauntEnum {
    None = 0,
    Punch = 207,
    Slap = 208,
    Chair_Throw = 209,
    Thumbs_Up = 210,
    Go_Faster = 211,
    High_Five = 212,
  };

  static constexpr double kPunchSoundDelay = 0.5;
  static constexpr double kPunchLife = 3;
  static constexpr double kSlapLife = 2;
  static constexpr double kThumbsUpLife = 1.8;
  static constexpr double kClockLife = 8.3;
  static constexpr double kHighFiveLife = 1.8;
  // The chair stays on the table this long in real time after it lands.
  static constexpr double kChairRestSeconds = 1;

  TauntEnum currentTaunt = TauntEnum::None;
  int tauntState = 0;
  int startTauntIndex = 0;
  int endTauntIndex = 0;
  // Children 0 to 3 mark the portraits of local seats 0 to 3.
  platform::Ref<platform::SceneObject> portraitHolderObject;
  platform::Ref<platform::SceneObject> tauntObject;
  double tauntTimer = 0;
  platform::Vector3 goToVec;

  // Replaces whatever taunt plays; the next frame spawns it. Seats are local seats.
  void PlayTaunt(TauntEnum tauntType, int senderSeatNo, int receiverSeatNo);

 protected:
  void Update() override;

 private:
  bool SeatsUsable(TauntEnum kind, int sender, int receiver) const;
  platform::Vector3 PortraitPosition(int localSeat) const;
  // Moves this object to the receiver's portrait, looking at the sender's.
  void StandAtReceiverFacingSender();
  // The taunt object of this step at this object's place; an earlier one still out is removed.
  void SpawnHere(const char* layout);
  void SpawnAt(const char* layout, platform::Vector3 position);
  void DestroyAfter(double seconds);
  void BackToIdle();
  void ThrowChair();
};
