// The game's own atlases, as scripts/make-art.py writes them: a sprite whose rectangle leaves its
// picture is dropped when the atlas loads, and every screen that names it draws a placeholder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/widgets/Atlas.h"
#include "tests/support/TestEngine.h"

namespace {

using testing_support::TestEngine;

TEST(GameAtlasesTest, EveryAtlasLoadsWithAllItsSprites) {
  TestEngine engine;
  platform::Resources::SetRoot(TestEngine::GameResources());
  const std::filesystem::path folder = TestEngine::GameResources() / "atlases";
  int read = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".json") continue;
    const std::string name = entry.path().stem().string();
    platform::ConsoleCapture console;
    EXPECT_NE(platform::Atlas::Load(name), nullptr) << name;
    for (const platform::ConsoleLine& line : console.Lines()) ADD_FAILURE() << name << ": " << line.text;
    ++read;
  }
  EXPECT_GT(read, 0) << "no atlas under " << folder;
}

}  // namespace
