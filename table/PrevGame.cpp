/*
 * Maps the record to preference keys, one key per field. The game id key alone marks that a record
 * exists: GetPrev, ClearPrev and SetSeat test it before they touch another key. SetPrev therefore
 * has to come before SetSeat, which is the one writer of the seat and suit keys.
 */
#include "table/PrevGame.h"

#include <utility>

#include "platform/storage/Prefs.h"

using platform::Prefs;

// The room id is the last parameter but fills ThemeId, which is declared before GameMode;
// LocalSeat and Suit keep their defaults.
PrevGame::PrevGame(int id, int entry, int prize, int win, bool isPremium, std::string gameMode,
                   int gameTypeSetting, int premiumRoomId)
    : ID(id),
      EntryFee(entry),
      Prize(prize),
      WinScore(win),
      IsPremium(isPremium),
      ThemeId(premiumRoomId),
      GameMode(std::move(gameMode)),
      GameTypeSetting(gameTypeSetting) {}

std::optional<PrevGame> PrevGame::GetPrev() {
  if (!Prefs::HasKey(KEY_GAME_ID)) return std::nullopt;
  PrevGame game;
  game.ID = Prefs::GetInt(KEY_GAME_ID);
  game.EntryFee = Prefs::GetInt(KEY_ENTRY);
  game.Prize = Prefs::GetInt(KEY_PRIZE);
  game.WinScore = Prefs::GetInt(KEY_WIN);
  game.IsPremium = Prefs::GetInt(KEY_IS_PREMIUM) == 1;
  game.ThemeId = Prefs::GetInt(KEY_PREMIUM_ROOM_ID);
  game.LocalSeat = Prefs::GetInt(KEY_SUIT_LOCAL_SEAT);
  game.Suit = Prefs::GetString(KEY_SUIT);
  game.GameMode = Prefs::GetString(KEY_GAME_MODE);
  game.GameTypeSetting = Prefs::GetInt(KEY_GAME_TYPE_SET);
  return game;
}

void PrevGame::SetPrev(const std::optional<PrevGame>& game) {
  // An empty optional takes the same path as an explicit ClearPrev.
  if (!game) return ClearPrev();
  // LocalSeat and Suit of the passed record are ignored here, so GetPrev may return values that
  // differ from them.
  Prefs::SetInt(KEY_GAME_ID, game->ID);
  Prefs::SetInt(KEY_ENTRY, game->EntryFee);
  Prefs::SetInt(KEY_PRIZE, game->Prize);
  Prefs::SetInt(KEY_WIN, game->WinScore);
  Prefs::SetInt(KEY_IS_PREMIUM, game->IsPremium ? 1 : 0);
  Prefs::SetInt(KEY_PREMIUM_ROOM_ID, game->ThemeId);
  Prefs::SetString(KEY_GAME_MODE, game->GameMode);
  Prefs::SetInt(KEY_GAME_TYPE_SET, game->GameTypeSetting);
}

void PrevGame::ClearPrev() {
  if (!Prefs::HasKey(KEY_GAME_ID)) return;
  for (std::string_view key : {KEY_GAME_ID, KEY_ENTRY, KEY_PRIZE, KEY_WIN, KEY_IS_PREMIUM,
                               KEY_PREMIUM_ROOM_ID, KEY_SUIT_LOCAL_SEAT, KEY_SUIT})
    Prefs::DeleteKey(key);
}

void PrevGame::SetSeat(int localSeat, const std::string& suit) {
  if (!Prefs::HasKey(KEY_GAME_ID)) return;
  Prefs::SetInt(KEY_SUIT_LOCAL_SEAT, localSeat);
  Prefs::SetString(KEY_SUIT, suit);
}
