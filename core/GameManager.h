// The game manager's shared operations that need no screen: the right-to-left fix, the server's
// language and source ids, seat conversion, server dates, the weekly badge date, e-mail and
// user-name checks and the seen-notification list.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text/Format.h"

class GameManager {
 public:
  enum class FontType { BOLD = 0, SEMI_BOLD = 1, REGULAR = 2 };

  // Shaped for right-to-left display in Arabic; unchanged in any other language.
  static std::string ArabicFix(std::string_view text);
  // The server's language id: 2 Arabic, 1 English, -1 not chosen yet.
  static int GetLanguageId();
  static int GetSourceAppId() { return 11; }
  static std::string LanguageFont(FontType type);

  // A server seat (0..3) as the seated player sees it; unchanged while not seated, 0 for any
  // seat outside 0..3.
  static int seatSetting(int SeatNoTemp);
  static int seatSetting(int SeatNoTemp, bool sitting, int ownSeat);

  // "/Date(1609459200000+0000)/" as a UTC date-time; the current local time for a missing or
  // empty text. Throws std::invalid_argument for a count that is not a number and
  // std::overflow_error for one beyond 64 bits.
  static platform::DateTime ConvertStringToDate(std::optional<std::string_view> Date);
  // The Monday that opens the current weekly badge period, at the current time of day.
  static platform::DateTime CurrentBadgeReference();

  static bool IsValidEmail(std::string_view strIn);
  static bool isValidUserName(std::string_view stri);

  // The seen-notification list UserPrefs::NotificationIDs.
  static bool ContainsID(int Id);
  // Remembers the id and stores the list; true when it was already there.
  static bool addNotificationID(int Id);

 private:
  // Set while the e-mail being checked has a domain that does not convert.
  static inline bool isEmail = false;
};
