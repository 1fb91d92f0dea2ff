// The in-app dialog as the player sees it: its real layout drawn by the software renderer and
// compared with a golden picture.
#include <gtest/gtest.h>

#include "core/UserPrefs.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/image/Image.h"
#include "platform/render/ScreenCapture.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/UIRoot.h"
#include "tests/platform/render/Golden.h"
#include "tests/support/TestEngine.h"
#include "ui/dialogs/InAppDialogBox.h"

namespace {

using testing_support::TestEngine;

// The engine is a member, so it exists before SetUp builds the scene and is destroyed after
// TearDown has run.
class InAppDialogBoxPicture : public testing::Test {
 protected:
  void SetUp() override {
    // The size is set before the root is created and scaled, so the whole scene is built at 960 by
    // 540, the frame the golden picture is compared with.
    platform::Screen::SetSize(960, 540);
    platform::Resources::SetRoot(TestEngine::GameResources());
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    platform::SceneObject& root = platform::SceneObject::Create("DialogueUI");
    root.SetTag("DialogueUI");
    root.AddComponent<platform::UIRoot>().UpdateScale();
    root.AddComponent<platform::Panel>();
  }
  void TearDown() override {
    // The screen size is static and outlives the fixture, so without this later tests in the same
    // process would run at 960 by 540.
    platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
  }

  TestEngine engine;
};

TEST_F(InAppDialogBoxPicture, ATwoButtonDialogShowsItsTitleTextAndBothLabelsOnTheDefaultBackground) {
  InAppDialogBox::InAppDialogBoxDefinition d;
  d.pixelWidth = 720;
  d.pixelHeight = 380;
  d.title = "Weekend offer";
  d.showTitle = true;
  d.showCloseBtn = true;
  d.text = "Double crystals on every pack until Sunday.";
  d.showText = true;
  d.showActionButton = true;
  d.showActionButtonBg = true;
  d.actionButtonLabel = "Shop";
  d.actionButtonAction = InAppDialogBox::ExtraAction::OpenCrystalShop;
  d.numButtons = 2;
  InAppDialogBox* box = InAppDialogBox::CreateDialogue(0);
  ASSERT_NE(box, nullptr);
  box->Setup(d, std::nullopt);
  box->Open();
  // The dialog slides in after Open, so 0.6 seconds pass before the capture; a shorter step could
  // catch the panel on its way. One more frame then runs before the picture is taken.
  engine.Step(0.6);
  engine.RunFrames(1);
  render_tests::ExpectGolden(platform::ScreenCapture::CaptureFrame(), "in_app_dialog_two_buttons");
}

}  // namespace
