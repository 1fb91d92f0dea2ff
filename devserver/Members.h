// The members the development server knows, in memory for one run: guests it created, any member
// id a client names (a login stored by an earlier run is taken on first sight) and its computer
// players. Safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace devserver {

// One kind of item a member owns: bought packs of a product add to the same entry.
struct ClosetEntry {
  int id = 0;  // the entry's own number, unique in the run
  int productId = 0;
  int quantity = 0;
  std::int64_t purchaseMs = 0;  // Unix milliseconds of the latest purchase
};

// A member's lives in one arena event: those left to play and the extra ones obtained so far.
struct ArenaLives {
  int lives = 0;
  int purchased = 0;
};

struct Member {
  int id = 0;
  std::string screenName;
  std::string deviceToken;  // a guest's device, empty otherwise
  std::string email;        // a registered account's, empty otherwise
  // A registered account's password, never kept in clear: PBKDF2-SHA-256 over a random salt.
  std::string passwordSalt;
  std::string passwordHash;
  bool guest = true;
  bool computer = false;
  std::int64_t coins = 0;
  int crystals = 0;
  std::int64_t xp = 0;
  int languageId = 1;  // 1 English, 2 Arabic
  int gamesStarted = 0;
  int gamesWon = 0;
  int gamesLost = 0;
  int gamesAbandoned = 0;
  int consecutiveWins = 0;
  int maxConsecutiveWins = 0;
  bool premium = false;
  std::int64_t signUpMs = 0;  // Unix milliseconds
  std::vector<ClosetEntry> closet;
  std::map<int, ArenaLives> arena;  // by event id
};

class Members {
 public:
  static constexpr std::int64_t kStartCoins = 25000;
  static constexpr int kStartCrystals = 50;
  // Member id of the built-in computer player that a VIP table with computer players seats.
  static constexpr int kKivra = 404;
  // The computer players that fill the other seats of every other table.
  static constexpr int kComputerPlayers[3] = {7001, 7002, 7003};
  // The computer player that takes the seat of a player who left a game.
  static constexpr int kStandIn = 7004;
  // Every member's two friends: one always online, whom the server plays and who takes any
  // invitation, and one never online.
  static constexpr int kOnlineFriend = 7005;
  static constexpr int kOfflineFriend = 7006;
  // The two friends of a member (not itself, when it is one of them).
  static std::vector<int> FriendsOf(int memberId) {
    std::vector<int> out;
    for (int id : {kOnlineFriend, kOfflineFriend})
      if (id != memberId) out.push_back(id);
    return out;
  }
  // Members one run keeps at most, so no client can grow the store without end.
  static constexpr std::size_t kMaxMembers = 20000;

  // `premium`: every member but the computer players is served as VIP.
  explicit Members(bool premium = false);

  // A new guest for a device token; none when the token already has a guest.
  std::optional<Member> CreateGuest(const std::string& deviceToken, int languageId);
  std::optional<Member> FindGuestByToken(const std::string& deviceToken) const;

  // The member of an id, created on first sight for any id above 0 (a stored login of an earlier
  // run); none for an id of 0 or below, or a new one when the store is full.
  std::optional<Member> Get(int id);
  std::optional<Member> Find(int id) const;

  // Changes a member in place (created on first sight as Get does); false when Get gives none.
  bool Update(int id, const std::function<void(Member&)>& change);

  // Why a registration was refused, as the service's error numbers tell it.
  enum class Refusal { None, Incomplete, BadScreenName, EmailTaken, ScreenNameTaken, Full };
  struct Registration {
    std::optional<Member> member;
    Refusal refusal = Refusal::None;
  };
  // A new game account; its e-mail and screen name are each unique (case-insensitively).
  Registration CreateAccount(const std::string& email, const std::string& screenName,
                             const std::string& password, int languageId);
  // The registered account of an e-mail or a screen name whose password matches.
  std::optional<Member> FindAccount(const std::string& emailOrName, bool byEmail,
                                    const std::string& password) const;
  // The member whose e-mail address this is, letter case ignored; none for an empty address.
  std::optional<Member> FindByEmail(const std::string& email) const;
  // Stores a fresh salt and the password's hash, never the password; false for an unknown id.
  bool SetPassword(int id, const std::string& password);
  // Whether the password is the member's; false without a stored password.
  bool CheckPassword(int id, const std::string& password) const;

  // Takes a fee; false, and nothing taken, when the member cannot pay it.
  bool Charge(int id, std::int64_t coins, int crystals);

  // A pack bought with crystals: the price taken and the pack's quantity added to the member's
  // entry of that product (a new entry for its first pack), both at once or neither.
  enum class Sale { Sold, TooFewCrystals, Refused };
  struct Purchase {
    Sale outcome = Sale::Refused;  // Refused: a full store or a quantity beyond any pack's
    ClosetEntry entry;             // the entry after the sale, when sold
    int crystals = 0;              // the member's crystals after the call
  };
  Purchase BuyWithCrystals(int id, int productId, int price, int quantity);
  // One item of a closet entry used: its quantity lowered by one, never below 0.
  enum class Use { Used, NothingLeft, NoSuchEntry };
  struct Consumed {
    Use outcome = Use::NoSuchEntry;
    ClosetEntry entry;  // as it stands after the call, when there is one
  };
  Consumed Consume(int id, int entryId);

  // A member's lives in an event; a member seen in it for the first time holds `freeLives`. None
  // when Get gives none.
  std::optional<ArenaLives> Lives(int id, int eventId, int freeLives);
  // One extra life, while the member has obtained fewer than `maxExtra`.
  enum class LifeGrant { Granted, NoMore, Refused };
  struct LifeResult {
    LifeGrant outcome = LifeGrant::Refused;  // Refused: a full store or a bad id
    ArenaLives lives;                        // as they stand after the call
  };
  LifeResult AddLife(int id, int eventId, int freeLives, int maxExtra);
  // An arena game's entry: the fee and one life taken together, or neither.
  enum class ArenaEntry { Paid, NoLives, TooPoor, Refused };
  ArenaEntry PayArenaEntry(int id, int eventId, int freeLives, std::int64_t coins, int crystals);

 private:
  Member* Create(int id);  // none when full; callers hold the mutex

  mutable std::mutex mutex_;
  std::map<int, Member> members_;
  int nextGuestId_ = 100001;
  int nextClosetEntry_ = 1;
  bool premium_ = false;
};

}  // namespace devserver
