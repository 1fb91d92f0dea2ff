/*
 * Lays out a burst hand beside its winner, from the burst data held in the current game. The
 * winner's seat picks a placement, then each card code picks the picture for the child named by
 * its index.
 */
#include "table/GamePlayBurstCards.h"

#include <cmath>
#include <string>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Registry.h"
#include "platform/text/Ascii.h"
#include "platform/widgets/Texture.h"

REGISTER_COMPONENT(GamePlayBurstCards);

namespace {

struct Placement {
  float mirror;  // the x scale of the display and of each card, so pictures never show reversed
  platform::Vector3 position;
};

// Indexed by local seat: 0 and 3 sit on the left, 1 and 2 on the right with the display mirrored.
constexpr Placement kPlacements[4] = {
    {1, {-190, 60, 0}}, {-1, {190, 60, 0}}, {-1, {190, 150, 0}}, {1, {-190, 150, 0}}};

}  // namespace

void GamePlayBurstCards::DisplayBurstCards() {
  UserPrefs::ActivateTimer = false;
  // The reference below needs a game to point into, so an empty one is created and stays in the
  // shared state.
  if (!UserPrefs::CurrentGame) UserPrefs::CurrentGame.emplace();
  const BurstCardBO& burst = UserPrefs::CurrentGame->BurstCard;
  const int local = GameManager::seatSetting(burst.SeatWin);
  const bool placed = local >= 0 && local < 4;
  if (placed) {
    const Placement& p = kPlacements[local];
    transform().SetLocalScale({p.mirror, 1, 1});
    transform().SetLocalPosition(p.position);
  }
  for (std::size_t i = 0; i < burst.BurstCards.size(); ++i) {
    platform::SceneObject* place = object().FindChild(std::to_string(i));
    if (!place) continue;
    const auto& code = burst.BurstCards[i];
    const std::string trimmed = code ? std::string(platform::TrimAsciiSpace(*code)) : std::string();
    if (trimmed.empty()) {
      place->SetActive(false);
      continue;
    }
    place->SetActive(true);
    if (placed) {
      const platform::Vector3 scale = place->transform().localScale();
      // Parent and card mirrors cancel: a card scale of 0.8 becomes -0.8 under a display at -1,
      // which shows as 0.8. Taking the absolute value first keeps a second call from flipping it
      // back.
      place->transform().SetLocalScale({std::abs(scale.x) * kPlacements[local].mirror, scale.y, scale.z});
    }
    if (auto* picture = place->GetComponent<platform::Texture>())
      picture->SetPicture("Cards/PrevRoundCards/" + trimmed);
  }
}
