// One VIP room card: its room picture, prize and entry, online players, the level lock that takes
// turns with the prize, the room's notes and the glow that follows the card's place on the track.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace platform {
class Label;
class Panel;
class Sprite;
}  // namespace platform

class ParticleAnimate;

class PremiumScreenGameSelect : public platform::Component {
 public:
  // The room whose card shows the sheesha note: only sheesha 218, or none, may play there.
  static constexpr int kSheeshaOnlyRoom = 25;
  // The card pictures, named by the room's picture id.
  static constexpr std::string_view kCardAtlas = "PremiumRoomCards";
  // The sprite of an amount's currency in the atlas "UI".
  static constexpr std::string_view CurrencyIcon(bool crystals) { return crystals ? "Crystal" : "Coin"; }

  // Set in the layout.
  platform::Ref<platform::Sprite> CardSprite;
  platform::Ref<platform::Panel> CardPanel;
  platform::Ref<platform::Label> PrizeLabel, EntryLabel, OnlinePlayersLabel, LevelLabel;
  platform::Ref<platform::Sprite> PrizeIcon, EntryIcon;
  platform::Ref<platform::SceneObject> PrizeBg, LockBg, BuggatiSheeshaMessage, ChatDisabledObject;
  platform::Ref<ParticleAnimate> ParticleVFX;

  // Set by the screen that builds the card.
  int Index = 0;
  int PremiumId = 0;
  int CurrentPositionIndex = 0;
  int RoomID = 0;

  void SetGameValue(int id, const std::string& prize, const std::string& entry, int playersCount,
                    int minLevel);
  // The prize's and the entry's icons: a coin, or a crystal for an amount in crystals.
  void ShowCurrencies(bool prizeInCrystals, bool entryInCrystals);
  void UpdatePlayersCount(int count);
  // A place on the track: local position, uniform scale and the card's alpha.
  void UpdateParameters(platform::Vector3 position, float scale, float alpha);
  // Every live particle under the card has `t` seconds left.
  void ResetParticleRemainingLifetime(float t);

 private:
  platform::Routine PrizeAndLockCycle();
  platform::Routine NoteCycle();

  platform::RoutineHandle prizeAndLock_, notes_;
};
