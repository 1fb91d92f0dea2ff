// Reference holders of the game-over layout: one prize slot, one player card and the rank table.
// They only name their parts; the view reads the prize slots, the others are there for layouts
// that carry them.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class Button;
class Label;
class ParticleSystem;
class Sprite;
class Texture;
}  // namespace platform

class GameOverPrizePanel : public platform::Component {
 public:
  // Two backgrounds that turn behind the prize.
  platform::Ref<platform::Sprite> _bgSprite;
  platform::Ref<platform::Sprite> _bg2Sprite;
  platform::Ref<platform::Sprite> _prizeSprite;
  platform::Ref<platform::Sprite> _nameBgSprite;
  // The coin or crystal beside the amount.
  platform::Ref<platform::Sprite> _amountIconSprite;
  platform::Ref<platform::Label> _nameLabel;
  platform::Ref<platform::Label> _amountLabel;
  platform::Ref<platform::ParticleSystem> _flyParticles;
  platform::Ref<platform::ParticleSystem> _landParticles;

  platform::Sprite* bgSprite() const { return _bgSprite.get(); }
  platform::Sprite* bg2Sprite() const { return _bg2Sprite.get(); }
  platform::Sprite* prizeSprite() const { return _prizeSprite.get(); }
  platform::Sprite* nameBgSprite() const { return _nameBgSprite.get(); }
  platform::Sprite* amountIconSprite() const { return _amountIconSprite.get(); }
  platform::Label* nameLabel() const { return _nameLabel.get(); }
  platform::Label* amountLabel() const { return _amountLabel.get(); }
  platform::ParticleSystem* flyParticles() const { return _flyParticles.get(); }
  platform::ParticleSystem* landParticles() const { return _landParticles.get(); }
};

class GameOverPlayerPanel : public platform::Component {
 public:
  platform::Ref<platform::Button> _addButton;
  platform::Ref<platform::Label> _nameLabel;
  platform::Ref<platform::Texture> _avatarTexture;
  platform::Ref<platform::Sprite> _alreadyAddedSprite;
  platform::Ref<platform::Sprite> _addSprite;
};

class GameOverRankTableItem : public platform::Component {
 public:
  platform::Ref<platform::Label> _nameLabel;
  platform::Ref<platform::Label> _scoreLabel;
};

class GameOverRankTable : public platform::Component {
 public:
  std::vector<platform::Ref<GameOverRankTableItem>> _items;
};
