/*
 * Registers the game-over holder components together with their reference fields; each list
 * repeats the member names declared in GameOverPanels.h, so a field renamed there has to be
 * renamed in its list here as well.
 */
#include "table_room/GameOverPanels.h"

#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Texture.h"

REGISTER_COMPONENT(GameOverPrizePanel, _bgSprite, _bg2Sprite, _prizeSprite, _nameBgSprite, _amountIconSprite,
                   _nameLabel, _amountLabel, _flyParticles, _landParticles);
REGISTER_COMPONENT(GameOverPlayerPanel, _addButton, _nameLabel, _avatarTexture, _alreadyAddedSprite,
                   _addSprite);
REGISTER_COMPONENT(GameOverRankTableItem, _nameLabel, _scoreLabel);
REGISTER_COMPONENT(GameOverRankTable, _items);
