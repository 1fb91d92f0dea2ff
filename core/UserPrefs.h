// The one session store: every record the servers sent and the stored settings live in its
// static members, read and written in place on the main thread.
//
// This holds the members the records and game-manager helpers read so far; it does not yet load,
// save or reset the session.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/records/GameRecords.h"
#include "core/records/MemberRecords.h"
#include "core/records/RoomRecords.h"
#include "core/records/SocialRecords.h"

class UserPrefs {
 public:
  enum class LangTypeEnum { None = -1, EN = 0, AR = 1 };

  static inline LangTypeEnum LangType = LangTypeEnum::None;

  static inline MemberBO MemberInfo;
  static inline FriendCollectionBO FriendCollection;

  static inline GameSettingsBO GameSettings;
  // Absent until the home screen starts.
  static inline std::optional<CurrentGameBO> CurrentGame;

  static inline GameDataTypeBO GameData;
  // First entry level 1; absent until the levels reply.
  static inline std::optional<std::vector<LevelInfoBO>> LevelsInfo;

  // Comma-separated ids of the server notifications already announced.
  static inline std::string NotificationIDs;
  // Stores NotificationIDs under "NotificationIDs" and flushes.
  static void SaveNotificationIDs();
};
