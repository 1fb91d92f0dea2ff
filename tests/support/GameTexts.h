// Screens built from the game's own layouts, in English: the resource root of the game, and its
// English tables read afresh rather than those an earlier test read from a root of its own.
#pragma once

#include "core/UserPrefs.h"
#include "platform/engine/Resources.h"
#include "platform/text/Localization.h"
#include "tests/support/TestEngine.h"

namespace testing_support {

// False when the English tables do not load.
[[nodiscard]] inline bool UseGameTextsInEnglish() {
  platform::Resources::SetRoot(TestEngine::GameResources());
  UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
  platform::Localization::Reset();
  return platform::Localization::SetLanguage("English");
}

}  // namespace testing_support
