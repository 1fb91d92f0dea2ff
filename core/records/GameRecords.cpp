/*
 * Finds the catalogue room that belongs to a game's settings and derives the room's mode and texts
 * from it; it also turns a taunt message into Base64 text and back. The mode picks a list or
 * single room of UserPrefs::GameData, and the small lookup helpers reduce a missing list, an
 * unknown id and an absent room to one nullptr result. The pointers lead into that shared
 * catalogue, so nothing here owns a room.
 */
#include "core/records/GameRecords.h"

#include "core/Extensions.h"
#include "core/UserPrefs.h"
#include "core/records/RecordJson.h"
#include "core/records/RoomRecords.h"
#include "platform/crypto/Encoding.h"
#include "platform/engine/Console.h"
#include "platform/text/Localization.h"

namespace {

using GAME_MODE = GameSettingsBO::GAME_MODE;

// Scans in list order, so the first room wins if an id occurs twice. The result points into the
// caller's list, which must outlive it; a temporary list must not be passed.
const GameDataBO* FindRoom(const std::optional<std::vector<GameDataBO>>& rooms, int id) {
  if (!rooms) return nullptr;
  for (const GameDataBO& room : *rooms) {
    if (room.KolvisaGameTypeSettingsId == id) return &room;
  }
  return nullptr;
}

bool HasRoom(const std::optional<std::vector<GameDataBO>>& rooms, int id) {
  return FindRoom(rooms, id) != nullptr;
}

const GameDataBO* AsRoom(const std::optional<GameDataBO>& room) {
  return room ? &*room : nullptr;
}

}  // namespace

// League and friends have one room each, so GameTypeSetting is ignored for them; casual and VIP
// search their own list by that id. Rotating goes by the room's GameFor mark instead of an id.
const GameDataBO* GameSettingsBO::GetGameData() const {
  const GameDataTypeBO& data = UserPrefs::GameData;
  switch (gameMode) {
    case GAME_MODE::LEAGUE:
      return AsRoom(data.League);
    case GAME_MODE::CASUAL:
      return FindRoom(data.FFA, GameTypeSetting);
    case GAME_MODE::ROTATING:
      if (data.Rotating) {
        for (const GameDataBO& room : *data.Rotating) {
          if (room.GameFor == "Current") return &room;
        }
      }
      return nullptr;
    case GAME_MODE::VIP:
      return FindRoom(data.Premium, GameTypeSetting);
    case GAME_MODE::FRIENDS:
      return AsRoom(data.Friendly);
    // NONE, like a number outside the enum, falls through to the final nullptr.
    case GAME_MODE::NONE:
      break;
  }
  return nullptr;
}

// Outside VIP and casual the answer comes from gameType, not gameMode, so a league game whose
// gameType is 800 is named "PLAY_GAME".
std::string GameSettingsBO::GetGameTypeWithRoom() const {
  if (gameMode == GAME_MODE::VIP || gameMode == GAME_MODE::CASUAL) {
    const auto& rooms = gameMode == GAME_MODE::VIP ? UserPrefs::GameData.Premium : UserPrefs::GameData.FFA;
    const GameDataBO* room = FindRoom(rooms, GameTypeSetting);
    return room ? room->RoomType : std::string();
  }
  return EnumExtensions::GetName(gameType);
}

std::string GameSettingsBO::GetGameTypeString() const {
  switch (gameMode) {
    case GAME_MODE::LEAGUE:
      return platform::Localization::Get("league_room_caps");
    case GAME_MODE::CASUAL:
      if (const GameDataBO* room = FindRoom(UserPrefs::GameData.FFA, GameTypeSetting)) {
        std::string title = platform::Localization::Get(room->RoomType);
        // An empty translation counts as missing, so the general casual title below is used
        // instead.
        if (!title.empty()) return title;
      }
      return platform::Localization::Get("TXT_CASUAL_TABLE");
    case GAME_MODE::ROTATING:
      return platform::Localization::Get("TXT_EVENTS_TABLE");
    case GAME_MODE::VIP:
      if (const GameDataBO* room = FindRoom(UserPrefs::GameData.Premium, GameTypeSetting)) {
        return platform::Localization::Get(room->RoomType);
      }
      return platform::Localization::Get("TXT_VIP_TABLE");
    case GAME_MODE::FRIENDS:
      return platform::Localization::Get("TXT_FRIENDS_TABLE");
    case GAME_MODE::NONE:
      break;
  }
  return platform::Localization::Get("TXT_CASUAL_TABLE");
}

// The order decides when an id is in more than one place: an id in both Rotating and Premium gives
// ROTATING. CASUAL is the answer for whatever is left, including each id while the catalogue is
// empty; LEAGUE and NONE never come out of here.
GameSettingsBO::GAME_MODE GameSettingsBO::GameTypeToGameMode(int gameType) {
  const GameDataTypeBO& data = UserPrefs::GameData;
  if (HasRoom(data.Rotating, gameType)) return GAME_MODE::ROTATING;
  if (HasRoom(data.Premium, gameType)) return GAME_MODE::VIP;
  if (data.Friendly && data.Friendly->KolvisaGameTypeSettingsId == gameType) return GAME_MODE::FRIENDS;
  return GAME_MODE::CASUAL;
}

std::string GameSettingsBO::GetGameName(int gameType, int gameTypeSetting) {
  switch (static_cast<GAME_MODE>(gameType)) {
    case GAME_MODE::ROTATING: {
      const GameDataBO* room = FindRoom(UserPrefs::GameData.Rotating, gameTypeSetting);
      if (!room) return {};
      // Arabic needs an exact AR here and any other language value gets English, the reverse of
      // the default used by the league texts.
      return UserPrefs::LangType == UserPrefs::LangTypeEnum::AR ? room->TitleAR : room->TitleEN;
    }
    case GAME_MODE::FRIENDS:
      return platform::Localization::Get("custom_room");
    // Casual rooms are looked up among the VIP rooms too; callers use the name only for other modes.
    case GAME_MODE::CASUAL:
    case GAME_MODE::VIP: {
      const GameDataBO* room = FindRoom(UserPrefs::GameData.Premium, gameTypeSetting);
      return room ? platform::Localization::Get(room->RoomType) : std::string();
    }
    default:
      return {};
  }
}

std::string TauntMessageBO::Serialize() const {
  return platform::Base64Encode(RecordJson::ToEngineJson(*this));
}

bool TauntMessageBO::Deserialize(std::string_view data) {
  const std::optional<platform::Bytes> bytes = platform::Base64Decode(data);
  if (!bytes) {
    platform::Console::Warning("TauntMessageBO: the taunt is not Base64; ignored");
    return false;
  }
  const std::string json(bytes->begin(), bytes->end());
  // Reading into a fresh record keeps this one untouched on failure, and gives a missing key 0
  // instead of this record's old value.
  TauntMessageBO taunt;
  std::string error;
  if (!RecordJson::TryRead(json, taunt, &error)) {
    platform::Console::Warning("TauntMessageBO: the taunt does not read (" + error + "); ignored");
    return false;
  }
  // The fields are copied one by one, so a field added to the record must be added here too or
  // Deserialize will drop it.
  fromMember = taunt.fromMember;
  toMember = taunt.toMember;
  tauntType = taunt.tauntType;
  return true;
}
