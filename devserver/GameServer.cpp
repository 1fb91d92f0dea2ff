/*
 * Accepts TCP connections on the loopback address, cuts the bytes into frames that end in "*", and
 * splits each frame at its commas. A connection first has to name its member with a "102" frame;
 * after that, "-10" frames go to the lobby handlers, and other frames go to the room or table
 * whose game id is their first field. Tables and friendly rooms answer through the TableHost and
 * RoomHost callbacks, which find the member's current connection and queue text ended by ";".
 * Handlers run on the thread that Start creates, and share maps keyed by member id or game id.
 * Work that would destroy a room, table or connection while it is still speaking is posted to the
 * loop instead of being done at once.
 */
#include "devserver/GameServer.h"

// Boost 1.74's Asio uses std::exchange without including <utility>.
#include <utility>

#include <array>
#include <boost/asio.hpp>
#include <chrono>
#include <ctime>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "devserver/Arena.h"
#include "devserver/AsioLoop.h"
#include "devserver/FriendlyRoom.h"
#include "devserver/Log.h"
#include "devserver/Members.h"
#include "devserver/Options.h"
#include "devserver/Presence.h"
#include "devserver/Rooms.h"
#include "devserver/Table.h"
#include "devserver/Text.h"

namespace devserver {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// A frame longer than this without its closing "*" ends the connection: no client frame comes
// near it, and an endless one must not grow the buffer without bound.
constexpr std::size_t kMaxFrame = 4096;
// A frame with more fields than this is skipped and the connection stays open, whereas a frame
// over kMaxFrame closes it.
constexpr std::size_t kMaxFields = 64;
// Text queued for a client that does not read.
constexpr std::size_t kMaxUnsent = 1 << 20;

// State of one client socket. The `connections` set and the pending read and write handlers share
// ownership, so the object outlives Close until the last handler has returned; `byMember` and the
// timers hold it weakly.
struct Connection {
  explicit Connection(asio::io_context& io, int serial) : socket(io), dropTimer(io), number(serial) {}
  tcp::socket socket;
  // Armed only for the timed drop in OnIdentify; Close cancels it.
  asio::steady_timer dropTimer;
  // Filled by one read at a time. OnData has consumed it before the next read is started, so it is
  // not overwritten while in use.
  std::array<char, 4096> buffer{};
  // Bytes of a frame whose "*" has not arrived yet; they carry over from one read to the next.
  std::string pending;
  // While `writing` is true, the front element is the memory the socket is sending from and must
  // be neither changed nor removed.
  std::deque<std::string> out;
  // Total size of the strings in `out`, including the one being written; SendRaw raises it and a
  // finished write lowers it.
  std::size_t unsent = 0;
  bool writing = false;
  // Set once, by Close. Handlers that complete afterwards test it and do nothing more.
  bool closed = false;
  // True once presence has been told of this connection, so that a repeated identification is not
  // counted twice and Close takes back exactly what was added.
  bool counted = false;
  // 0 until the client identifies itself; afterwards it is not changed to another member.
  int memberId = 0;
  int number = 0;
};
using ConnectionPtr = std::shared_ptr<Connection>;

// Takes fractions of a second, so 0.25 becomes 250 ms; the cast cuts off what is finer than the
// clock's tick.
std::chrono::steady_clock::duration Span(double seconds) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(seconds));
}

// The error code with which the game's service refuses a member a room it may not enter, in the
// order it checks: VIP, level, coins, crystals; none when the member may sit down.
std::optional<std::string> RoomRefusal(const Room& room, const Member& member) {
  // The first failing check decides the code, so a member who lacks both level and coins is told
  // "207". The VIP check applies to game type 805 alone.
  if (room.gameType == 805 && !member.premium) return "200";       // NotMember: not a VIP member
  // The level is worked out from the experience points here. All three comparisons are strict, so
  // a member with exactly the minimum level or exactly the entry fee gets in.
  if (ProgressFor(member.xp).level < room.minLevel) return "207";  // InsufLevel
  if (member.coins < room.entryCoins) return "206";                // InsufGL
  if (member.crystals < room.entryCrystals) return "204";          // InsufCrystal
  return std::nullopt;
}

// Strips spaces and tabs only. The result is a view into the caller's text, so that text has to
// outlive it.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The frame as the log shows it: the table password of a join never appears.
std::string ForLog(const std::vector<std::string>& fields) {
  // Index of the field to mask; -1 matches no field. It has to follow the layouts read by OnJoin
  // and OnOpenRoom (field 6) and OnJoinRoom (field 4): if a password moves in one of them, it must
  // move here too.
  int secret = -1;
  if (fields.size() > 1 && fields[0] == "-10") {
    if (fields[1] == "800" || fields[1] == "805" || fields[1] == "806") secret = 6;
    if (fields[1] == "803") secret = 4;
  }
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    // Other fields are cut to 200 characters to keep a log line short.
    out += static_cast<int>(i) == secret ? std::string("***") : fields[i].substr(0, 200);
  }
  return out;
}

// Local time as the lobby's messages carry it: MM/dd/yyyy HH:mm:ss.
std::string LobbyTime() {
  const std::time_t now = std::time(nullptr);
  // localtime_r writes into this local struct, so no static buffer is shared with other threads.
  std::tm local{};
  localtime_r(&now, &local);
  std::array<char, 32> out{};
  // The format yields 19 characters, well within the 32 of the array; strftime returns that length
  // without the closing zero.
  const std::size_t n = std::strftime(out.data(), out.size(), "%m/%d/%Y %H:%M:%S", &local);
  return std::string(out.data(), n);
}

// A member's message relayed by the lobby: [-10, 504, to, local time, kind, game id, from, screen
// name, payload]; every text already a frame field.
std::string MemberMessageFrame(const std::string& to, const std::string& time, const std::string& kind,
                               const std::string& gameId, int from, const std::string& name,
                               const std::string& payload) {
  // The texts are joined as they are, so a comma inside one would shift the fields after it.
  // Callers pass them through FrameField first; SendRaw adds the closing ";".
  return "-10,504," + to + "," + time + "," + kind + "," + gameId + "," + std::to_string(from) + "," + name +
         "," + payload;
}

// What the server's online friend says once seated in a room.
constexpr const char* kFriendGreeting = "Hello! Thanks for the invitation. Good luck to us all";
// What she says to a guest of a room of her own, which she starts on the guest's word.
constexpr const char* kFriendHostGreeting =
    "Welcome to my room! Write a line when you are ready and we start";
// The room she hosts: the friendly room's setting, and the length her client would pick.
constexpr int kFriendlySetting = 25;
// Given to FriendlyRoom as its win score, in the place where OnOpenRoom passes the score from the
// client's frame.
constexpr int kFriendRoomLength = 31;
// Her invitation waits for this many of the member's heartbeats (the client's come every 5 s of its
// clock): one once it left its own room, two after her game, when its client shows the results.
constexpr int kHeartbeatsBeforeInvitation = 1;
constexpr int kHeartbeatsBeforeInvitationBack = 2;

}  // namespace

// Holds the whole server state. Tables and rooms receive `*this` as their host, and handlers
// capture it as a raw pointer, so the loop thread must have ended before this object is destroyed.
struct GameServer::Impl final : TableHost, RoomHost {
  Impl(const Options& o, Members& m, Presence& p, Log& l)
      : options(o),
        members(m),
        presence(p),
        log(l),
        acceptor(io),
        rng(o.seeded ? o.seed : std::random_device{}()) {}

  // These four are references, so the caller's objects have to outlive the server.
  const Options& options;
  Members& members;
  Presence& presence;
  Log& log;
  // Declared ahead of the acceptor, timers and connections built on it, because members are
  // destroyed in reverse order and those must go before their context.
  asio::io_context io;
  tcp::acceptor acceptor;
  std::thread thread;
  // The port actually bound, read back from the acceptor in Start; 0 until then.
  int port = 0;
  // Source of random seats and of the seed for each table. With a fixed seed, the same sequence of
  // table openings draws the same values again.
  rules::Rng rng;
  // One counter for tables and friendly rooms alike, so a room and an unrelated table cannot share
  // an id. The first one handed out is 1001.
  int nextGameId = 1001;
  int nextConnection = 1;
  // The open connections. Its size is what Accept compares with the limit, and Close removes the
  // entry.
  std::set<ConnectionPtr> connections;
  std::map<int, std::weak_ptr<Connection>> byMember;  // a member's current connection
  // Running tables by game id. The game of a friendly room is stored under the room's own id, so
  // that id is found in both `tables` and `rooms`.
  std::map<int, std::unique_ptr<Table>> tables;
  // One timer per game id, created by the first ArmTimer and reused until TableEnded erases it.
  std::map<int, std::unique_ptr<asio::steady_timer>> timers;
  // For a friendly room's game, StartGame enters only the host; guests are found through `roomOf`.
  std::map<int, int> tableOf;  // member id to the game id of its latest table
  std::map<int, std::unique_ptr<FriendlyRoom>> rooms;
  // The seats the server's friend takes in FriendAccepts and FriendOpensRoomFor are not entered
  // here.
  std::map<int, int> roomOf;  // member id to the friendly room it sits in
  // The invitations of the server's friend still to go out, by member: her room, and how many of
  // the member's heartbeats are still to come first.
  struct PendingInvitation {
    int gameId = 0;
    int heartbeats = 0;
  };
  // Holds one invitation per member: a later InviteLater replaces the one still waiting.
  std::map<int, PendingInvitation> invitations;
  // Shared by the timed drop and the drop after a number of tricks, so a member suffers at most
  // one of the two while the server runs.
  std::set<int> dropped;  // members whose first connection was dropped as asked
  // Members dropped mid-hand whose next connection is refused, as a network still down would: the
  // client's own attempt fails and its dialog offers the reconnect button.
  std::set<int> refuseNext;

  void Say(const std::string& text) { log.Line("game", text); }
  // Gives "#3" before identification and "#3 (member 42)" after it.
  static std::string Who(const Connection& c) {
    return "#" + std::to_string(c.number) +
           (c.memberId > 0 ? " (member " + std::to_string(c.memberId) + ")" : "");
  }

  // Returns false with the reason logged when the port cannot be opened; no thread is running
  // then, and Stop can still be called.
  bool Start() {
    if (const boost::system::error_code ec = ListenOnLoopback(acceptor, options.gamePort)) {
      Say("cannot listen on 127.0.0.1:" + std::to_string(options.gamePort) + ": " + ec.message());
      return false;
    }
    port = acceptor.local_endpoint().port();
    Say(std::string("listening on 127.0.0.1:") + std::to_string(port) + (options.silent ? ", silent" : ""));
    // Queued before the thread exists: an io_context without work returns from its run at once,
    // and this way the acceptor is not touched from two threads.
    Accept();
    thread = std::thread([this] { Run(); });
    return true;
  }

  void Run() {
    RunLoop(io, [this](const std::string& text) { Say(text); });
  }

  // May be called repeatedly, since a joined thread is no longer joinable. It must not be called
  // from the loop's own thread, which would then wait for itself.
  void Stop() {
    io.stop();
    if (thread.joinable()) thread.join();
  }

  void Accept() {
    // One accept is outstanding at a time; the handler queues the next one whether the connection
    // was kept or refused.
    acceptor.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
      if (ec) {
        // An aborted accept or a closed acceptor ends the chain; after other errors the server
        // goes on listening.
        if (ec != asio::error::operation_aborted && acceptor.is_open()) Accept();
        return;
      }
      // The socket has been accepted by now, so a client over the limit sees its connection close
      // rather than hang. With a limit of 8, the ninth concurrent one is refused.
      if (static_cast<int>(connections.size()) >= options.maxConnections) {
        Say("refused a game connection: " + std::to_string(connections.size()) + " are open already");
        // Passing `ec` picks the overload that reports an error instead of throwing it into the
        // loop.
        socket.close(ec);
      } else {
        auto conn = std::make_shared<Connection>(io, nextConnection++);
        conn->socket = std::move(socket);
        // Frames are small and each one matters now: no waiting to fill a packet.
        conn->socket.set_option(tcp::no_delay(true), ec);
        connections.insert(conn);
        Say("connection " + Who(*conn) + " opened");
        Read(conn);
      }
      Accept();
    });
  }

  // Starts a single read, whose handler holds `conn` and so keeps it alive until the read
  // completes.
  void Read(const ConnectionPtr& conn) {
    conn->socket.async_read_some(
        asio::buffer(conn->buffer), [this, conn](boost::system::error_code ec, std::size_t n) {
          // The completion may have been waiting in the queue already when Close ran.
          if (conn->closed) return;
          if (ec) return Close(conn, ec == asio::error::eof ? "closed by the client" : ec.message());
          OnData(conn, std::string_view(conn->buffer.data(), n));
          // A frame handled in OnData may have closed the connection; the next read starts only if
          // it did not.
          if (!conn->closed) Read(conn);
        });
  }

  // Works byte by byte, so frames may be split over reads or arrive together. From "102,42*-10,9"
  // it dispatches the fields 102 and 42 and keeps "-10,9" in `pending` for the next read.
  void OnData(const ConnectionPtr& conn, std::string_view data) {
    for (char c : data) {
      // Dispatch can close the connection, and the frames behind that one in the same read are
      // then dropped.
      if (conn->closed) return;
      // These bytes are dropped wherever they stand, even in the middle of a field.
      if (c == '\0' || c == '\r' || c == '\n') continue;
      if (c != '*') {
        conn->pending += c;
        // Exactly 4096 bytes are still accepted; the next one closes the connection.
        if (conn->pending.size() > kMaxFrame)
          return Close(conn, "a frame of over " + std::to_string(kMaxFrame) + " bytes without its end");
        continue;
      }
      std::string frame;
      // Empties `pending` before the frame is handled, so the next byte starts a new one. The
      // views below point into the local `frame`.
      frame.swap(conn->pending);
      std::string_view text = Trim(frame);
      // The VIP table's computer-player request puts a "," after some of its "*".
      while (!text.empty() && text.front() == ',') text = Trim(text.substr(1));
      if (text.empty()) continue;
      std::vector<std::string> fields;
      // Empty fields are kept, so "a,,b" gives three fields and a trailing comma gives an empty
      // last one. At least one field results, which lets Dispatch read `fields[0]` unchecked.
      for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        fields.emplace_back(
            Trim(text.substr(start, comma == std::string_view::npos ? comma : comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
      }
      if (fields.size() > kMaxFields) {
        Say(Who(*conn) + ": ignored a frame of " + std::to_string(fields.size()) + " fields");
        continue;
      }
      Dispatch(conn, fields);
    }
  }

  // The frame is logged before anything else, so a silent server still records what clients send
  // while answering nothing.
  void Dispatch(const ConnectionPtr& conn, const std::vector<std::string>& fields) {
    Say(Who(*conn) + " sent " + ForLog(fields));
    if (options.silent) return;
    // Comes before the field count check below, so OnIdentify has to check for a missing id
    // itself.
    if (fields[0] == "102") return OnIdentify(conn, fields);
    if (conn->memberId == 0) return Say(Who(*conn) + ": ignored a frame before the visitor identification");
    // Guarantees OnLobby and OnTableFrame that `f[1]` exists.
    if (fields.size() < 2) return Say(Who(*conn) + ": ignored a frame of one field");
    if (fields[0] == "-10") return OnLobby(conn, fields);
    OnTableFrame(conn, fields);
  }

  // Ties the connection to a member, answers with a 900 frame, and offers a rejoin when the
  // member's game is still waiting for it. Naming the same member again is allowed and is answered
  // afresh.
  void OnIdentify(const ConnectionPtr& conn, const std::vector<std::string>& f) {
    const std::optional<int> id = f.size() >= 2 ? ParseInt(f[1]) : std::nullopt;
    if (!id || *id <= 0) return Say(Who(*conn) + ": ignored an identification without a member id");
    if (conn->memberId != 0 && conn->memberId != *id)
      return Say(Who(*conn) + ": ignored an identification as member " + f[1] + " on this connection");
    // Erasing the entry uses it up: the first attempt after a drop in mid-hand is refused and the
    // one after it gets through.
    if (refuseNext.erase(*id) > 0) return Close(conn, "member " + f[1] + " is still cut off after its drop");
    const std::optional<Member> member = members.Get(*id);
    if (!member) return Say(Who(*conn) + ": ignored an identification: the member store is full");
    // The old connection is closed while `byMember` still points to it, so Close treats it as the
    // current one and marks its table as away. That is what makes the rejoin offer below possible;
    // storing the new connection first would make Close skip that step.
    if (auto earlier = byMember[*id].lock(); earlier && earlier != conn)
      Close(earlier, "member " + f[1] + " connected again");
    conn->memberId = *id;
    byMember[*id] = conn;
    if (!conn->counted) presence.MemberConnected();
    conn->counted = true;
    // For member 42 with 1500 coins this sends "-10,900,42,1500,1"; the last field is 0 for a
    // guest.
    SendRaw(conn,
            "-10,900," + f[1] + "," + std::to_string(member->coins) + "," + (member->guest ? "0" : "1"));
    // The option is tested first, so nobody is entered in `dropped` while it is off. The insert
    // succeeds once per member, so later connections stay up.
    if (options.dropAfterSeconds > 0 && dropped.insert(*id).second) {
      conn->dropTimer.expires_after(Span(options.dropAfterSeconds));
      conn->dropTimer.async_wait(
          [this, weak = std::weak_ptr<Connection>(conn)](boost::system::error_code ec) {
            if (auto c = weak.lock(); !ec && c) Close(c, "dropped as the server was told to");
          });
    }
    if (auto it = tableOf.find(*id); it != tableOf.end()) {
      auto table = tables.find(it->second);
      // An offer is made only for a table that still runs and has been told its player is away.
      // The client's reply comes back as lobby frame 903.
      if (table != tables.end() && table->second->Running() && table->second->Away()) {
        const Table& t = *table->second;
        Say(Who(*conn) + ": offered to rejoin game " + std::to_string(t.gameId()));
        SendRaw(conn, "-10,902," + f[1] + "," + std::to_string(t.gameId()) + "," + std::to_string(t.seat()) +
                          "," + std::to_string(static_cast<int>(t.AwaySeconds())));
      }
    }
  }

  void OnLobby(const ConnectionPtr& conn, const std::vector<std::string>& f) {
    const std::optional<int> code = ParseInt(f[1]);
    // A code that is not a number becomes 0, which has no case and ends in the default.
    switch (code.value_or(0)) {
      case 911: {
        // A relay to a member; the heartbeat relays to its own sender, and that is all offered here.
        const std::optional<int> target = f.size() >= 4 ? ParseInt(f[2]) : std::nullopt;
        // An empty optional is unequal to every id, so a short frame or an unreadable target is
        // turned away here as well.
        if (target != conn->memberId) return Say(Who(*conn) + ": relays go only to the sender here; ignored");
        SendRaw(conn, Join(f, 3, ','));
        // The echo is queued first, so an invitation that falls due on this heartbeat follows it.
        return HeartbeatHeard(conn->memberId);
      }
      case 800:
      case 805:
        return OnJoin(conn, f, *code);
      case 801:
        return OnArenaJoin(conn, f);
      case 903:
        return OnRejoinAnswer(conn, f);
      case 806:
        return OnOpenRoom(conn, f);
      case 803:
        return OnJoinRoom(conn, f);
      case 504:
        return OnMessage(conn, f);
      default:
        return Say(Who(*conn) + ": unanswered lobby frame " + f[1].substr(0, 16));
    }
  }

  // Checks everything before OpenTable is called, so a refused join leaves the member at the table
  // it already has.
  void OnJoin(const ConnectionPtr& conn, const std::vector<std::string>& f, int gameType) {
    const std::string who = Who(*conn);
    if (f.size() != 11 && f.size() != 10)
      return Say(who + ": refused a join of " + std::to_string(f.size()) + " fields");
    const std::optional<int> winScore = ParseInt(f[4]);
    const std::optional<int> minLevel = ParseInt(f[8]);
    const std::optional<int> setting = ParseInt(f[9]);
    if (ParseInt(f[2]) != conn->memberId) return Say(who + ": refused a join for another member");
    // Field 8 is only checked for its range; the minimum level that counts is the one of the room
    // itself, in RoomRefusal. Field 10 may be missing, which is why joins of ten fields pass.
    if (!winScore || *winScore < 1 || *winScore > 500 || (f[5] != "0" && f[5] != "1") || !minLevel ||
        *minLevel < 0 || *minLevel > 1000 || !setting || (f.size() == 11 && f[10] != "0" && f[10] != "1"))
      return Say(who + ": refused a join whose fields it cannot read");
    // The malformed joins above are just logged. From this check on the client can be told the
    // reason, in a frame "-10,25,code,value".
    if (f[6] != options.tablePassword) {
      Say(who + ": refused a join with the wrong table password");
      return SendRaw(conn, "-10,25,215," + std::to_string(conn->memberId));
    }
    const Room* room = FindRoom(*setting, gameType);
    if (!room) {
      Say(who + ": refused a join for room setting " + std::to_string(*setting) +
          ", which it does not offer");
      return SendRaw(conn, "-10,25,201," + std::to_string(*setting));
    }
    const std::optional<Member> member = members.Get(conn->memberId);
    if (!member) return Say(who + ": refused a join: the member store is full");
    if (const std::optional<std::string> refusal = RoomRefusal(*room, *member)) {
      Say(who + ": refused a join for room setting " + std::to_string(*setting) + " with error " + *refusal);
      return SendRaw(conn, "-10,25," + *refusal + "," + std::to_string(conn->memberId));
    }
    TableSetup setup;
    setup.room = room;
    // A positive win score in the options overrides the one the client asked for.
    setup.winScore = options.winScore > 0 ? options.winScore : *winScore;
    // Field 5 counts for game type 805 only; an 800 join with "1" there gets an ordinary table.
    setup.kivras = gameType == 805 && f[5] == "1";
    // Holds for a table with `kivras` set; OpenTable draws another seat for the rest.
    setup.seat = 0;
    OpenTable(conn, setup);
  }

  // The tier's own fee, prize and the event's length count, whatever amounts the frame names; a
  // difference is noted for whoever reads the log.
  void OnArenaJoin(const ConnectionPtr& conn, const std::vector<std::string>& f) {
    const std::string who = Who(*conn);
    if (f.size() != 13)
      return Say(who + ": refused an arena join of " + std::to_string(f.size()) + " fields");
    if (ParseInt(f[2]) != conn->memberId) return Say(who + ": refused an arena join for another member");
    // Indexed like `f`, so entries 0 to 2 stay empty. The field count was checked above, which
    // keeps the loop inside the array.
    std::array<std::optional<int>, 13> n;
    for (std::size_t i = 3; i < f.size(); ++i) n[i] = ParseInt(f[i]);
    // Fields 7 to 11 have to be numbers but are not used after this.
    const bool readable = n[3] && n[4] && n[5] && *n[5] >= 0 && (f[6] == "0" || f[6] == "1") && n[7] &&
                          n[8] && n[9] && n[10] && n[11] && n[12] && *n[12] >= 1 && *n[12] <= 500;
    if (!readable) return Say(who + ": refused an arena join whose fields it cannot read");
    const ArenaEvent* event = FindArenaEvent(*n[3]);
    if (!event) {
      Say(who + ": refused an arena join for event " + f[3] + ", which it does not run");
      return SendRaw(conn, "-10,25,201," + f[3]);
    }
    // The checks go from event to day to tier to lives, and the first failure decides the code:
    // 201, 203, 201 or 217.
    if (!IsToday(*event)) {
      Say(who + ": refused an arena join for event " + f[3] + ", which is not today's");
      return SendRaw(conn, "-10,25,203," + f[3]);
    }
    const ArenaTier* tier = FindArenaTier(*event, *n[4]);
    if (!tier) {
      Say(who + ": refused an arena join for tier " + f[4] + " of event " + f[3] +
          ", which it does not offer");
      return SendRaw(conn, "-10,25,201," + f[3]);
    }
    const std::optional<ArenaLives> lives = members.Lives(conn->memberId, event->id, event->freeLives);
    if (!lives) return Say(who + ": refused an arena join: the member store is full");
    if (lives->lives <= 0) {
      Say(who + ": refused an arena join for event " + f[3] + ": no lives left");
      return SendRaw(conn, "-10,25,217," + std::to_string(conn->memberId));
    }
    // A currency other than "crystals" counts as coins, which the frame writes as "0" in field 6.
    const bool inCrystals = tier->entryCurrency == "crystals";
    // A difference is logged and the join goes on. A frame naming 100 coins for a tier of 250
    // still opens the table with the tier's 250.
    if (*n[5] != tier->entryAmount || f[6] != (inCrystals ? "1" : "0"))
      Say(who + ": the arena join names a fee of " + f[5] + (f[6] == "1" ? " crystals" : " coins") +
          "; the tier's is " + std::to_string(tier->entryAmount) + " " + tier->entryCurrency);
    if (*n[12] != event->length)
      Say(who + ": the arena join asks for " + f[12] + " points; the event plays to " +
          std::to_string(event->length));
    TableSetup setup;
    // The room and the tier are passed as pointers, not copies.
    setup.room = &tier->room;
    setup.arenaTier = tier;
    setup.arenaFreeLives = event->freeLives;
    setup.winScore = options.winScore > 0 ? options.winScore : event->length;
    OpenTable(conn, setup);
  }

  // Seats the member at a new table of `setup`'s room, leaving any table it had.
  void OpenTable(const ConnectionPtr& conn, TableSetup setup) {
    // The member leaves its room and its old table before `tableOf` is overwritten, as that entry
    // is the way to find the old table.
    LeaveRoom(conn->memberId, "it sat down at another table");
    if (auto it = tableOf.find(conn->memberId); it != tableOf.end())
      if (auto table = tables.find(it->second); table != tables.end())
        table->second->Abandon("the player sat down at another table");
    setup.gameId = nextGameId++;
    setup.memberId = conn->memberId;
    // Draws a seat from 0 to 3. The seat is drawn before the seed, and a table with `kivras` skips
    // this draw, so changing the order changes what a seeded run produces.
    if (!setup.kivras) setup.seat = rng.Below(4);
    setup.seed = rng.Next();
    setup.turnLimitSeconds = options.turnLimitSeconds;
    setup.awayTurnSeconds = options.awayTurnSeconds;
    // References into a std::map stay valid while other entries come and go, so `table` can still
    // be used after the calls below.
    auto& table = tables[setup.gameId];
    table = std::make_unique<Table>(setup, members, log, *this);
    // The table is entered here and in presence before Start, so that calls it makes back to this
    // host find it registered.
    tableOf[conn->memberId] = setup.gameId;
    presence.TableOpened(setup.room->settingId);
    presence.Seated(conn->memberId, {setup.gameId, setup.room->settingId, setup.winScore});
    table->Start();
  }

  void OnRejoinAnswer(const ConnectionPtr& conn, const std::vector<std::string>& f) {
    // A frame of fewer than six fields leaves `game` empty and `table` at the end, so the
    // condition below stops before it reads fields 3 to 5.
    const std::optional<int> game = f.size() >= 6 ? ParseInt(f[2]) : std::nullopt;
    auto table = game ? tables.find(*game) : tables.end();
    if (table == tables.end() || ParseInt(f[3]) != conn->memberId ||
        table->second->memberId() != conn->memberId || ParseInt(f[4]) != table->second->seat() ||
        (f[5] != "0" && f[5] != "1"))
      return Say(Who(*conn) + ": ignored a rejoin answer that names no table of this member");
    // "1" is passed on as true, "0" as false.
    table->second->RejoinAnswer(f[5] == "1");
  }

  void OnTableFrame(const ConnectionPtr& conn, const std::vector<std::string>& f) {
    const std::optional<int> game = ParseInt(f[0]);
    if (!game || !ParseInt(f[1])) return Say(Who(*conn) + ": ignored a frame it cannot read");
    // Rooms are looked up first because a friendly game's id is in both maps. The room sees its
    // members' frames and can hand them on to the table through ToGame.
    if (auto room = rooms.find(*game); room != rooms.end()) {
      if (auto of = roomOf.find(conn->memberId); of == roomOf.end() || of->second != *game)
        return Say(Who(*conn) + ": refused a frame for room " + f[0] + ", which this member is not in");
      // The room lives on until this call returns, even when the frame ends it.
      FriendlyRoom& r = *room->second;
      // Noted before the frame is handled, since a host that leaves may no longer be the host
      // afterwards.
      const bool hostLeaves = f[1] == "71" && r.hostId() == conn->memberId;
      r.OnFrame(conn->memberId, f);
      if (!options.friendHosts) return;
      // Tests the seat again, so a "71" that did not take the host out of the room opens no new
      // one.
      if (hostLeaves && !r.Seated(conn->memberId)) return FriendOpensRoomFor(conn->memberId);
      // In a room of the server's friend, a "69" frame from a guest starts the game, unless one is
      // being played.
      if (f[1] == "69" && FriendHosts(r) && !r.Playing()) FriendStarts(r);
      return;
    }
    auto table = tables.find(*game);
    if (table == tables.end())
      return Say(Who(*conn) + ": ignored a frame for game " + f[0] + ", which is not running");
    if (table->second->memberId() != conn->memberId)
      return Say(Who(*conn) + ": ignored a frame for game " + f[0] + ", which this member does not play");
    table->second->OnFrame(f);
  }

  // Releases everything tied to a connection, at most once: later calls return at the first line,
  // so several handlers may report the same failure.
  void Close(const ConnectionPtr& conn, const std::string& why) {
    if (conn->closed) return;
    // Set before the calls below, since leaving a room can send frames and SendRaw must skip this
    // connection.
    conn->closed = true;
    Say("connection " + Who(*conn) + " closed: " + why);
    boost::system::error_code ec;
    // With `ec` passed, a socket the other side has already reset raises no exception.
    conn->socket.shutdown(tcp::socket::shutdown_both, ec);
    conn->socket.close(ec);
    conn->dropTimer.cancel();
    connections.erase(conn);
    if (conn->counted) presence.MemberDisconnected();
    if (conn->memberId <= 0) return;
    auto current = byMember.find(conn->memberId);
    // Only the member's current connection may free its seats; one that has been replaced must not
    // disturb its successor.
    if (current == byMember.end() || current->second.lock() != conn) return;
    // Removed first, so frames sent while the member leaves its room find no connection and are
    // dropped.
    byMember.erase(current);
    invitations.erase(conn->memberId);
    // In a room that is not playing the seat is given up at once. During a game the member stays
    // seated, and TableEnded later removes a host that has not come back.
    if (auto of = roomOf.find(conn->memberId); of != roomOf.end())
      if (auto room = rooms.find(of->second); room != rooms.end() && !room->second->Playing())
        room->second->Leave(conn->memberId, "its connection closed");
    if (auto it = tableOf.find(conn->memberId); it != tableOf.end())
      if (auto table = tables.find(it->second); table != tables.end()) table->second->PlayerAway();
  }

  // Queues a frame with its ";" and starts writing when the socket is idle. A silent server sends
  // nothing.
  void SendRaw(const ConnectionPtr& conn, const std::string& frame) {
    if (options.silent || conn->closed) return;
    conn->out.push_back(frame + ";");
    conn->unsent += conn->out.back().size();
    // Over 1 MiB of unread text the connection is given up. More frames may post Close again
    // before it runs, which does no harm as Close acts once.
    if (conn->unsent > kMaxUnsent) {
      // Closed from the loop, not from inside the table that is speaking.
      asio::post(io, [this, conn] { Close(conn, "it stopped reading"); });
      return;
    }
    Write(conn);
  }

  void Write(const ConnectionPtr& conn) {
    // Only one write may be under way, or the bytes of two frames could mix. Frames queued
    // meanwhile are picked up when that write completes.
    if (conn->writing || conn->out.empty() || conn->closed) return;
    conn->writing = true;
    // Everything queued goes out in one write.
    while (conn->out.size() > 1) {
      // Queued "a;", "b;" and "c;" become the single string "a;b;c;". The front may be changed
      // here because no write is using it.
      std::string second = std::move(conn->out[1]);
      conn->out.erase(conn->out.begin() + 1);
      conn->out.front() += second;
    }
    // The buffer refers to the front string without copying it. SendRaw can still append, because
    // a push at the end of a deque leaves existing elements in place.
    asio::async_write(conn->socket, asio::buffer(conn->out.front()),
                      [this, conn](boost::system::error_code ec, std::size_t) {
                        conn->writing = false;
                        if (conn->closed) return;
                        if (ec) return Close(conn, ec.message());
                        // The front is the merged string, so `unsent` falls by the size of all the
                        // frames it contained.
                        conn->unsent -= conn->out.front().size();
                        conn->out.pop_front();
                        Write(conn);
                      });
  }

  // TableHost
  void SendTo(int memberId, const std::string& frame) override {
    // A member without a live connection gets nothing, and the frame is not kept for later.
    auto it = byMember.find(memberId);
    if (it == byMember.end()) return;
    if (auto conn = it->second.lock()) SendRaw(conn, frame);
  }

  void ArmTimer(int gameId, double seconds) override {
    auto& timer = timers[gameId];
    if (!timer) timer = std::make_unique<asio::steady_timer>(io);
    // Setting a new expiry cancels the wait still pending, whose handler then returns on its
    // error, so a game has one deadline at a time.
    timer->expires_after(Span(seconds));
    timer->async_wait([this, gameId](boost::system::error_code ec) {
      if (ec) return;
      // Looked up by id rather than captured as a pointer, since the table may be gone by the time
      // the timer fires.
      if (auto it = tables.find(gameId); it != tables.end()) it->second->OnTimer();
    });
  }

  void CancelTimer(int gameId) override {
    // The timer object stays in the map, ready for the next ArmTimer.
    if (auto it = timers.find(gameId); it != timers.end()) it->second->cancel();
  }

  void TrickDone(int memberId, int tricksDone) override {
    // Compares for equality, so the drop comes at that one trick; 0 or less turns it off.
    if (options.dropAfterTricks <= 0 || tricksDone != options.dropAfterTricks) return;
    auto it = byMember.find(memberId);
    // The connection is checked before the insert, so a member who is offline at that trick does
    // not use up its one drop.
    if (it == byMember.end() || !dropped.insert(memberId).second) return;
    // Like a real drop, frames still on their way may be lost: the rejoin restores the table.
    refuseNext.insert(memberId);
    // Posted because the table is still in the middle of its call; closing here would call
    // PlayerAway on it from within.
    asio::post(io, [this, weak = it->second] {
      if (auto c = weak.lock()) Close(c, "dropped as the server was told to, mid-hand");
    });
  }

  // The id is compared because `tableOf` may already name a newer table, which word from an old
  // one must not erase.
  void PlayerLeft(int memberId, int gameId) override {
    // The member is free of this table: no rejoin offer, and a new join leaves it running.
    if (auto of = tableOf.find(memberId); of != tableOf.end() && of->second == gameId) tableOf.erase(of);
  }

  // Friendly rooms

  bool CheckPassword(const ConnectionPtr& conn, const std::string& given, const std::string& what) {
    if (given == options.tablePassword) return true;
    Say(Who(*conn) + ": refused " + what + " with the wrong table password");
    SendRaw(conn, "-10,25,215," + std::to_string(conn->memberId));
    return false;
  }

  // A table of another kind the member sits at is over for it.
  void AbandonTable(int memberId, const std::string& why) {
    auto it = tableOf.find(memberId);
    // A table with a room's id belongs to that friendly room and is left to LeaveRoom.
    if (it == tableOf.end() || rooms.count(it->second) > 0) return;
    if (auto table = tables.find(it->second); table != tables.end()) table->second->Abandon(why);
  }

  void LeaveRoom(int memberId, const std::string& why) {
    auto of = roomOf.find(memberId);
    if (of == roomOf.end()) return;
    auto room = rooms.find(of->second);
    // Erased before Leave, which can call back into MemberLeft; that then finds no entry, and the
    // iterator is not used again.
    roomOf.erase(of);
    if (room != rooms.end()) room->second->Leave(memberId, why);
  }

  // [-10, 806, member id, 1, win score, 1, table password, 1, minimum level, room setting id]
  void OnOpenRoom(const ConnectionPtr& conn, const std::vector<std::string>& f) {
    const std::string who = Who(*conn);
    if (f.size() != 10) return Say(who + ": refused a room of " + std::to_string(f.size()) + " fields");
    if (ParseInt(f[2]) != conn->memberId) return Say(who + ": refused a room for another member");
    const std::optional<int> winScore = ParseInt(f[4]);
    const std::optional<int> setting = ParseInt(f[9]);
    if (!winScore || *winScore < 1 || *winScore > 500 || !setting || !ParseInt(f[8]))
      return Say(who + ": refused a room whose fields it cannot read");
    if (!CheckPassword(conn, f[6], "a room")) return;
    // Friendly rooms are looked up under game type 803, whatever code the frame came with.
    const Room* room = FindRoom(*setting, 803);
    if (!room) {
      Say(who + ": refused a room of setting " + f[9] + ", which it does not offer");
      return SendRaw(conn, "-10,25,201," + std::to_string(*setting));
    }
    // Reached only when every check has passed, so a refused request costs the member neither its
    // room nor its table.
    LeaveRoom(conn->memberId, "it opened another room");
    AbandonTable(conn->memberId, "the player opened a friendly room");
    const int gameId = nextGameId++;
    auto& made = rooms[gameId];
    // Takes the score from the frame; an override in the options is applied later, by StartGame.
    made = std::make_unique<FriendlyRoom>(gameId, *room, *winScore, members, log, *this);
    // Recorded before Open, so that calls the room makes back to this host find the member in it.
    roomOf[conn->memberId] = gameId;
    made->Open(conn->memberId);
  }

  // [-10, 803, member id, the room's game id, table password, 1, -1]
  void OnJoinRoom(const ConnectionPtr& conn, const std::vector<std::string>& f) {
    const std::string who = Who(*conn);
    if (f.size() != 7) return Say(who + ": refused a room join of " + std::to_string(f.size()) + " fields");
    if (ParseInt(f[2]) != conn->memberId) return Say(who + ": refused a room join for another member");
    const std::optional<int> game = ParseInt(f[3]);
    if (!game) return Say(who + ": refused a room join that names no game");
    if (!CheckPassword(conn, f[4], "a room join")) return;
    auto room = rooms.find(*game);
    if (room == rooms.end()) {
      Say(who + ": refused a join of room " + f[3] + ", which is not open");
      return SendRaw(conn, "-10,25,210," + std::to_string(conn->memberId));
    }
    // A join of the room the member is already in does not make it leave first.
    if (auto of = roomOf.find(conn->memberId); of != roomOf.end() && of->second != *game)
      LeaveRoom(conn->memberId, "it joined another room");
    if (!room->second->Seated(conn->memberId))
      AbandonTable(conn->memberId, "the player joined a friendly room");
    // `roomOf` is set only after the room has taken the member, because OnTableFrame lets frames
    // through on the strength of that entry.
    if (!room->second->Join(conn->memberId)) return;
    roomOf[conn->memberId] = *game;
    if (!FriendHosts(*room->second)) return;
    // In her own room the server's friend acts for the host: the guest is told the length and then
    // greeted.
    room->second->AnnounceLength();
    room->second->Chat(Members::kOnlineFriend, kFriendHostGreeting);
  }

  // [-10, 504, to, local time, kind, game id, from, screen name, payload]: kind 7 an invitation
  // with its room's JSON, kind 11 the answer 1 or 0. The sender's name is the server's own record.
  void OnMessage(const ConnectionPtr& conn, const std::vector<std::string>& f) {
    const std::string who = Who(*conn);
    if (f.size() != 9) return Say(who + ": refused a message of " + std::to_string(f.size()) + " fields");
    const std::optional<int> to = ParseInt(f[2]);
    const std::optional<int> game = ParseInt(f[5]);
    // Kinds other than 7 and 11 are not relayed.
    if (!to || *to <= 0 || !game || *game <= 0 || (f[4] != "7" && f[4] != "11"))
      return Say(who + ": refused a message whose fields it cannot read");
    if (ParseInt(f[6]) != conn->memberId) return Say(who + ": refused a message in another member's name");
    if (f[4] == "11" && f[8] != "0" && f[8] != "1")
      return Say(who + ": refused an answer that is neither 1 nor 0");
    if (f[4] == "7") {
      // Members can invite only to the room they sit in. An answer is not tied to a room in this
      // way.
      auto of = roomOf.find(conn->memberId);
      if (of == roomOf.end() || of->second != *game)
        return Say(who + ": refused an invitation to room " + f[5] + ", which the member is not in");
    }
    const std::optional<Member> sender = members.Find(conn->memberId);
    const std::string name = sender ? FrameField(sender->screenName) : std::string();
    // The length is cut before FrameField turns the text into a frame field; what is empty
    // afterwards is refused below.
    const std::string time = FrameField(f[3].substr(0, 32));
    const std::string payload = FrameField(f[8].substr(0, 512));
    if (name.empty() || time.empty() || payload.empty())
      return Say(who + ": refused a message with an empty field");
    // The friend has no connection to relay to, so the server reacts in her place.
    if (*to == Members::kOnlineFriend) {
      if (f[4] == "7") return FriendAccepts(*game, conn->memberId);
      return Say(who + ": the server's friend takes no answers; dropped");
    }
    auto target = byMember.find(*to);
    // An entry can exist without a live connection behind it, so both cases count as offline.
    if (target == byMember.end() || target->second.expired())
      return Say(who + ": member " + f[2] + " is not online; the message is dropped");
    Say(who + ": message of kind " + f[4] + " relayed to member " + f[2]);
    SendTo(*to, MemberMessageFrame(f[2], time, f[4], f[5], conn->memberId, name, payload));
  }

  void FriendAccepts(int gameId, int inviter) {
    auto room = rooms.find(gameId);
    if (room == rooms.end())
      return Say("the server's friend was invited to room " + std::to_string(gameId) + ", which is not open");
    const std::optional<Member> buddy = members.Find(Members::kOnlineFriend);
    if (!buddy) return;
    // A room without a free seat, or playing already, is declined.
    const bool accepts = room->second->CanSeat(Members::kOnlineFriend);
    Say(std::string("the server's friend ") + (accepts ? "accepts" : "declines") +
        " the invitation of member " + std::to_string(inviter));
    // The answer, kind 11 with "1" or "0", is queued before Join, so the inviter reads it ahead of
    // the frames that seating her produces.
    SendTo(inviter, MemberMessageFrame(std::to_string(inviter), LobbyTime(), "11", std::to_string(gameId),
                                       buddy->id, FrameField(buddy->screenName), accepts ? "1" : "0"));
    if (accepts && room->second->Join(Members::kOnlineFriend))
      room->second->Chat(Members::kOnlineFriend, kFriendGreeting);
  }

  // The rooms of the server's friend: she is on seat 0, played by the server, and her guests are
  // the people on the other seats.

  static bool FriendHosts(const FriendlyRoom& room) { return room.hostId() == Members::kOnlineFriend; }

  // Lists the human members in the room. Empty seats hold 0 and are skipped, as are computer
  // players and ids the member store does not find.
  std::vector<int> PeopleIn(const FriendlyRoom& room) const {
    std::vector<int> people;
    for (int id : room.seats()) {
      const std::optional<Member> member = id > 0 ? members.Find(id) : std::nullopt;
      if (member && !member->computer) people.push_back(id);
    }
    return people;
  }

  void FriendOpensRoomFor(int memberId) {
    const Room* room = FindRoom(kFriendlySetting, 803);
    if (!room) return;
    const int gameId = nextGameId++;
    auto& made = rooms[gameId];
    made = std::make_unique<FriendlyRoom>(gameId, *room, kFriendRoomLength, members, log, *this);
    // She opens the room herself and so becomes its host, which FriendHosts later tests. The
    // member is not seated by this; it gets an invitation and joins with an 803 frame.
    made->Open(Members::kOnlineFriend);
    Say("the server's friend opens room " + std::to_string(gameId) + " for member " +
        std::to_string(memberId));
    InviteLater(gameId, memberId, kHeartbeatsBeforeInvitation);
  }

  // Her invitations go out a while after what prompted them, as a person's would: with the
  // member's heartbeats, which its client sends on its own clock, so a client that runs its frames
  // faster than real time meets them as soon.
  void InviteLater(int gameId, int memberId, int heartbeats) { invitations[memberId] = {gameId, heartbeats}; }

  void HeartbeatHeard(int memberId) {
    auto pending = invitations.find(memberId);
    // Counts down first and then tests: a count of 2 becomes 1 on the first heartbeat and sends
    // nothing, and reaches 0 on the second, which sends. A count of 1 goes out on the next
    // heartbeat.
    if (pending == invitations.end() || --pending->second.heartbeats > 0) return;
    // Copied before the entry is erased, as `pending` is invalid afterwards.
    const int gameId = pending->second.gameId;
    invitations.erase(pending);
    auto room = rooms.find(gameId);
    const std::optional<Member> buddy = members.Find(Members::kOnlineFriend);
    // The invitation lapses silently when the room has closed meanwhile or is no longer hers.
    if (room == rooms.end() || !FriendHosts(*room->second) || !buddy) return;
    const std::string g = std::to_string(gameId);
    // The room as her client would describe it, its commas written as the lobby carries them.
    const std::string json = "{\"gameid\":" + g + "2Xx@xX2\"EntryFee\":02Xx@xX2\"WinPrize\":02Xx@xX2" +
                             "\"privateGame\":true2Xx@xX2\"ThemeID\":42Xx@xX2\"GameTypeSetting\":" +
                             std::to_string(kFriendlySetting) + "}";
    Say("the server's friend invites member " + std::to_string(memberId) + " to room " + g);
    SendTo(memberId, MemberMessageFrame(std::to_string(memberId), LobbyTime(), "7", g, buddy->id,
                                        FrameField(buddy->screenName), json));
  }

  // A guest's word starts her game: computer players on the free seats, then her start.
  void FriendStarts(FriendlyRoom& room) {
    const std::string g = std::to_string(room.gameId());
    // Seat 0 is hers. Each free seat gets a "63" frame in her name, and the "40" after the loop
    // starts the game, so the seats are filled by then.
    for (int seat = 1; seat < 4; ++seat)
      if (room.seats()[static_cast<std::size_t>(seat)] == 0)
        room.OnFrame(Members::kOnlineFriend, {g, "63", std::to_string(seat)});
    room.OnFrame(Members::kOnlineFriend, {g, "40"});
  }

  // RoomHost
  void StartGame(int gameId) override {
    auto room = rooms.find(gameId);
    if (room == rooms.end()) return;
    const FriendlyRoom& r = *room->second;
    TableSetup setup;
    setup.gameId = gameId;
    setup.room = &r.room();
    setup.winScore = options.winScore > 0 ? options.winScore : r.winScore();
    setup.memberId = r.hostId();
    setup.seat = 0;
    setup.seatMembers = r.seats();
    // Makes the server play the host's seat when the host is its own friend.
    setup.serverPlays = FriendHosts(r);
    for (int id : r.seats()) {
      // Leaves out the host, the server's friend, computer players and ids without a member.
      const std::optional<Member> member = members.Find(id);
      if (id != r.hostId() && id != Members::kOnlineFriend && member && !member->computer)
        setup.watchers.push_back(id);
    }
    setup.seed = rng.Next();
    setup.turnLimitSeconds = options.turnLimitSeconds;
    setup.awayTurnSeconds = options.awayTurnSeconds;
    auto& table = tables[gameId];
    table = std::make_unique<Table>(setup, members, log, *this);
    // Entered for the host alone, before StartSeated, so calls back from the table find it.
    tableOf[setup.memberId] = gameId;
    presence.TableOpened(setup.room->settingId);
    for (int id : r.seats())
      if (id > 0) presence.Seated(id, {gameId, setup.room->settingId, setup.winScore});
    table->StartSeated();
  }

  void ToGame(int gameId, int memberId, const std::vector<std::string>& f) override {
    auto table = tables.find(gameId);
    if (table == tables.end())
      return Say("no game runs in room " + std::to_string(gameId) + "; the frame is dropped");
    // The host is the table's own member; frames of the others are handed over with their id, so
    // the table knows who sent them.
    if (table->second->memberId() == memberId) return table->second->OnFrame(f);
    table->second->OnGuestFrame(memberId, f);
  }

  void MemberLeft(int memberId, int gameId) override {
    // Compares the id so that a member who has moved to another room keeps its new entry.
    if (auto of = roomOf.find(memberId); of != roomOf.end() && of->second == gameId) roomOf.erase(of);
    if (auto table = tables.find(gameId); table != tables.end()) table->second->DropWatcher(memberId);
    // Her room closes with its last guest, once the room has finished with this leave.
    auto room = rooms.find(gameId);
    if (room == rooms.end() || !FriendHosts(*room->second) || !PeopleIn(*room->second).empty()) return;
    // The test is repeated when this runs, because a guest may have joined in between and the room
    // must then stay open.
    asio::post(io, [this, gameId] {
      auto left = rooms.find(gameId);
      if (left != rooms.end() && FriendHosts(*left->second) && PeopleIn(*left->second).empty())
        left->second->Leave(Members::kOnlineFriend, "her last guest left");
    });
  }

  void RoomEnded(int gameId) override {
    // Posted because the room that reports its end is still running its own code, and OnTableFrame
    // uses it after that call too.
    asio::post(io, [this, gameId] { rooms.erase(gameId); });
  }

  // Cleans up after a game once the table has returned from its call: first the room it belonged
  // to, if there is one, then the entries for the table.
  void TableEnded(int gameId) override {
    asio::post(io, [this, gameId] {
      if (auto room = rooms.find(gameId); room != rooms.end()) {
        // Comes first so the room no longer counts as playing when its host is made to leave or
        // its guests are invited again.
        room->second->GameEnded();
        const int hostId = room->second->hostId();
        if (FriendHosts(*room->second)) {
          // She asks her guests back for the next game, as a host does.
          if (options.friendHosts)
            for (int id : PeopleIn(*room->second)) InviteLater(gameId, id, kHeartbeatsBeforeInvitationBack);
        } else if (auto conn = byMember.find(hostId); conn == byMember.end() || conn->second.expired()) {
          // A host gone during the game does not come back to its room.
          room->second->Leave(hostId, "its connection closed during the game");
        }
      }
      auto it = tables.find(gameId);
      if (it == tables.end()) return;
      // Needs the table's setting and, just below, its member, so the table itself is erased last.
      presence.TableClosed(it->second->settingId(), gameId);
      if (auto of = tableOf.find(it->second->memberId()); of != tableOf.end() && of->second == gameId)
        tableOf.erase(of);
      timers.erase(gameId);
      tables.erase(it);
    });
  }
};

// Only stores the references and sets up the state; nothing listens until Start.
GameServer::GameServer(const Options& options, Members& members, Presence& presence, Log& log)
    : impl_(std::make_unique<Impl>(options, members, presence, log)) {}

// Stops the loop and joins its thread before `impl_` is freed, since the handlers use it through a
// raw pointer.
GameServer::~GameServer() {
  Stop();
}

bool GameServer::Start() {
  return impl_->Start();
}

void GameServer::Stop() {
  impl_->Stop();
}

// Meaningful after Start has returned true; before that it gives 0.
int GameServer::port() const {
  return impl_->port;
}

}  // namespace devserver
