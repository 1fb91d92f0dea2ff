// Frames of a full card table: the thirteen hand cards relaxing in their fan, three cards of the
// other seats in flight, a trick swept to its winner, a finger down on the hand with its ray, and
// a turn's ring filling. One iteration is a whole trick of 45 frames; the figure is per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>

#include "bench/BenchDataDir.h"
#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/StaticReset.h"
#include "table/Card.h"
#include "table/CardsController.h"
#include "table/GamePlay.h"

namespace {

constexpr int kFramesPerTrick = 45;

void SeatThePlayer() {
  UserPrefs::SetMemberId(4711);
  UserPrefs::MemberInfo.Id = 4711;
  UserPrefs::GameSettings.GameId = 77;
  UserPrefs::GameSettings.gameType = GameSettingsBO::GAMETYPE::INVITE_TO_GAME;
  CurrentGameBO& game = UserPrefs::CurrentGame.emplace();
  game.GameId = 77;
  game.PlayerSit = true;
  game.PlayerSeat = 0;
  game.PlayerState.Player0ID = 4711;
  game.PlayerState.Seat0State = game.PlayerState.Seat1State = game.PlayerState.Seat2State =
      game.PlayerState.Seat3State = true;
  const char* codes[] = {"2S", "3H", "4C", "5D", "6S", "7H", "8C", "9D", "10S", "JH", "QC", "KD", "AS"};
  for (std::size_t i = 0; i < 13; ++i) game.Cards.Seat0Cards[i] = codes[i];
}

// The component on the screen's object at `path`; null when the layout lacks either.
template <typename T>
T* ComponentAt(platform::SceneObject* screen, std::string_view path) {
  platform::SceneObject* object = screen ? screen->Find(path) : nullptr;
  return object ? object->GetComponent<T>() : nullptr;
}

void BM_TableFrame(benchmark::State& state) {
  // Google Benchmark runs this function several times in one process: each run starts from the
  // statics a fresh process has, as every test does.
  platform::StaticReset::RunAll();
  const bench::BenchDataDir dir;
  auto clock = std::make_unique<platform::ManualClock>();
  platform::ManualClock* manual = clock.get();
  platform::Engine engine(std::move(clock));
  const platform::ConsoleCapture quiet(true);
  platform::Resources::SetRoot(KOLVISA_BENCH_RESOURCES);
  SeatThePlayer();
  platform::SceneObject* screen = platform::Resources::Instantiate("GamePlay/GamePlay");
  GamePlay* play = ComponentAt<GamePlay>(screen, "GamePanel");
  CardsController* hand = ComponentAt<CardsController>(screen, "HandPlace/CardHandHolder");
  if (!play || !hand) {
    state.SkipWithError("the table layout did not build");
    return;
  }
  auto frame = [&] {
    manual->Advance(1.0 / 30);
    engine.RunFrame();
  };
  frame();
  for (auto _ : state) {
    hand->DisplayPlayerCards();
    hand->ActivatePlayerCards("A", true);
    play->ActivateTimer(0, GamePlayTimerRequest::PLAYING_STATE);
    platform::Input::TouchDown(0, {960, 240});
    frame();
    for (int seat = 1; seat <= 3; ++seat) hand->PlayerPlayedCard(seat, "KH", false);
    for (int f = 1; f < 10; ++f) frame();
    hand->CollectGameState(2);
    for (int f = 10; f < kFramesPerTrick; ++f) frame();
    platform::Input::TouchUp(0, {960, 240});
    frame();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * (kFramesPerTrick + 1));
  platform::Destroy(screen);
  frame();
}
BENCHMARK(BM_TableFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
