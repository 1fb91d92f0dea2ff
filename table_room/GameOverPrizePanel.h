// One prize slot of the game-over screen: the references its prize animation works on, set in the
// layout and read only.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class Label;
class ParticleSystem;
class Sprite;
}  // namespace platform

class GameOverPrizePanel : public platform::Component {
 public:
  // Two backgrounds turning behind the prize.
  platform::Sprite* bgSprite() const { return _bgSprite.get(); }
  platform::Sprite* bg2Sprite() const { return _bg2Sprite.get(); }
  platform::Sprite* prizeSprite() const { return _prizeSprite.get(); }
  platform::Sprite* nameBgSprite() const { return _nameBgSprite.get(); }
  // The coin or crystal beside the amount.
  platform::Sprite* amountIconSprite() const { return _amountIconSprite.get(); }
  platform::Label* nameLabel() const { return _nameLabel.get(); }
  platform::Label* amountLabel() const { return _amountLabel.get(); }
  platform::ParticleSystem* flyParticles() const { return _flyParticles.get(); }
  platform::ParticleSystem* landParticles() const { return _landParticles.get(); }

  platform::Ref<platform::Sprite> _bgSprite;
  platform::Ref<platform::Sprite> _bg2Sprite;
  platform::Ref<platform::Sprite> _prizeSprite;
  platform::Ref<platform::Sprite> _nameBgSprite;
  platform::Ref<platform::Sprite> _amountIconSprite;
  platform::Ref<platform::Label> _nameLabel;
  platform::Ref<platform::Label> _amountLabel;
  platform::Ref<platform::ParticleSystem> _flyParticles;
  platform::Ref<platform::ParticleSystem> _landParticles;
};
