// One room catalogue reply of 200 rooms read by the reply parser, as it arrives from the REST
// service: parsed, every room read into the session store, and the raw reply cached.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/UserPrefs.h"
#include "net/parse/ParseManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/storage/Paths.h"
#include "tests/net/parse/ReplyFixtures.h"

namespace {

std::string CatalogueOf200Rooms() {
  nlohmann::json casual = nlohmann::json::array();
  nlohmann::json premium = nlohmann::json::array();
  for (int i = 0; i < 150; ++i)
    casual.push_back(reply_fixtures::CatalogueRoom(1000 + i, "Room_Casual_" + std::to_string(i)));
  for (int i = 0; i < 50; ++i)
    premium.push_back(reply_fixtures::CatalogueRoom(3000 + i, "Room_VIP_" + std::to_string(i)));
  return nlohmann::json{{"FFA", casual}, {"Premium", premium}, {"VIPArenaOpened", "True"}}.dump();
}

void BM_ParseRoomCatalogue200(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kolvisa-catalogue-bench";
  std::filesystem::create_directories(dir);
  platform::Paths::SetPersistentData(dir);
  platform::Engine engine(std::make_unique<platform::ManualClock>());
  const platform::ConsoleCapture quiet(true);
  const std::string reply = CatalogueOf200Rooms();
  for (auto _ : state) {
    ParseManager::ParseResponse(reply, ParseManager::ParserType::GAMEDATA_URL);
    benchmark::DoNotOptimize(UserPrefs::GameData.FFA);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(reply.size()));
  state.counters["reply_bytes"] = static_cast<double>(reply.size());
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ParseRoomCatalogue200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
