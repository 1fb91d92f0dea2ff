/*
 * Keeps the seats, ready flags and game length of one room and turns members' frames into frames
 * for everybody seated. OnFrame is the way in: it finds the sender's seat, then either handles the
 * command here or, while a game runs, passes it to the table through the RoomHost. Seat 0 is the
 * host from Open until it leaves, which ends the room. OnStart and GameEnded switch between
 * waiting and playing, and the seats carry over from one game to the next.
 */
#include "devserver/FriendlyRoom.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "devserver/Log.h"
#include "devserver/Members.h"
#include "devserver/Rooms.h"
#include "devserver/Text.h"

namespace devserver {
namespace {

// The game lengths the room's picker offers; "1" plays to 2.
constexpr int kLengths[] = {61, 41, 31, 21, 1};
// No microphone offer costs more; a larger charge is no client's.
constexpr int kMaxMicrophoneCrystals = 100;
// The flag of a member's frame 28 when it leaves its seat.
constexpr const char* kLeft = "0";

}  // namespace

// The room, member store, log and RoomHost are kept as references, so all four must outlive this
// object.
FriendlyRoom::FriendlyRoom(int gameId, const Room& room, int winScore, Members& members, Log& log,
                           RoomHost& host)
    : gameId_(gameId), room_(room), winScore_(winScore), members_(members), log_(log), host_(host) {}

// Handlers refuse with `return Note(...)`: for most ignored frames the log line is the only trace,
// and the sender hears nothing.
void FriendlyRoom::Note(const std::string& text) const {
  log_.Line("room " + std::to_string(gameId_), text);
}

// Puts the game id in front, so {"100", "0"} in game 7 becomes "7,100,0". Nothing is escaped here:
// chat text goes through FrameField and member data through Base64 beforehand.
std::string FriendlyRoom::Frame(std::initializer_list<std::string> fields) const {
  std::string out = std::to_string(gameId_);
  for (const std::string& field : fields) {
    out += ',';
    out += field;
  }
  return out;
}

void FriendlyRoom::ToAll(const std::string& frame) {
  for (int id : seats_)
    if (id > 0 && !IsComputer(id)) host_.SendTo(id, frame);
}

void FriendlyRoom::ToOthers(int memberId, const std::string& frame) {
  for (int id : seats_)
    if (id > 0 && id != memberId && !IsComputer(id)) host_.SendTo(id, frame);
}

// Free seats hold 0, so without the first check a lookup of 0 would find a free seat. kKivra may
// sit on several seats; the lowest one is returned.
int FriendlyRoom::SeatOf(int memberId) const {
  if (memberId <= 0) return -1;
  const auto it = std::find(seats_.begin(), seats_.end(), memberId);
  return it == seats_.end() ? -1 : static_cast<int>(it - seats_.begin());
}

// kOnlineFriend counts as a computer without a lookup. An id the store does not know counts as a
// person.
bool FriendlyRoom::IsComputer(int memberId) const {
  if (memberId == Members::kOnlineFriend) return true;
  const std::optional<Member> member = members_.Find(memberId);
  return member && member->computer;
}

// Base64 keeps the commas of the JSON from splitting the frame. The result is empty when the store
// gives no member, which Join treats as a refusal.
std::string FriendlyRoom::MemberData(int memberId) const {
  const std::optional<Member> member = members_.Get(memberId);
  if (!member) return {};
  const nlohmann::json data = {{"QuorinLevel", ProgressFor(member->xp).level},
                               {"MemberImage", ""},
                               {"IsPremium", member->premium},
                               {"DisplayName", member->screenName}};
  return Frame({"30", "0", std::to_string(member->id), Base64(data.dump())});
}

std::string FriendlyRoom::Header() const {
  return Frame({"-10", "853", "0", "0", "1"});
}

std::string FriendlyRoom::PlayerState() const {
  return Frame({"6", std::to_string(seats_[0]), std::to_string(seats_[1]), std::to_string(seats_[2]),
                std::to_string(seats_[3])});
}

std::string FriendlyRoom::ReadyStates() const {
  std::array<std::string, 4> flags;
  // A free seat reports "0" whatever its flag holds.
  for (int seat = 0; seat < 4; ++seat) flags[seat] = seats_[seat] > 0 && ready_[seat] ? "1" : "0";
  return Frame({"16", flags[0], flags[1], flags[2], flags[3]});
}

// Seat 0 is refused along with missing and non-numeric fields, so no seat command can move or
// replace the host.
int FriendlyRoom::SeatField(const std::vector<std::string>& f, std::size_t index) const {
  const std::optional<int> seat = f.size() > index ? ParseInt(f[index]) : std::nullopt;
  return seat && *seat >= 1 && *seat <= 3 ? *seat : -1;
}

bool FriendlyRoom::CanSeat(int memberId) const {
  if (Seated(memberId)) return true;
  // The search starts at seat 1 because seat 0 belongs to the host. A member already seated passes
  // above even during a game, since Join then only sends the room again.
  return !playing_ && std::find(seats_.begin() + 1, seats_.end(), 0) != seats_.end();
}

// With the game state: until a table hears it, it waits for its game and gives up after a while.
void FriendlyRoom::SendHeader(int memberId) const {
  host_.SendTo(memberId, Header());
  host_.SendTo(memberId, Frame({"100", "0"}));
}

// The seats come before the host's own arrival, so its client knows itself the host when it hears
// it (and offers voice and announces the length); the seats again once its data is there.
void FriendlyRoom::Open(int hostId) {
  seats_[0] = hostId;
  Note("member " + std::to_string(hostId) + " opens the room, playing to " + std::to_string(winScore_));
  SendHeader(hostId);
  host_.SendTo(hostId, PlayerState());
  if (const std::string data = MemberData(hostId); !data.empty()) host_.SendTo(hostId, data);
  host_.SendTo(hostId, PlayerState());
  host_.SendTo(hostId, ReadyStates());
}

bool FriendlyRoom::Join(int memberId) {
  const std::string who = "member " + std::to_string(memberId);
  if (const int seat = SeatOf(memberId); seat >= 0) {
    // Back after a game or a second join: the room again, nothing moved; the seats first, as at
    // the opening, so a host knows itself the host when it hears its own data.
    Note(who + " joins again on seat " + std::to_string(seat));
    if (!IsComputer(memberId)) {
      SendHeader(memberId);
      host_.SendTo(memberId, PlayerState());
      for (int id : seats_)
        if (id > 0) host_.SendTo(memberId, MemberData(id));
      host_.SendTo(memberId, PlayerState());
      host_.SendTo(memberId, ReadyStates());
    }
    return true;
  }
  int free = -1;
  // The lowest free seat wins: with seats {5, 0, 0, 8} the newcomer gets seat 1.
  for (int seat = 1; seat < 4 && free < 0; ++seat)
    if (seats_[seat] == 0) free = seat;
  if (playing_ || free < 0) {
    Note("refused " + who + ": " + (playing_ ? "the game has begun" : "every seat is taken"));
    // Written out by hand because Frame would put the game id in front, and this refusal begins
    // with -10.
    if (!IsComputer(memberId)) host_.SendTo(memberId, "-10,25,211," + std::to_string(memberId));
    return false;
  }
  // Fetched before a seat is touched, so a refusal leaves the room as it was.
  const std::string data = MemberData(memberId);
  if (data.empty()) {
    Note("refused " + who + ": the member store is full");
    return false;
  }
  seats_[free] = memberId;
  // A computer player is ready at once, as it has no client to send the ready command; a person
  // starts unready.
  ready_[free] = IsComputer(memberId);
  Note(who + " sits down on seat " + std::to_string(free));
  if (!IsComputer(memberId)) {
    SendHeader(memberId);
    // The members already seated first: the newest member data is the newcomer's own.
    for (int id : seats_)
      if (id > 0 && id != memberId) host_.SendTo(memberId, MemberData(id));
    host_.SendTo(memberId, data);
  }
  // The others get the newcomer's data before the seat list that names its id.
  ToOthers(memberId, data);
  ToAll(PlayerState());
  ToAll(ReadyStates());
  return true;
}

void FriendlyRoom::OnFrame(int memberId, const std::vector<std::string>& f) {
  const int seat = SeatOf(memberId);
  if (seat < 0)
    return Note("refused a frame of member " + std::to_string(memberId) + ", who is not in the room");
  const std::optional<int> command = ParseInt(f[1]);
  // A command that is not a number becomes 0, which matches no command handled here.
  const int c = command.value_or(0);
  // The microphone is paid when the game starts, so its charge may come while it runs.
  if (c == 109) return OnMicrophone(memberId, f);
  // Taken before the playing check because a leave concerns both sides: OnLeave passes it to the
  // game and then frees the seat.
  if (c == 71) return OnLeave(memberId, f);
  // From here on a running game gets the frame, so seats, length and ready flags cannot be changed
  // by a command while it is played.
  if (playing_) return host_.ToGame(gameId_, memberId, f);
  const bool hostOnly = c == 152 || c == 61 || c == 63 || c == 66 || c == 40 || c == 7063 || c == 1003;
  if (hostOnly && seat != 0)
    return Note("refused command " + f[1] + " of member " + std::to_string(memberId) + ": only the host may");
  switch (c) {
    case 68:
      return OnReady(memberId, f);
    case 152:
      return OnLength(memberId, f);
    case 1003:
      return OnRelay(memberId, f);
    case 69:
      return OnChat(memberId, f);
    case 7063:
      return OnVoice(memberId, f);
    case 61:
      return OnExchange(f);
    case 63:
      return OnComputer(f);
    case 66:
      return OnRemoveComputer(f);
    case 40:
      return OnStart();
    case 78:
      return Note("member " + std::to_string(memberId) + " paused or came back; the room waits anyway");
    default:
      return Note("unanswered room command " + f[1].substr(0, 16));
  }
}

// A member can only mark its own seat, and only as ready; there is no command to take it back. The
// flags are for display: OnStart looks at the seats alone.
void FriendlyRoom::OnReady(int memberId, const std::vector<std::string>& f) {
  const std::optional<int> seat = f.size() >= 3 ? ParseInt(f[2]) : std::nullopt;
  if (!seat || *seat != SeatOf(memberId))
    return Note("ignored a seat command of member " + std::to_string(memberId) + " for a seat not its own");
  ready_[*seat] = true;
  ToAll(ReadyStates());
}

void FriendlyRoom::OnLength(int memberId, const std::vector<std::string>& f) {
  const std::optional<int> length = f.size() == 3 ? ParseInt(f[2]) : std::nullopt;
  if (!length || std::find(std::begin(kLengths), std::end(kLengths), *length) == std::end(kLengths))
    return Note("ignored a game length that is not one of 61, 41, 31, 21 and 1");
  // The picker's "1" is stored as the score really played to, while the others are sent the
  // picker's own value. A pick of "1" stores 2 and relays "1"; a pick of "41" stores and relays
  // 41.
  winScore_ = *length == 1 ? 2 : *length;
  Note("the host picks a game to " + std::to_string(winScore_));
  ToOthers(memberId, Frame({"152", std::to_string(*length)}));
}

void FriendlyRoom::AnnounceLength() {
  // The reverse of OnLength: a win score of 2 goes out as the picker's "1".
  ToOthers(hostId(), Frame({"152", winScore_ == 2 ? "1" : std::to_string(winScore_)}));
}

void FriendlyRoom::OnRelay(int memberId, const std::vector<std::string>& f) {
  // [G, 1003, 7064, 1]: the seat swap announced; nothing else is relayed.
  if (f.size() < 3 || f[2] != "7064") return Note("ignored a relay of anything but the seat swap");
  // The 1003 wrapper is dropped, so the others receive just the game id and 7064.
  ToOthers(memberId, Frame({"7064"}));
}

void FriendlyRoom::OnChat(int memberId, const std::vector<std::string>& f) {
  // [G, 69, screen name, text]; the table's form adds the seat, which a room has no use for.
  if (f.size() != 4 && f.size() != 5)
    return Note("ignored a chat frame of " + std::to_string(f.size()) + " fields");
  // The name in f[2] is not used; Chat takes the sender's name from the member store, so a client
  // cannot speak under another one.
  Chat(memberId, f[3]);
}

void FriendlyRoom::Chat(int memberId, const std::string& text) {
  // Cleaned before the empty check, so a text of which FrameField leaves nothing is dropped too.
  const std::string message = FrameField(text);
  if (message.empty()) return Note("ignored a chat line without text");
  const std::optional<Member> sender = members_.Find(memberId);
  const std::string name = sender ? FrameField(sender->screenName) : std::string();
  if (name.empty()) return Note("ignored a chat line of a member without a screen name");
  Note("chat of member " + std::to_string(memberId) + " relayed to the room");
  // The sender is included and receives its own line back.
  ToAll(Frame({"69", name, message}));
}

void FriendlyRoom::OnVoice(int /*memberId*/, const std::vector<std::string>& f) {
  if (f.size() != 3 || f[2] != "1") return Note("ignored a voice frame that does not switch voice on");
  // Stays on for the life of the room, and OnMicrophone takes no charge before it is set.
  voice_ = true;
  Note("the host switches voice chat on");
  ToAll(Frame({"7063", "1"}));
}

// Either seat may be free, in which case the exchange is a plain move. With seats {5, 6, 0, 8},
// fields "1" and "2" give {5, 0, 6, 8}, and only member 6 is announced again.
void FriendlyRoom::OnExchange(const std::vector<std::string>& f) {
  const int a = SeatField(f, 2);
  const int b = SeatField(f, 3);
  if (f.size() != 4 || a < 0 || b < 0 || a == b)
    return Note("ignored a seat exchange that does not name two seats of 1 to 3");
  std::swap(seats_[a], seats_[b]);
  // The ready flag belongs to the member, not the seat, so it moves along.
  std::swap(ready_[a], ready_[b]);
  Note("seats " + f[2] + " and " + f[3] + " exchange their members");
  for (int id : {seats_[a], seats_[b]}) {
    if (id <= 0) continue;
    // Each moved member is reported as gone and then introduced again, before the new seat list
    // places it.
    ToAll(Frame({"28", std::to_string(id), kLeft}));
    ToAll(MemberData(id));
  }
  ToAll(PlayerState());
  ToAll(ReadyStates());
}

void FriendlyRoom::OnComputer(const std::vector<std::string>& f) {
  const int seat = SeatField(f, 2);
  if (f.size() != 3 || seat < 0) return Note("ignored a computer player for no seat of 1 to 3");
  // Only the seat is checked, not whether the computer player already sits elsewhere, so one id
  // can fill several seats.
  if (seats_[seat] != 0) return Note("ignored a computer player for seat " + f[2] + ", which is taken");
  seats_[seat] = Members::kKivra;
  ready_[seat] = true;
  Note("the computer player takes seat " + f[2]);
  ToAll(MemberData(Members::kKivra));
  ToAll(PlayerState());
  ToAll(ReadyStates());
}

void FriendlyRoom::OnRemoveComputer(const std::vector<std::string>& f) {
  const int seat = SeatField(f, 2);
  if (f.size() != 3 || seat < 0) return Note("ignored a removal for no seat of 1 to 3");
  // Only kKivra can be removed this way; any other computer member, seated through Join, is
  // refused.
  if (seats_[seat] != Members::kKivra)
    return Note("ignored a removal for seat " + f[2] + ", which holds no computer player");
  seats_[seat] = 0;
  ready_[seat] = false;
  Note("the computer player leaves seat " + f[2]);
  ToAll(Frame({"28", std::to_string(Members::kKivra), kLeft}));
  ToAll(PlayerState());
}

void FriendlyRoom::OnLeave(int memberId, const std::vector<std::string>& f) {
  if (f.size() < 4 || f[2] != std::to_string(gameId_) || ParseInt(f[3]) != memberId)
    return Note("ignored a leave frame that does not name this room and member");
  // The game hears of the leave while the member still has its seat; Leave clears that seat next.
  if (playing_) host_.ToGame(gameId_, memberId, f);
  Leave(memberId, "it left");
}

// Does nothing for a member without a seat, so a closed connection after a leave frame is
// harmless.
void FriendlyRoom::Leave(int memberId, const std::string& why) {
  const int seat = SeatOf(memberId);
  if (seat < 0) return;
  Note("member " + std::to_string(memberId) + " leaves seat " + std::to_string(seat) + ": " + why);
  // Freed before the frames go out, so the leaver is no longer among those ToAll reaches.
  seats_[seat] = 0;
  ready_[seat] = false;
  host_.MemberLeft(memberId, gameId_);
  ToAll(Frame({"28", std::to_string(memberId), kLeft}));
  ToAll(PlayerState());
  if (seat != 0) return;
  // Without its host the room is over: the others were told with the host's leave.
  Note("the host left: the room closes");
  // The remaining members are released one by one and every seat is emptied before the host is
  // told that the room ended.
  for (int& id : seats_) {
    if (id > 0) host_.MemberLeft(id, gameId_);
    id = 0;
  }
  host_.RoomEnded(gameId_);
}

void FriendlyRoom::OnStart() {
  // All four seats must be taken, by people or computers.
  if (std::count(seats_.begin(), seats_.end(), 0) > 0) return Note("ignored the start: a seat is still free");
  if (playing_) return Note("ignored a second start");
  // Set before the call, so anything StartGame brings back into this room already finds it
  // playing.
  playing_ = true;
  Note("the host starts the game to " + std::to_string(winScore_));
  host_.StartGame(gameId_);
}

void FriendlyRoom::GameEnded() {
  playing_ = false;
  std::fill(ready_.begin(), ready_.end(), false);
  // People must declare themselves ready again for the next game; computers cannot, so they are
  // set ready here. No frame is sent: a member coming back gets the flags from Join.
  for (int seat = 0; seat < 4; ++seat) ready_[seat] = seats_[seat] > 0 && IsComputer(seats_[seat]);
  Note("the game is over; the room waits for the next one");
}

// Goes from the frame's shape to the price, the voice switch and earlier payments, and only then
// touches the balance. Every check that fails before the charge leaves the member's crystals
// alone.
void FriendlyRoom::OnMicrophone(int memberId, const std::vector<std::string>& f) {
  // [G, 109, member id, G, 4, coins, crystals]
  const std::optional<int> coins = f.size() == 7 ? ParseInt(f[5]) : std::nullopt;
  const std::optional<int> crystals = f.size() == 7 ? ParseInt(f[6]) : std::nullopt;
  if (!coins || !crystals || ParseInt(f[2]) != memberId || f[3] != std::to_string(gameId_) || f[4] != "4")
    return Note("ignored a fee payment that is not this member's microphone");
  // The microphone is paid in crystals only: 0 coins and 30 crystals pass, while 5 coins and 30
  // crystals, or 101 crystals, are ignored.
  if (*coins != 0 || *crystals < 1 || *crystals > kMaxMicrophoneCrystals)
    return Note("ignored a microphone charge of " + f[5] + " coins and " + f[6] + " crystals");
  if (!voice_) return Note("ignored a microphone charge: voice chat was never switched on here");
  // One payment covers the whole life of the room. The list is not cleared between games or when a
  // member leaves, so a repeated frame costs nothing more.
  if (std::find(micPaid_.begin(), micPaid_.end(), memberId) != micPaid_.end())
    return Note("ignored a second microphone charge of member " + f[2]);
  if (!members_.Charge(memberId, 0, *crystals)) {
    Note("member " + f[2] + " cannot pay the microphone");
    // The member is not recorded as paid, so it may try again once it has enough crystals.
    return host_.SendTo(memberId, Frame({"25", "204", f[2]}));
  }
  micPaid_.push_back(memberId);
  Note("took " + f[6] + " crystals for the microphone of member " + f[2]);
  host_.SendTo(memberId, Frame({"110"}));
}

}  // namespace devserver
