// The rooms the development server offers and its level table: the one source for the catalogue
// and level replies, the fees it charges at a table and the prizes it pays after a game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace devserver {

struct Room {
  int settingId = 0;  // "KolvisaGameTypeSettingsId"
  int gameType = 0;   // the join's lobby code: 800 casual, 805 VIP, 803 friendly
  std::string mode;   // the catalogue list: "FFA", "Premium" or "Friendly"
  std::string key;    // "Key": the localisation term of the room's name
  int entryCoins = 0;
  int entryCrystals = 0;
  int winCoins = 0;
  int winCrystals = 0;
  int loseCoins = 0;
  int loseCrystals = 0;
  int winXp = 0;
  int loseXp = 0;
  int minLevel = 1;
  int theme = 1;
  // The room's picture number on the VIP track ("URLHi"); 0: the theme's number.
  int picture = 0;
  int leavePenalty = 0;
};

const std::vector<Room>& Rooms();
// The room of a setting id and join type, or none.
const Room* FindRoom(int settingId, int gameType);

struct Level {
  int level = 1;
  std::string rank;
  std::int64_t xp = 0;  // experience at which the level begins
  int crystals = 0;     // awarded on reaching it
};

const std::vector<Level>& Levels();

struct LevelProgress {
  int level = 1;
  std::string rank;
  std::int64_t inLevel = 0;    // experience earned since the level began
  std::int64_t levelSpan = 0;  // experience from this level to the next (0 at the top)
  int percent = 0;
};

LevelProgress ProgressFor(std::int64_t xp);

}  // namespace devserver
