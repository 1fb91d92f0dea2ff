// The last table the player sat at, kept in the preference store so that a rejoin after a drop or
// a restart can restore the stakes, the win score, the mode, the room type and the theme.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class PrevGame {
 public:
  static constexpr std::string_view KEY_GAME_ID = "PrevGameID";
  static constexpr std::string_view KEY_ENTRY = "PrevGameEntry";
  static constexpr std::string_view KEY_PRIZE = "PrevGamePrize";
  static constexpr std::string_view KEY_WIN = "PrevGameWin";
  static constexpr std::string_view KEY_IS_PREMIUM = "PrevGameIsPremium";
  static constexpr std::string_view KEY_PREMIUM_ROOM_ID = "PrevGamePremiumRoomId";
  static constexpr std::string_view KEY_SUIT_LOCAL_SEAT = "PrevGameSuitLocalSeat";
  static constexpr std::string_view KEY_SUIT = "PrevGameSuit";
  static constexpr std::string_view KEY_GAME_MODE = "PrevGameMode";
  static constexpr std::string_view KEY_GAME_TYPE_SET = "PrevGameType";

  PrevGame() = default;
  PrevGame(int id, int entry, int prize, int win, bool isPremium, std::string gameMode, int gameTypeSetting,
           int premiumRoomId);

  int ID = 0;
  int EntryFee = 0;
  int Prize = 0;
  int WinScore = 0;
  bool IsPremium = false;
  int ThemeId = 0;
  std::string GameMode;  // a GameSettingsBO::GAME_MODE member name, such as "CASUAL"
  int GameTypeSetting = 0;
  int LocalSeat = 0;  // the trump picker's local seat in the current hand
  std::string Suit;   // that trump suit, upper case

  // The stored record; none when there is none.
  static std::optional<PrevGame> GetPrev();
  // Stores a record (the seat and suit keys stay as they are); none clears.
  static void SetPrev(const std::optional<PrevGame>& game);
  // Removes the record; the mode and type keys stay, read again only after a later SetPrev.
  static void ClearPrev();
  // The trump picker's seat and suit, into the existing record; nothing without one.
  static void SetSeat(int localSeat, const std::string& suit);

  bool operator==(const PrevGame&) const = default;
};
