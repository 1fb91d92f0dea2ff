// Where chest and video offers appear. The ads manager names this type AdsManager::Placement;
// it lives here because the reward records below every other folder carry it.
#pragma once

#include <array>
#include <utility>

enum class AdsPlacement {
  None = 0,
  freecoins = 1,
  x2casualgamewincoins = 2,
  halfcasualentryfeecoins = 3,
  beforeGame = 4,
  afterGame = 5,
  reimburse = 6,
  doublereward = 7,
  booster = 8,
  freegift = 9,
};

constexpr auto EnumNames(AdsPlacement) {
  using P = AdsPlacement;
  return std::array{std::pair{P::None, "None"},
                    std::pair{P::freecoins, "freecoins"},
                    std::pair{P::x2casualgamewincoins, "x2casualgamewincoins"},
                    std::pair{P::halfcasualentryfeecoins, "halfcasualentryfeecoins"},
                    std::pair{P::beforeGame, "beforeGame"},
                    std::pair{P::afterGame, "afterGame"},
                    std::pair{P::reimburse, "reimburse"},
                    std::pair{P::doublereward, "doublereward"},
                    std::pair{P::booster, "booster"},
                    std::pair{P::freegift, "freegift"}};
}
