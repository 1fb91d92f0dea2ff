#include "devserver/Members.h"

#include <utility>

#include "devserver/Text.h"

namespace devserver {

Members::Members() {
  const std::pair<int, const char*> computers[] = {{kComputerPlayers[0], "Rami"},
                                                   {kComputerPlayers[1], "Lina"},
                                                   {kComputerPlayers[2], "Omar"},
                                                   {kKivra, "Kivra"}};
  for (const auto& [id, name] : computers) {
    Member& m = *Create(id);
    m.screenName = name;
    m.guest = false;
    m.computer = true;
    m.xp = 2500;
    m.gamesStarted = 120;
    m.gamesWon = 64;
    m.gamesLost = 56;
  }
}

Member* Members::Create(int id) {
  if (members_.size() >= kMaxMembers) return nullptr;
  Member& m = members_[id];
  m.id = id;
  m.screenName = "guest" + std::to_string(id);
  m.coins = kStartCoins;
  m.crystals = kStartCrystals;
  m.signUpMs = NowMs();
  return &m;
}

std::optional<Member> Members::CreateGuest(const std::string& deviceToken, int languageId) {
  std::lock_guard lock(mutex_);
  for (const auto& [id, m] : members_)
    if (!deviceToken.empty() && m.deviceToken == deviceToken) return std::nullopt;
  while (members_.count(nextGuestId_) > 0) ++nextGuestId_;
  Member* m = Create(nextGuestId_);
  if (!m) return std::nullopt;
  ++nextGuestId_;
  m->deviceToken = deviceToken;
  m->languageId = languageId == 2 ? 2 : 1;
  return *m;
}

std::optional<Member> Members::FindGuestByToken(const std::string& deviceToken) const {
  if (deviceToken.empty()) return std::nullopt;
  std::lock_guard lock(mutex_);
  for (const auto& [id, m] : members_)
    if (m.deviceToken == deviceToken) return m;
  return std::nullopt;
}

std::optional<Member> Members::Get(int id) {
  if (id <= 0) return std::nullopt;
  std::lock_guard lock(mutex_);
  auto it = members_.find(id);
  if (it != members_.end()) return it->second;
  if (Member* m = Create(id)) return *m;
  return std::nullopt;
}

std::optional<Member> Members::Find(int id) const {
  std::lock_guard lock(mutex_);
  auto it = members_.find(id);
  if (it == members_.end()) return std::nullopt;
  return it->second;
}

bool Members::Update(int id, const std::function<void(Member&)>& change) {
  if (id <= 0) return false;
  std::lock_guard lock(mutex_);
  auto it = members_.find(id);
  Member* m = it != members_.end() ? &it->second : Create(id);
  if (!m) return false;
  change(*m);
  return true;
}

bool Members::Charge(int id, std::int64_t coins, int crystals) {
  if (id <= 0 || coins < 0 || crystals < 0) return false;
  std::lock_guard lock(mutex_);
  auto it = members_.find(id);
  Member* m = it != members_.end() ? &it->second : Create(id);
  if (!m || m->coins < coins || m->crystals < crystals) return false;
  m->coins -= coins;
  m->crystals -= crystals;
  return true;
}

}  // namespace devserver
