#include "core/records/RoomRecords.h"

#include <cstdint>
#include <limits>

#include "core/UserPrefs.h"
#include "platform/engine/Resources.h"

const LevelInfoBO& LevelInfoBO::GetNextLevel(const LevelInfoBO& level) {
  if (!UserPrefs::LevelsInfo) return level;
  const std::vector<LevelInfoBO>& rows = *UserPrefs::LevelsInfo;
  const auto length = static_cast<std::int64_t>(rows.size());
  std::int64_t index = -1;
  for (std::int64_t i = 0; i < length; ++i) {
    if (&rows[static_cast<std::size_t>(i)] == &level) {
      index = i;
      break;
    }
  }
  // The bound is length - 1, not length: the last row is never returned and the last two rows give
  // themselves. The game-over screen's experience bar and level-up are drawn by this rule; keep it.
  if (index + 1 < length - 1) return rows[static_cast<std::size_t>(index + 1)];
  return level;
}

void AppVersionBO::LoadFromFile() {
  const std::string_view versionName = VERSION_FILENAME.substr(0, VERSION_FILENAME.rfind('.'));
  const std::string_view buildName = BUILD_FILENAME.substr(0, BUILD_FILENAME.rfind('.'));
  CURRENT_VERSION = platform::Resources::LoadText(versionName).value_or(std::string());
  CURRENT_BUILD = platform::Resources::LoadText(buildName).value_or(std::string());
}

int PlayersOnlineBO::GetPlayersCountAtRoom(std::string_view roomName) const {
  if (auto found = Data.find(std::string(roomName)); found != Data.end()) return found->second.PlayersCount;
  if (roomName != "VIP") return 0;
  std::int64_t sum = 0;
  for (const auto& [name, counts] : Data) {
    if (name.find("VIP") != std::string::npos) sum += counts.PlayersCount;
  }
  // Saturates rather than wraps for counts no room could hold.
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}
