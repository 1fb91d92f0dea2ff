/*
 * Turns a tier number into a badge sprite name, pulling out-of-range tiers to the nearest end
 * first.
 */
#include "ranking/TieredRanking.h"

#include "platform/engine/Console.h"

std::string TieredRanking::GetBadgeImageName(int tier) {
  constexpr int kLastTier = 9;
  int known = tier;
  if (tier < 0 || tier > kLastTier) {
    platform::Console::Warning("[TieredRanking] no badge for tier " + std::to_string(tier) +
                               "; the nearest badge is shown");
    known = tier < 0 ? 0 : kLastTier;
  }
  // Tiers 1 and 2 give index 1; tier 9 gives 5, the last.
  const int index = known == 0 ? 0 : (known + 1) / 2;
  return std::string(RANKING_IMG_NAME[static_cast<std::size_t>(index)]);
}
