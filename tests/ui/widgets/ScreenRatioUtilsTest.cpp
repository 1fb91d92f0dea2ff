// Screen-shape answers for the screens the layouts adapt to.
#include "ui/widgets/ScreenRatioUtils.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/widgets/Screen.h"
#include "tests/support/TestEngine.h"

namespace {

// Each case resizes the shared screen and only then asks the five questions, so an answer kept
// from an earlier size would fail the next case.
TEST(ScreenRatioUtilsTest, ShapesOfKnownScreens) {
  testing_support::TestEngine engine;
  struct Case {
    int w, h;
    const char* ratio;
    bool iphoneX, ipad2, iphone4OrLower, iphone4;
  };
  // The rows sit close to the limits of width over height: 1.6 is still 4x3 while 1.7 is already
  // 16x9, and 2340x1080 (about 2.167) counts as iPhone X while 2.2 does not.
  const Case cases[] = {
      {1920, 1080, "16x9", false, false, false, false},  // 1.777...
      {2048, 1536, "4x3", false, true, true, false},     // 1.333...
      {960, 640, "4x3", false, false, true, true},       // 1.5 exactly
      {2436, 1125, "16x9", true, false, false, false},   // 2.165...
      {2340, 1080, "16x9", true, false, false, false},   // 2.166...
      {1024, 768, "4x3", false, true, true, false},
      {1280, 800, "4x3", false, false, false, false},    // 1.6
      {2200, 1000, "16x9", false, false, false, false},  // 2.2 is not inside
      {1700, 1000, "16x9", false, false, false, false},  // 1.7 counts as wide
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    platform::Screen::SetSize(c.w, c.h);
    EXPECT_EQ(ScreenRatioUtils::GetScreenRatio(), c.ratio);
    EXPECT_EQ(ScreenRatioUtils::isIphoneXRatio(), c.iphoneX);
    EXPECT_EQ(ScreenRatioUtils::isIpad2Ratio(), c.ipad2);
    EXPECT_EQ(ScreenRatioUtils::isIphone4OrLower(), c.iphone4OrLower);
    EXPECT_EQ(ScreenRatioUtils::isIphone4(), c.iphone4);
  }
  // The size is set through a static call, so it is put back for later tests. The checks above are
  // EXPECTs, whose failure still lets this line run.
  platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
}

}  // namespace
