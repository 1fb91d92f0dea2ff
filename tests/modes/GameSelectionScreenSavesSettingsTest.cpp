// The home screen stores the session's settings when it opens, so an approved login that a road
// left in memory survives a restart.
#include <gtest/gtest.h>

#include "core/UserPrefs.h"
#include "modes/GameSelectionScreen.h"
#include "platform/engine/Console.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/storage/Prefs.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackRestSettings.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Prefs;
using testing_support::TestEngine;

TEST(GameSelectionScreenSavesSettingsTest, AnApprovedLoginIsOnDiskAfterTheHomeScreenOpened) {
  TestEngine engine;
  platform::ConsoleCapture console;
  testing_support::LoopbackHttpServer http;
  testing_support::UseLoopbackRestService(http.Url("/v0.1"));
  GameSelectionScreen::shouldHandleConnection = false;
  UserPrefs::SetMemberId(5150);
  UserPrefs::LogInApproved = 1;
  UserPrefs::LangType = UserPrefs::LangTypeEnum::AR;

  // Without the home screen nothing reached the disk.
  Prefs::Reload();
  EXPECT_FALSE(Prefs::HasKey("LogInApproved"));

  platform::SceneObject& home = platform::SceneObject::Create("GameSelectionScreen");
  home.AddComponent<GameSelectionScreen>();
  engine.RunFrames(2);
  platform::Scene::Destroy(&home);
  engine.RunFrames(1);

  // As a restart would: memory forgotten, the store read again.
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetInt("LogInApproved"), 1);
  EXPECT_EQ(Prefs::GetInt("MemberId"), 5150);
  EXPECT_EQ(Prefs::GetInt("LangType"), static_cast<int>(UserPrefs::LangTypeEnum::AR));
}

}  // namespace
