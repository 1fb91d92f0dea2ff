// The after-game offer reads the chance the developer log mail, two folders below, sets.
#include "shop/AfterGameRV.h"

#include <gtest/gtest.h>

#include "platform/engine/SceneObject.h"
#include "tests/support/TestEngine.h"
#include "ui/dialogs/EmailDataLog.h"

namespace {

TEST(AfterGameRVTest, TheChanceIsSeventyPercentUntilTheDeveloperLogMailMakesItCertain) {
  testing_support::TestEngine engine;
  EXPECT_FLOAT_EQ(AfterGameRV::chanceToShow, 0.7f);
  platform::SceneObject::Create("Trigger").AddComponent<EmailDataLog>().MailIt();
  EXPECT_FLOAT_EQ(AfterGameRV::chanceToShow, 1.0f);
}

}  // namespace
