// The services' tokens: handed out by the auth login, asked by the websocket and the friends,
// chat and ranking services. Only a hash of each token is kept, so neither a lookup's timing nor
// a look at the memory gives a token away. Safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace devserver {

class ServiceTokens {
 public:
  // `nowMs`: Unix milliseconds of the clock that expiries are judged by.
  ServiceTokens(std::function<std::int64_t()> nowMs, std::int64_t lifetimeMs);

  struct Issued {
    std::string token;  // 64 hexadecimal characters: 256 random bits
    std::int64_t expireMs = 0;
  };
  // A new token for the member; the member's earlier tokens stay valid until they expire.
  Issued Issue(int memberId);

  struct Holder {
    int memberId = 0;
    std::int64_t expireMs = 0;
  };
  // The member a token was issued to, while it has not expired.
  std::optional<Holder> Check(std::string_view token) const;

  std::int64_t NowMs() const { return nowMs_(); }

  // Tokens one run keeps at most; the oldest go first.
  static constexpr std::size_t kMaxTokens = 20000;

 private:
  const std::function<std::int64_t()> nowMs_;
  const std::int64_t lifetimeMs_;
  mutable std::mutex mutex_;
  std::map<std::string, Holder> byHash_;  // SHA-256 of the token, as bytes
};

}  // namespace devserver
