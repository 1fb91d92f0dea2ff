/*
 * Keeps every member in one map behind one mutex and hands out copies, so a caller's record is a
 * snapshot and changes go back through the methods here. Most methods that change a member create
 * an unknown id on the spot, while the lookups and password methods do not. Paying methods check
 * everything before they take anything. Password hashing is slow and runs before or between locks,
 * never under one. The mutex is not recursive, so no method may call another locking one while
 * holding it.
 */
#include "devserver/Members.h"

#include <openssl/evp.h>

#include <array>
#include <cctype>
#include <utility>

#include "devserver/Crypto.h"
#include "devserver/Text.h"

namespace devserver {
namespace {

constexpr int kHashRounds = 20000;

// An empty result means the derivation failed; callers must test for it before storing.
std::string HashPassword(const std::string& password, const std::string& salt) {
  std::array<unsigned char, 32> digest{};
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                        kHashRounds, EVP_sha256(), static_cast<int>(digest.size()), digest.data()) != 1)
    return {};
  return Hex(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

// Gives an empty salt when no random bytes are to be had, and callers then refuse to store a
// password.
std::string NewSalt() {
  const std::optional<std::string> bytes = RandomBytes(16);
  return bytes ? Hex(*bytes) : std::string();
}

// A failed hash and a member without a password both show up as an empty string, so an empty `a`
// must never count as a match.
bool SameHash(const std::string& a, const std::string& b) {
  return !a.empty() && SameSecret(a, b);
}

// Accepts 1 to 32 characters: "a_1" passes, "a b" does not. The cast matters because isalnum is
// undefined for negative char values.
bool ValidScreenName(const std::string& name) {
  if (name.empty() || name.size() > 32) return false;
  for (const char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

}  // namespace

// Create writes the defaults of an ordinary guest first, so the fields that differ are overwritten
// afterwards. The unchecked dereference holds because these few ids are far below kMaxMembers, and
// no lock is needed while the object is still being built.
Members::Members(bool premium) : premium_(premium) {
  const std::pair<int, const char*> computers[] = {{kComputerPlayers[0], "Rami"},
                                                   {kComputerPlayers[1], "Lina"},
                                                   {kComputerPlayers[2], "Omar"},
                                                   {kStandIn, "Sami"},
                                                   {kKivra, "Kivra"},
                                                   {kOnlineFriend, "Layla"},
                                                   {kOfflineFriend, "Karim"}};
  for (const auto& [id, name] : computers) {
    Member& m = *Create(id);
    m.screenName = name;
    m.guest = false;
    m.computer = true;
    m.premium = false;
    m.xp = 2500;
    m.gamesStarted = 120;
    m.gamesWon = 64;
    m.gamesLost = 56;
  }
}

// Expects an id that is not in the map yet: for a present one it would reset name and balances, so
// callers look it up first. The pointer stays valid after later insertions, as map nodes do not
// move, but may be used only under the mutex.
Member* Members::Create(int id) {
  if (members_.size() >= kMaxMembers) return nullptr;
  Member& m = members_[id];
  m.id = id;
  m.screenName = "guest" + std::to_string(id);
  m.coins = kStartCoins;
  m.crystals = kStartCrystals;
  m.premium = premium_;
  m.signUpMs = NowMs();
  return &m;
}

// Token check and insertion share one lock, so two simultaneous requests with one token cannot
// both create a guest. An empty token skips the check.
std::optional<Member> Members::CreateGuest(const std::string& deviceToken, int languageId) {
  std::lock_guard lock(mutex_);
  for (const auto& [id, m] : members_)
    if (!deviceToken.empty() && m.deviceToken == deviceToken) return std::nullopt;
  while (members_.count(nextGuestId_) > 0) ++nextGuestId_;
  // The counter has just skipped ids already taken through Get or Update: with 100001 present, the
  // new guest becomes 100002.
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

Members::Registration Members::CreateAccount(const std::string& email, const std::string& screenName,
                                             const std::string& password, int languageId) {
  if (email.empty() || screenName.empty() || password.empty() || email.find('@') == std::string::npos)
    return {std::nullopt, Refusal::Incomplete};
  if (!ValidScreenName(screenName)) return {std::nullopt, Refusal::BadScreenName};
  // Hashed before the lock is taken, so other threads are not held up by the slow rounds, even if
  // the name then turns out to be taken.
  const std::string salt = NewSalt();
  const std::string hash = HashPassword(password, salt);
  // A failed salt or hash is reported with the same refusal as a full store.
  if (salt.empty() || hash.empty()) return {std::nullopt, Refusal::Full};
  std::lock_guard lock(mutex_);
  // The scan covers guests and computer players too, so "rami" is refused because of "Rami".
  for (const auto& [id, m] : members_) {
    if (!m.email.empty() && EqualsIgnoringCase(m.email, email)) return {std::nullopt, Refusal::EmailTaken};
    if (EqualsIgnoringCase(m.screenName, screenName)) return {std::nullopt, Refusal::ScreenNameTaken};
  }
  while (members_.count(nextGuestId_) > 0) ++nextGuestId_;
  Member* m = Create(nextGuestId_);
  if (!m) return {std::nullopt, Refusal::Full};
  ++nextGuestId_;
  m->guest = false;
  m->email = email;
  m->screenName = screenName;
  m->passwordSalt = salt;
  m->passwordHash = hash;
  m->languageId = languageId == 2 ? 2 : 1;
  return {*m, Refusal::None};
}

// Finds a copy first, then has the password checked by id. Guests and computer players can be
// found by name but fail there, unless SetPassword gave them a password.
std::optional<Member> Members::FindAccount(const std::string& emailOrName, bool byEmail,
                                           const std::string& password) const {
  if (emailOrName.empty() || password.empty()) return std::nullopt;
  std::optional<Member> found;
  if (byEmail) {
    found = FindByEmail(emailOrName);
  } else {
    // Only this branch locks, since FindByEmail takes the same mutex itself.
    std::lock_guard lock(mutex_);
    for (const auto& [id, m] : members_)
      if (EqualsIgnoringCase(m.screenName, emailOrName)) {
        found = m;
        break;
      }
  }
  // The slow hash runs outside the lock.
  if (!found || !CheckPassword(found->id, password)) return std::nullopt;
  return found;
}

std::optional<Member> Members::Get(int id) {
  if (id <= 0) return std::nullopt;
  std::lock_guard lock(mutex_);
  auto it = members_.find(id);
  if (it != members_.end()) return it->second;
  if (Member* m = Create(id)) return *m;
  return std::nullopt;
}

// Unlike Get, this never adds a member.
std::optional<Member> Members::Find(int id) const {
  std::lock_guard lock(mutex_);
  auto it = members_.find(id);
  if (it == members_.end()) return std::nullopt;
  return it->second;
}

// `change` runs with the mutex held, so it must be brief and must not call any locking method of
// this object, which would deadlock.
bool Members::Update(int id, const std::function<void(Member&)>& change) {
  if (id <= 0) return false;
  std::lock_guard lock(mutex_);
  auto it = members_.find(id);
  Member* m = it != members_.end() ? &it->second : Create(id);
  if (!m) return false;
  change(*m);
  return true;
}

std::optional<Member> Members::FindByEmail(const std::string& email) const {
  // Guests store an empty address, so an empty argument would otherwise match the first of them.
  if (email.empty()) return std::nullopt;
  std::lock_guard lock(mutex_);
  for (const auto& [id, m] : members_)
    if (EqualsIgnoringCase(m.email, email)) return m;
  return std::nullopt;
}

bool Members::SetPassword(int id, const std::string& password) {
  const std::string salt = NewSalt();
  const std::string hash = HashPassword(password, salt);
  if (salt.empty() || hash.empty()) return false;
  std::lock_guard lock(mutex_);
  auto it = members_.find(id);
  if (it == members_.end()) return false;
  // Salt and hash change under one lock, so CheckPassword cannot read a new salt with an old hash.
  it->second.passwordSalt = salt;
  it->second.passwordHash = hash;
  return true;
}

bool Members::CheckPassword(int id, const std::string& password) const {
  std::string salt;
  std::string hash;
  {
    std::lock_guard lock(mutex_);
    auto it = members_.find(id);
    if (it == members_.end()) return false;
    salt = it->second.passwordSalt;
    hash = it->second.passwordHash;
  }
  return SameHash(HashPassword(password, salt), hash);
}

bool Members::Charge(int id, std::int64_t coins, int crystals) {
  // A negative fee would add to the balance when subtracted.
  if (id <= 0 || coins < 0 || crystals < 0) return false;
  std::lock_guard lock(mutex_);
  auto it = members_.find(id);
  Member* m = it != members_.end() ? &it->second : Create(id);
  // Both balances are tested before either changes: 500 coins and 60 crystals asked of a new
  // member with 50 crystals leaves all 25000 coins in place.
  if (!m || m->coins < coins || m->crystals < crystals) return false;
  m->coins -= coins;
  m->crystals -= crystals;
  return true;
}

Members::Purchase Members::BuyWithCrystals(int id, int productId, int price, int quantity) {
  // A quantity no pack reaches keeps the sum inside an int however often a member buys.
  constexpr int kMaxQuantity = 1'000'000;
  if (id <= 0 || productId <= 0 || price < 0 || quantity <= 0 || quantity > kMaxQuantity) return {};
  std::lock_guard lock(mutex_);
  auto it = members_.find(id);
  Member* m = it != members_.end() ? &it->second : Create(id);
  if (!m) return {};
  // `price` is for the whole pack and is not multiplied by `quantity`.
  if (m->crystals < price) return {Sale::TooFewCrystals, {}, m->crystals};
  ClosetEntry* entry = nullptr;
  for (ClosetEntry& owned : m->closet)
    if (owned.productId == productId) entry = &owned;
  // Compares against the room left: an entry of 999,999 accepts 1 more but refuses 2, as 999,999
  // exceeds 999,998.
  if (entry && entry->quantity > kMaxQuantity - quantity) return {Sale::Refused, {}, m->crystals};
  if (!entry) {
    entry = &m->closet.emplace_back();
    entry->id = nextClosetEntry_++;
    entry->productId = productId;
  }
  m->crystals -= price;
  entry->quantity += quantity;
  entry->purchaseMs = NowMs();
  return {Sale::Sold, *entry, m->crystals};
}

// An entry used up stays in the closet at 0, so a later purchase of the product refills it under
// the same entry id.
Members::Consumed Members::Consume(int id, int entryId) {
  std::lock_guard lock(mutex_);
  auto it = members_.find(id);
  if (it == members_.end()) return {};
  for (ClosetEntry& entry : it->second.closet) {
    if (entry.id != entryId) continue;
    if (entry.quantity <= 0) return {Use::NothingLeft, entry};
    --entry.quantity;
    return {Use::Used, entry};
  }
  return {};
}

std::optional<ArenaLives> Members::Lives(int id, int eventId, int freeLives) {
  if (id <= 0) return std::nullopt;
  std::lock_guard lock(mutex_);
  auto it = members_.find(id);
  Member* m = it != members_.end() ? &it->second : Create(id);
  if (!m) return std::nullopt;
  // try_emplace leaves an existing record alone, so `freeLives` counts only at first sight: a
  // member down from 3 to 2 lives still gets 2.
  return m->arena.try_emplace(eventId, ArenaLives{freeLives, 0}).first->second;
}

Members::LifeResult Members::AddLife(int id, int eventId, int freeLives, int maxExtra) {
  if (id <= 0) return {};
  std::lock_guard lock(mutex_);
  auto it = members_.find(id);
  Member* m = it != members_.end() ? &it->second : Create(id);
  if (!m) return {};
  ArenaLives& lives = m->arena.try_emplace(eventId, ArenaLives{freeLives, 0}).first->second;
  // `purchased` never goes down, so playing lives away does not reopen the limit. With 3 free
  // lives and `maxExtra` 2, two grants make 5 and the third call gives NoMore. No fee is taken
  // here.
  if (lives.purchased >= maxExtra) return {LifeGrant::NoMore, lives};
  ++lives.purchased;
  ++lives.lives;
  return {LifeGrant::Granted, lives};
}

Members::ArenaEntry Members::PayArenaEntry(int id, int eventId, int freeLives, std::int64_t coins,
                                           int crystals) {
  if (id <= 0 || coins < 0 || crystals < 0) return ArenaEntry::Refused;
  std::lock_guard lock(mutex_);
  auto it = members_.find(id);
  Member* m = it != members_.end() ? &it->second : Create(id);
  if (!m) return ArenaEntry::Refused;
  ArenaLives& lives = m->arena.try_emplace(eventId, ArenaLives{freeLives, 0}).first->second;
  // Lives are tested before money, so a member lacking both is told NoLives. A refusal from here
  // on still leaves the event's record created.
  if (lives.lives <= 0) return ArenaEntry::NoLives;
  if (m->coins < coins || m->crystals < crystals) return ArenaEntry::TooPoor;
  m->coins -= coins;
  m->crystals -= crystals;
  --lives.lives;
  return ArenaEntry::Paid;
}

}  // namespace devserver
