// The second analytics facade: named app events for the app-analytics service. The service
// starts asynchronously; until it reports itself ready every event is dropped, and its
// readiness is the gate other users of the same service wait on. This holds the start-up, the
// login, sign-up, app-open and screen-view events, the game's matching and start events, the coin
// and crystal spends, the item gains, the crash-report keys and the room names; it does not send
// the other events yet.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/SingletonBase.h"
#include "platform/engine/Routine.h"

class AppEventsManager : public SingletonBase<AppEventsManager> {
 public:
  // Where coins or crystals were spent or earned; the number is the event's "source".
  enum class EventSource { Game_Entry = 3, Game_InGame = 4, Level_Up = 12 };

  // True once the service reported itself ready; never reset. A reader that sees true may use
  // the service at once.
  bool initialized() const { return state_->initialized.load(std::memory_order_acquire); }
  // The service's answer to its readiness check (0 ready), -1 before it answered.
  int dependencyStatus() const { return state_->dependencyStatus.load(std::memory_order_acquire); }

  // Sets the service's user id and sends "login" with the account-type name as its
  // "sign_up_method"; nothing before the service is ready.
  void SendLogin(std::string_view accountTypeName, std::string_view memberId);
  // The same as SendLogin with "sign_up" after an account was made; nothing without a live
  // manager or before the service is ready.
  static void SendSignUp(std::string_view accountTypeName, std::string_view memberId);
  // Remembers the screen and its class, then sends two "screen_view" events, one with
  // "screen_name" and one with "screen_class"; the events are dropped before the service is ready.
  static void SetScreenAndClass(std::string_view screenName, std::string_view screenClass);
  // "game_matching" when a waiting room opens and "game_start" when its game starts, with the
  // room type; dropped without a live manager or before the service is ready.
  static void SendGameMatch(std::string_view roomType);
  static void SendStartGame(std::string_view roomType);
  // "game_over" at the end of the current game and "game_quit" when the player leaves a table,
  // with the room type; "level_up" with the new level. Dropped the same way.
  static void SendGameOver();
  static void SendGameQuit(std::string_view roomType);
  static void SendLevelUp(int level);
  // "coins_sink" and "crystal_sink": an amount spent, where, at which room type and on what item
  // (empty for none); dropped the same way.
  static void SendCoinsSink(std::int64_t amount, EventSource source, std::string_view roomType,
                            std::string_view item);
  static void SendCrystalSink(std::int64_t amount, EventSource source, std::string_view roomType,
                              std::string_view item);
  // "crystal_earn": crystals gained, from where, at which room type and for what item; dropped the
  // same way.
  static void SendCrystalEarn(std::int64_t amount, EventSource source, std::string_view roomType,
                              std::string_view item);
  // "item_earn": an item gained (its quantity), from where and at which room type; dropped the
  // same way.
  static void SendItemEarn(std::string_view item, std::int64_t quantity, EventSource source,
                           std::string_view roomType);
  // "ScreenName: [name]   ScreenClass: [class]" of the remembered screen.
  std::string GetScreenAndClass() const;
  // "app_open"; nothing before the service is ready.
  void SendAppOpen();
  // A named event without parameters; nothing before the service is ready.
  void LogEvent(std::string_view name);
  // A design event, and the same name as a named event when a manager lives and is ready.
  static void SendDesignAndNamedEvent(std::string_view name);
  // Waits for the service, then gives crash reports the signed-in member: the keys "MemberId",
  // "ScreenName", "IsVip", "IsGuest", "Level", "Location", "SubscriptionActive" and
  // "RankingTier", then the user id. The home screen starts it each time it opens.
  platform::Routine SetCrashReportCustomData();

  // The report name of a room type: "FRIEND_GAME" is "FriendsRoom", "ROTATING_GAME" stays,
  // "PLAY_GAME" is "Leauge_game", any other type its English localisation term. The current
  // language is the same afterwards.
  static std::string ConvertRoomTypeToRoomName(std::string_view roomType);

 protected:
  void Start() override;

 private:
  // Outlives the manager: the readiness answer arrives on the service's own thread.
  struct State {
    std::atomic<bool> initialized = false;
    std::atomic<int> dependencyStatus = -1;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::string screenName_;
  std::string screenClass_;
};
