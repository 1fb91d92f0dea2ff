/*
 * Issues random tokens and checks them against a map keyed by their SHA-256, with one mutex
 * guarding that map in both Issue and Check.
 */
#include "devserver/ServiceTokens.h"

#include <utility>

#include "devserver/Crypto.h"

namespace devserver {

ServiceTokens::ServiceTokens(std::function<std::int64_t()> nowMs, std::int64_t lifetimeMs)
    : nowMs_(std::move(nowMs)), lifetimeMs_(lifetimeMs) {}

ServiceTokens::Issued ServiceTokens::Issue(int memberId) {
  const std::optional<std::string> bytes = RandomBytes(32);
  // Without random bytes the result has an empty token, which the caller must test for.
  if (!bytes) return {};
  Issued issued{Hex(*bytes), nowMs_() + lifetimeMs_};
  std::lock_guard lock(mutex_);
  const std::int64_t now = nowMs_();
  // Expired tokens go first, so a live one is evicted only when the map is still full.
  for (auto it = byHash_.begin(); it != byHash_.end();)
    it = it->second.expireMs <= now ? byHash_.erase(it) : std::next(it);
  if (byHash_.size() >= kMaxTokens) {
    auto oldest = byHash_.begin();
    for (auto it = byHash_.begin(); it != byHash_.end(); ++it)
      if (it->second.expireMs < oldest->second.expireMs) oldest = it;
    byHash_.erase(oldest);
  }
  byHash_[Sha256(issued.token)] = Holder{memberId, issued.expireMs};
  return issued;
}

std::optional<ServiceTokens::Holder> ServiceTokens::Check(std::string_view token) const {
  if (token.empty()) return std::nullopt;
  const std::string hash = Sha256(token);
  std::lock_guard lock(mutex_);
  const auto it = byHash_.find(hash);
  // A token is already expired at the very millisecond of expireMs, as in the clearing in Issue.
  if (it == byHash_.end() || it->second.expireMs <= nowMs_()) return std::nullopt;
  return it->second;
}

}  // namespace devserver
