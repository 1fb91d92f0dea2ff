// The session with the second back end (auth, chat, friends-status and ranking services): the
// auth-service login by member id and the services password, the token that opens those
// services (kept across launches in "ServiceToken" and "ServiceTokenExpiry"), and the services
// websocket, whose messages go by their "service" to the chat client, the friends client or the
// ping answer here.
//
// It sits on a launch-scene object before "GameManager", so it hears the stored member id that
// the game manager's creation step announces; the chat and friends clients sit beside it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/SingletonBase.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class SocketProxy;
namespace platform {
struct WebSocketMessage;
}

class ServicesManager : public SingletonBase<ServicesManager> {
 public:
  // The game's segment in the websocket path.
  static constexpr std::string_view AppName = "kolvisa";
  static constexpr std::string_view _authApiVersion = "1.0";
  static constexpr int kSocketPingSeconds = 15;

  // Settings shared with the back end: the auth service's origin ("ServicesAuthUrl"), the
  // websocket's origin ("WebSocketUrl"), the digest key and the one password of every member.
  static std::string AuthApiUrl();
  static std::string SocketApiUrl();
  static std::string LoginSignKey();
  static std::string ServicesPassword();

  // The token of the chat, friends and ranking services; empty when there is none.
  static inline std::string LoginToken;
  FRESH_PER_TEST(LoginToken);
  static inline platform::Clock::TimePoint loginTokenExpireDateTime{};
  FRESH_PER_TEST(loginTokenExpireDateTime);

  // A token that has not expired by the current UTC time.
  static bool IsLoggedIn();

  // Every login goes through here: nothing without a member id or while a login runs; a new
  // login when not logged in; otherwise the websocket opened when it is not connected.
  void TryLogin(std::string userId, std::string userPassword);
  // Closes the websocket without reconnecting and removes its proxy; `clearToken` also forgets
  // the token in memory (its expiry becomes now).
  void ShutdownSocket(bool clearToken);
  // Stores the token held in memory as "ServiceToken", then forgets it in memory.
  void ClearToken();
  // Whether a login routine is running.
  bool LoginRunning() const { return !loginRoutine.done(); }

  // A flat JSON object of text members: {"a": "1","b": "2"}. Names are written as given, values
  // escaped. Empty arrays or arrays of different lengths throw std::invalid_argument.
  static std::string SerializeData(const std::vector<std::string>& names,
                                   const std::vector<std::string>& values);
  // The login's "X-Request-Digest": Base64 of HMAC-SHA1, keyed by the sign key, of the lower-cased
  // method + path (with its query) + the Unix seconds in decimal.
  static std::string CreateHMACSHA1String(std::string_view method, std::string_view path,
                                          std::int64_t unixSeconds, std::string_view key);
  // The answer to the server's ping: { "guid": "…","service": "socket","timestamp": N,"data": "pong"}.
  static std::string PongMessage(std::string_view guid, std::int64_t timestamp);

  // The current websocket proxy; null when there is none.
  SocketProxy* Socket() const;

  bool firstBoot = true;

 protected:
  void Awake() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  struct LoginReply {
    std::string token;
    std::int64_t expire = 0;
  };
  static LoginReply ReadLoginReply(const std::string& body);

  platform::Routine Login(std::string userId, std::string userPassword);
  void InitSocket();
  void DetachSocketHandlers();
  void OnSocketMessage(const platform::WebSocketMessage& message);
  void ProcessSocketServiceMessage(const nlohmann::json& message);
  void OnMemberIdLoaded();

  platform::Ref<SocketProxy> socket;
  platform::RoutineHandle loginRoutine;
  platform::EventToken messageToken_ = 0;
  platform::EventToken errorToken_ = 0;
  platform::EventToken openToken_ = 0;
  // The one subscription to the member id, whichever instance made it.
  static inline platform::EventToken memberIdToken_ = 0;
  FRESH_PER_TEST(memberIdToken_);
  static inline bool memberIdSubscribed_ = false;
  FRESH_PER_TEST(memberIdSubscribed_);
};
