// Developer mode at start: the layout's switch, or a developer machine's setting.
#include <gtest/gtest.h>

#include <string>

#include "core/GameManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/settings/Settings.h"
#include "tests/support/TestEngine.h"

namespace {

// Starts a GameManager in a fresh engine for each pairing of setting and layout switch and reads
// the mode afterwards. Either one alone is enough, and of the setting texts tried only "1" turns
// it on; "yes" does not.
TEST(GameManagerDeveloperMode, TheSettingOrTheLayoutsSwitchStartsInDeveloperMode) {
  struct Case {
    const char* setting;
    bool layoutSwitch;
    bool devMode;
  };
  for (const Case& c :
       {Case{"0", false, false}, Case{"1", false, true}, Case{"0", true, true}, Case{"yes", false, false}}) {
    SCOPED_TRACE(std::string(c.setting) + (c.layoutSwitch ? " with the switch" : ""));
    testing_support::TestEngine engine;
    platform::Settings::Override("DeveloperMode", c.setting);
    auto& manager = platform::SceneObject::Create("GameManager").AddComponent<GameManager>();
    // Set after AddComponent and still obeyed, so the switch is read no earlier than the frames
    // that follow.
    manager.startInDevMode = c.layoutSwitch;
    engine.RunFrames(2);
    EXPECT_EQ(GameManager::isDevMode(), c.devMode);
  }
}

}  // namespace
