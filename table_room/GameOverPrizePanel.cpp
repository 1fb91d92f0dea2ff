/*
 * Registers the prize slot component with its nine reference fields, under the names the class
 * declares.
 */
#include "table_room/GameOverPrizePanel.h"

#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Registry.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"

REGISTER_COMPONENT(GameOverPrizePanel, _bgSprite, _bg2Sprite, _prizeSprite, _nameBgSprite, _amountIconSprite,
                   _nameLabel, _amountLabel, _flyParticles, _landParticles);
