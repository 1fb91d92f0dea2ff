// The second analytics facade: named app events for the app-analytics service. The service
// starts asynchronously; until it reports itself ready every event is dropped, and its
// readiness is the gate other users of the same service wait on. It also gives crash reports the
// member's keys, and names rooms for the reports.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/SingletonBase.h"
#include "platform/engine/Routine.h"

class AppEventsManager : public SingletonBase<AppEventsManager> {
 public:
  // Where coins, crystals, items or experience were spent or earned; the member's name is the
  // event's "source", and `none` sends none.
  enum class EventSource : std::int32_t {
    none = 0,
    Shop = 1,
    Chest = 2,
    Game_Entry = 3,
    Game_InGame = 4,
    Game_Over = 5,
    Game_Sheesha = 6,
    Game_VIP_Bonus = 7,
    Daily_Rewards = 8,
    Hourly_Bonus = 9,
    Video_Bonus = 10,
    Refill = 11,
    Level_Up = 12,
  };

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
  // The same with a new screen and the remembered class, or a new class and the remembered screen.
  static void SetScreen(std::string_view screenName);
  static void SetClass(std::string_view screenClass);
  // "account_upgrade" with the new account type as its "sign_up_method"; dropped without a live
  // manager or before the service is ready, as every event below.
  static void SendUpgradeAccount(std::string_view accountTypeName);
  // "game_matching" when a waiting room opens, "game_start" when its game starts, "game_quit" when
  // the player leaves a table and "game_over" at a game's end, each with the room's report name.
  static void SendGameMatch(std::string_view roomType);
  static void SendStartGame(std::string_view roomType);
  static void SendGameQuit(std::string_view roomType);
  static void SendGameOver(std::string_view roomType);
  // "game_over" for the current game's room, then "custom_game_over: " and the game's summary
  // (account type, outcome, mode, type, settings, totals, item rewards) as JSON into the in-app
  // log, the summary also before the service is ready.
  static void SendGameOver();
  // "level_up" with the new level.
  static void SendLevelUp(int level);
  // Coins, crystals, items and experience gained or spent: "quantity", then "source" unless it is
  // `none`, "room_type" (as given) unless empty and "item_name" unless empty.
  static void SendCoinsEarn(std::int64_t quantity, EventSource source, std::string_view roomType,
                            std::string_view item);
  static void SendCoinsSink(std::int64_t quantity, EventSource source, std::string_view roomType,
                            std::string_view item);
  static void SendCrystalEarn(std::int64_t quantity, EventSource source, std::string_view roomType,
                              std::string_view item);
  static void SendCrystalSink(std::int64_t quantity, EventSource source, std::string_view roomType,
                              std::string_view item);
  static void SendItemEarn(std::string_view item, std::int64_t quantity, EventSource source,
                           std::string_view roomType);
  static void SendItemSink(std::string_view item, std::int64_t quantity, EventSource source,
                           std::string_view roomType);
  static void SendXPEarn(std::int64_t quantity, EventSource source, std::string_view roomType);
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
  // Sends both screen views of the remembered screen and class once the service is ready.
  void SendScreenViews() const;

  std::string screenName_;
  std::string screenClass_;
};

constexpr auto EnumNames(AppEventsManager::EventSource) {
  using S = AppEventsManager::EventSource;
  return std::array{std::pair{S::none, "none"},
                    std::pair{S::Shop, "Shop"},
                    std::pair{S::Chest, "Chest"},
                    std::pair{S::Game_Entry, "Game_Entry"},
                    std::pair{S::Game_InGame, "Game_InGame"},
                    std::pair{S::Game_Over, "Game_Over"},
                    std::pair{S::Game_Sheesha, "Game_Sheesha"},
                    std::pair{S::Game_VIP_Bonus, "Game_VIP_Bonus"},
                    std::pair{S::Daily_Rewards, "Daily_Rewards"},
                    std::pair{S::Hourly_Bonus, "Hourly_Bonus"},
                    std::pair{S::Video_Bonus, "Video_Bonus"},
                    std::pair{S::Refill, "Refill"},
                    std::pair{S::Level_Up, "Level_Up"}};
}
