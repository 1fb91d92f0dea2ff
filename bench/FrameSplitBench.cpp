// The game socket's frame splitter against a plain memchr split of the same text: a whole game's
// frames cut into received chunks of 1, 7 and 4096 bytes, and one long frame of growing length
// cut into 4096-byte chunks (the splitter must stay linear in it).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "net/socket/COMMConstants.h"
#include "net/socket/CommunicationConstants.h"
#include "net/socket/FrameSplitter.h"

namespace {

using UI = COMMConstants::UIMessages;
using LobbyCode = COMMConstants::LobbyMessages;
using Msg = CommunicationConstants::CommunicationMsgs_e;

constexpr int kGameId = 48213;
constexpr int kMember = 1045327;

// Joins header, code and fields with commas and closes with ";": header 77, code 1 and the field
// "a" give "77,1,a;". Fields go in unescaped, so a ";" inside one would end the frame early. The
// code's type is a template parameter because the codes come from several enums.
template <typename Code>
std::string Frame(int header, Code code, const std::vector<std::string>& fields) {
  std::string frame = std::to_string(header) + "," + std::to_string(static_cast<int>(code));
  for (const std::string& field : fields) frame += "," + field;
  return frame + ";";
}

// The rank repeats every 13 indices and the suit changes every 13, wrapping after 52. Index 17
// gives rank 17 % 13 = 4 and suit 17 / 13 = 1, so "6H". The index must not be negative.
std::string Card(int index) {
  static constexpr const char* kRanks[] = {"2", "3", "4", "5", "6", "7", "8", "9", "T", "J", "Q", "K", "A"};
  static constexpr const char* kSuits[] = {"S", "H", "D", "C"};
  return std::string(kRanks[index % 13]) + kSuits[(index / 13) % 4];
}

// The text a server sends for one game: the welcome and seating, then ten hands of dealing,
// bidding, the trump and thirteen tricks, with heartbeat echoes, chat and the scores between.
std::string GameText() {
  // Lobby frames carry this header where the game's frames carry the game id, so both kinds mix in
  // one stream.
  const int lobby = static_cast<int>(LobbyCode::LOBBY_HEADER);
  std::string text = Frame(lobby, LobbyCode::WELCOME_TO_LOBBY, {std::to_string(kMember), "0", "1"});
  text += Frame(kGameId, UI::GAME_CREATED_AND_READY, {"1", "4", "31", "0"});
  for (int seat = 0; seat < 4; ++seat) {
    text += Frame(kGameId, UI::NEW_MEMBER_DATA,
                  {std::to_string(seat), std::to_string(kMember + seat), "Player" + std::to_string(seat),
                   "12", "https://cdn.example/avatars/" + std::to_string(kMember + seat) + ".png", "0", "1"});
    text += Frame(kGameId, UI::READY_PLAYER, {std::to_string(seat), "1"});
  }
  for (int hand = 0; hand < 10; ++hand) {
    text += Frame(kGameId, Msg::GameState, {"2", std::to_string(hand)});
    std::vector<std::string> cards = {"0"};
    // Steps of 4 span 48 indices, less than a deck of 52, so the thirteen cards of a hand differ.
    // The start moves by 7 per hand; the last index, 9 * 7 + 48 = 111, wraps to "9S".
    for (int c = 0; c < 13; ++c) cards.push_back(Card(hand * 7 + c * 4));
    text += Frame(kGameId, UI::PLAYER_X_CARDS, cards);
    for (int seat = 0; seat < 4; ++seat) {
      text += Frame(kGameId, UI::REQUEST_PLAYER_X_BET, {std::to_string(seat), "15"});
      text += Frame(kGameId, UI::PLAYER_X_BETTED, {std::to_string(seat), std::to_string(7 + seat % 3)});
    }
    text += Frame(kGameId, UI::REQUEST_PLAYER_X_SUIT, {"2", "15"});
    text += Frame(kGameId, UI::PLAYER_X_PICKED_SUIT, {"2", "H"});
    text += Frame(kGameId, UI::KOLVISA_DETAILS, {"2", "H", "9"});
    for (int trick = 0; trick < 13; ++trick) {
      for (int seat = 0; seat < 4; ++seat) {
        text += Frame(kGameId, UI::REQUEST_PLAYER_X_PLAY, {std::to_string(seat), "15"});
        // The index runs from 0 to 51 over the thirteen tricks, so each card is played once per
        // hand. The plays do not follow the cards dealt above; only the shape of the text matters
        // here.
        text += Frame(kGameId, UI::PLAYER_X_PLAYED_CARD, {std::to_string(seat), Card(trick * 4 + seat)});
      }
      text += Frame(kGameId, UI::ROUND_X_WINNER, {std::to_string(trick % 4), std::to_string(trick + 1)});
      // True for tricks 0, 5 and 10: three echoes per hand, placed between game frames.
      if (trick % 5 == 0)
        text += Frame(lobby, LobbyCode::Heartbeat, {"0", std::to_string(1700000000 + trick)});
      if (trick % 6 == 0)
        text += Frame(kGameId, UI::CHAT, {std::to_string(trick % 4), "well played partner"});
    }
    text += Frame(kGameId, UI::ROUND_COMPLETED, {std::to_string(hand + 1)});
    text += Frame(kGameId, UI::TEAMS_SCORE, {std::to_string(hand * 9), std::to_string(hand * 7)});
    text += Frame(kGameId, UI::GAME_SCORES, {"0", "31", std::to_string(hand * 9), std::to_string(hand * 7)});
  }
  text += Frame(kGameId, UI::GAME_OVER_SHEET, {"0", "1", "31", "24", "1800", "20", "3"});
  return text;
}

// Copies the text into pieces of `size` bytes, the last one shorter if the length does not divide
// evenly. Cuts fall anywhere, also inside a frame. `size` must be above zero or the loop would not
// advance. The benchmarks call this before their timed loop, so the copying is not measured.
std::vector<std::string> Chunks(const std::string& text, std::size_t size) {
  std::vector<std::string> chunks;
  for (std::size_t at = 0; at < text.size(); at += size) chunks.push_back(text.substr(at, size));
  return chunks;
}

// What a frame's receiver does at the least: looks at it.
struct Sink {
  std::size_t frames = 0;
  std::size_t bytes = 0;
  void operator()(std::string_view frame) {
    ++frames;
    bytes += frame.size();
    // Makes the compiler treat the pointer as used, so the splitting work cannot be optimised
    // away.
    benchmark::DoNotOptimize(frame.data());
  }
};

// The baseline: memchr for ";" in each chunk, the unfinished frame carried in a string; no
// dropped bytes, no cap.
class MemchrSplit {
 public:
  // Hands each finished frame to the sink without its ";". Fed "77,1" and then ",a;", it carries
  // "77,1" over the first call and delivers "77,1,a" in the second. The view is good only during
  // the sink call: it points into the chunk or into carry_, which is cleared right after.
  void Feed(std::string_view chunk, Sink& sink) {
    const char* at = chunk.data();
    const char* const end = at + chunk.size();
    while (at < end) {
      const auto* separator =
          static_cast<const char*>(std::memchr(at, ';', static_cast<std::size_t>(end - at)));
      if (separator == nullptr) {
        // No separator left: the tail waits in carry_ for the next chunk, behind whatever is
        // already there.
        carry_.append(at, end);
        return;
      }
      if (carry_.empty()) {
        // With nothing carried, a whole frame is passed straight from the chunk without a copy. An
        // empty one, as between the two marks of ";;", is not delivered.
        if (separator > at) sink(std::string_view(at, static_cast<std::size_t>(separator - at)));
      } else {
        // Appends nothing when the ";" is the chunk's first byte; the carried text is then the
        // whole frame.
        carry_.append(at, separator);
        sink(carry_);
        carry_.clear();
      }
      at = separator + 1;
    }
  }

 private:
  std::string carry_;
};

// The sink counts over all iterations, so dividing by them gives the frames of one pass. That
// figure should be the same for every chunk size of one splitter.
void Report(benchmark::State& state, std::size_t textBytes, const Sink& sink) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(textBytes));
  state.counters["frames"] = static_cast<double>(sink.frames) / static_cast<double>(state.iterations());
}

void BM_SplitGame_FrameSplitter(benchmark::State& state) {
  const std::string text = GameText();
  const std::vector<std::string> chunks = Chunks(text, static_cast<std::size_t>(state.range(0)));
  Sink sink;
  for (auto _ : state) {
    // A new splitter each iteration, so its construction is timed too and no unfinished frame
    // passes from one pass to the next.
    FrameSplitter splitter;
    for (const std::string& chunk : chunks) splitter.Feed(chunk, sink, [] {});
  }
  Report(state, text.size(), sink);
}
BENCHMARK(BM_SplitGame_FrameSplitter)->Arg(1)->Arg(7)->Arg(4096)->Unit(benchmark::kMicrosecond);

// Same text, chunk sizes and sink as the run above, so the difference between the two is the
// splitter alone.
void BM_SplitGame_Memchr(benchmark::State& state) {
  const std::string text = GameText();
  const std::vector<std::string> chunks = Chunks(text, static_cast<std::size_t>(state.range(0)));
  Sink sink;
  for (auto _ : state) {
    MemchrSplit splitter;
    for (const std::string& chunk : chunks) splitter.Feed(chunk, sink);
  }
  Report(state, text.size(), sink);
}
BENCHMARK(BM_SplitGame_Memchr)->Arg(1)->Arg(7)->Arg(4096)->Unit(benchmark::kMicrosecond);

// One frame of N bytes without a ";" until its end, in 4096-byte chunks; past the cap the
// splitter skips the rest of it.
void BM_LongFrame_FrameSplitter(benchmark::State& state) {
  const auto length = static_cast<std::size_t>(state.range(0));
  std::vector<std::string> chunks = Chunks("77,1," + std::string(length, 'x'), 4096);
  // The end mark comes in a chunk of its own, so the splitter gets all the others without meeting
  // a separator.
  chunks.push_back(";");
  Sink sink;
  for (auto _ : state) {
    FrameSplitter splitter;
    for (const std::string& chunk : chunks) splitter.Feed(chunk, sink, [] {});
  }
  // Counts only the filler; the five bytes of "77,1," and the final ";" are too few to matter at
  // 16 KiB and up.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(length));
  state.SetComplexityN(static_cast<std::int64_t>(length));
}
// Five lengths, each four times the last: 16 KiB, 64 KiB, 256 KiB, 1 MiB and 4 MiB. The complexity
// fit compares their times with a straight line in the length given to SetComplexityN.
BENCHMARK(BM_LongFrame_FrameSplitter)
    ->RangeMultiplier(4)
    ->Range(16 << 10, 4 << 20)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
