// A label that shows a localisation term follows the interface language, shaped when Arabic.
#include "ui/widgets/LocalizedText.h"

#include <gtest/gtest.h>

#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/ArabicShaper.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Label.h"
#include "tests/support/TestEngine.h"

namespace {

using testing_support::TestEngine;

TEST(LocalizedTexts, ShowTheirTermAndFollowTheLanguage) {
  TestEngine engine;
  platform::Resources::SetRoot(TestEngine::GameResources());
  platform::Localization::Reset();
  ASSERT_TRUE(platform::Localization::SetLanguage("English"));
  platform::SceneObject& o = platform::SceneObject::Create("Caption");
  auto& label = o.AddComponent<platform::Label>();
  o.AddComponent<LocalizedText>().key = "LOGIN_GUEST";
  engine.RunFrames(1);
  EXPECT_EQ(label.Text(), platform::Localization::Get("LOGIN_GUEST"));
  ASSERT_TRUE(platform::Localization::SetLanguage("Arabic"));
  engine.RunFrames(1);
  EXPECT_EQ(label.Text(), platform::ArabicShaper::Shape(platform::Localization::Get("LOGIN_GUEST")));
  EXPECT_NE(label.Text(), platform::Localization::GetIn("English", "LOGIN_GUEST"));
}

}  // namespace
