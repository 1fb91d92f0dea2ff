// One room catalogue reply of 200 rooms read by the reply parser, as it arrives from the REST
// service: parsed, every room read into the session store, and the raw reply cached.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/BenchDataDir.h"
#include "core/UserPrefs.h"
#include "net/parse/ParseManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "tests/net/parse/ReplyFixtures.h"

namespace {

// The same catalogue every time (`changed` 0), as the periodic sync mostly brings it, or a
// different one every time (`changed` 1), which rewrites the preference store.
void BM_ParseRoomCatalogue200(benchmark::State& state) {
  const bench::BenchDataDir dir;
  platform::Engine engine(std::make_unique<platform::ManualClock>());
  const platform::ConsoleCapture quiet(true);
  const std::string reply = reply_fixtures::CatalogueOf200Rooms();
  // Another room key of the same length: the same number of bytes to read.
  std::string other = reply;
  other.replace(other.find("Room_Casual_0"), 13, "Room_Casual_X");
  const bool changes = state.range(0) != 0;
  bool flip = false;
  for (auto _ : state) {
    flip = changes && !flip;
    ParseManager::ParseResponse(flip ? other : reply, ParseManager::ParserType::GAMEDATA_URL);
    benchmark::DoNotOptimize(UserPrefs::GameData.FFA);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(reply.size()));
  state.counters["reply_bytes"] = static_cast<double>(reply.size());
}
BENCHMARK(BM_ParseRoomCatalogue200)->ArgName("changed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
