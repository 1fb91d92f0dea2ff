// The developer panel built from its real scene: the action-toggle order, the clipboard round
// trip, the button inputs, both sizings and the guard that keeps its own control updates from
// sizing again.
#include "ui/dialogs/DialogBoxEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/UserPrefs.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/vendor/Clipboard.h"
#include "platform/vendor/Vendor.h"
#include "platform/widgets/Camera.h"
#include "platform/widgets/InputField.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Toggle.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::SceneObject;
using testing_support::TestEngine;
using Action = InAppDialogBox::ExtraAction;

// Drives the panel through its own widgets and reads the outcome from boxDefinition or from the
// text it exports. SetUp loads the scene and borrows the editor from it, so the pointer is good
// only while that scene lives. A test sets toggles, inputs or sliders, whose change handlers
// update the definition at once. The clipboard is shared between Export, Import and the helper
// below, so the order of those calls matters.
struct DialogBoxEditorTest : ::testing::Test {
  TestEngine engine;
  DialogBoxEditor* editor = nullptr;

  void SetUp() override {
    platform::Resources::SetRoot(TestEngine::GameResources());
    ASSERT_TRUE(platform::Resources::LoadScene("DialogBoxEditor"));
    engine.RunFrames(2);
    editor = platform::Scene::FindObjectOfType<DialogBoxEditor>();
    // A fatal failure in SetUp keeps the test body from running, which is why the bodies use the
    // editor without a null check.
    ASSERT_NE(editor, nullptr);
  }

  // A null component counts as inactive, and a control that is itself on still counts as inactive
  // under a switched-off parent.
  static bool Active(const platform::Component* c) { return c && c->object().activeInHierarchy(); }
  // Overwrites the clipboard with the current definition and returns that text, so two definitions
  // can be compared as strings.
  std::string Exported() {
    editor->Export();
    return platform::Vendor<platform::Clipboard>::Get()->GetText();
  }
};

// Where two toggles are on, the expected action belongs to the second one listed. The rows chain
// neighbours together: league over leaderboard, VIP shop over league, and so on up to the help
// desk. The last row sets the two ends of the chain against each other.
TEST_F(DialogBoxEditorTest, TheFirstSwitchedOnActionTogglePicksTheAction) {
  struct Case {
    // Pointers to members let the table name the toggles without an editor; they are applied to it
    // inside the loop.
    std::vector<platform::Ref<platform::Toggle> DialogBoxEditor::*> on;
    Action expected;
  } cases[] = {
      {{}, Action::None},
      {{&DialogBoxEditor::_actionOpenLeaderboard}, Action::OpenLeaderBoard},
      {{&DialogBoxEditor::_actionOpenLeaderboard, &DialogBoxEditor::_actionOpenLeague}, Action::OpenLeague},
      {{&DialogBoxEditor::_actionOpenLeague, &DialogBoxEditor::_actionOpenVipShop}, Action::OpenVipShop},
      {{&DialogBoxEditor::_actionOpenVipShop, &DialogBoxEditor::_actionOpenCrystalShop},
       Action::OpenCrystalShop},
      {{&DialogBoxEditor::_actionOpenCrystalShop, &DialogBoxEditor::_actionDirectPurchase},
       Action::OpenDirectPurchase},
      {{&DialogBoxEditor::_actionDirectPurchase, &DialogBoxEditor::_actionOpenURL}, Action::OpenURL},
      {{&DialogBoxEditor::_actionOpenURL, &DialogBoxEditor::_actionOpenHelpDesk}, Action::OpenHelpDesk},
      {{&DialogBoxEditor::_actionOpenLeaderboard, &DialogBoxEditor::_actionOpenHelpDesk},
       Action::OpenHelpDesk},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // The rows share one editor and toggles keep their state, so all seven go off first and a row
    // stands for exactly the toggles it lists.
    for (auto member : {&DialogBoxEditor::_actionOpenLeaderboard, &DialogBoxEditor::_actionOpenLeague,
                        &DialogBoxEditor::_actionOpenVipShop, &DialogBoxEditor::_actionOpenCrystalShop,
                        &DialogBoxEditor::_actionDirectPurchase, &DialogBoxEditor::_actionOpenURL,
                        &DialogBoxEditor::_actionOpenHelpDesk})
      (editor->*member)->SetValue(false);
    for (auto member : cases[i].on) (editor->*member)->SetValue(true);
    EXPECT_EQ(editor->boxDefinition.actionButtonAction, cases[i].expected) << "case " << i;
  }
}

TEST_F(DialogBoxEditorTest, ExportThenImportGivesAnEqualDefinition) {
  editor->_numButtons->SetValue("2");
  editor->_btn2Text->SetValue("Help");
  // The newline ends the typing and is not part of the text: the title is expected back without
  // it.
  editor->_titleInput->Type("Weekend offer\n");
  editor->_actionOpenURL->SetValue(true);
  editor->_actionParamInput->SetValue("https://example.org/offer");
  const std::string exported = Exported();
  // Resetting between export and import means the second export can match the first only if Import
  // really read the clipboard.
  editor->boxDefinition = DialogBoxEditor::InitialDefinition();
  editor->Import();
  EXPECT_EQ(Exported(), exported);
  EXPECT_EQ(editor->_titleInput->value(), "Weekend offer");
  EXPECT_TRUE(editor->_actionOpenURL->value());
  EXPECT_TRUE(Active(editor->_btn2Text.get()));
}

TEST_F(DialogBoxEditorTest, ClipboardJunkChangesNothingAndIsLogged) {
  const std::string before = Exported();
  // Three ways to be wrong: text that is no JSON, JSON that is not an object, and an object whose
  // numButtons has the wrong type. Exported() replaces the clipboard text, so the junk is set anew
  // on each pass.
  for (const char* junk : {"not json", "[1, 2]", R"({"numButtons": "two"})"}) {
    platform::Vendor<platform::Clipboard>::Get()->SetText(junk);
    editor->Import();
    EXPECT_EQ(Exported(), before) << junk;
    EXPECT_NE(
        UserPrefs::DataToEmail.Text().find("[DialogBoxEditor]: the clipboard holds no dialog definition"),
        std::string::npos)
        << junk;
  }
}

TEST_F(DialogBoxEditorTest, NumberOfButtonsShowsTheSecondAndThirdInputs) {
  // Zero comes after three, so inputs that were showing have to be hidden again.
  for (int n : {1, 2, 3, 0}) {
    editor->_numButtons->SetValue(std::to_string(n));
    EXPECT_EQ(editor->boxDefinition.numButtons, n);
    EXPECT_EQ(Active(editor->_btn2Text.get()), n > 1) << n;
    EXPECT_EQ(Active(editor->_btn2Param.get()), n > 1) << n;
    EXPECT_EQ(Active(editor->_btn3Text.get()), n > 2) << n;
    EXPECT_EQ(Active(editor->_btn3Param.get()), n > 2) << n;
  }
}

TEST_F(DialogBoxEditorTest, SizeByPixelsKeepsTheAspectWhenAsked) {
  const float pw = platform::Camera::screenSize().x, ph = platform::Camera::screenSize().y;
  editor->_usePixelToggle->SetValue(true);
  editor->_widthInput->SetValue("600");
  editor->_heightInput->Type("\b\b\b300\n");
  EXPECT_EQ(editor->boxDefinition.pixelHeight, 300);
  // The ratio is height over width: 300 / 600 = 0.5. With the ratio kept, a width of 900 then
  // gives a height of 900 * 0.5 = 450.
  EXPECT_FLOAT_EQ(editor->_currentAspectRatio, 0.5f);
  editor->_keepImageARToggle->SetValue(true);
  EXPECT_FALSE(Active(editor->_heightInput.get()));
  // Three backspaces remove the 600 set above before 900 is typed.
  editor->_widthInput->Type("\b\b\b900\n");
  EXPECT_EQ(editor->boxDefinition.pixelWidth, 900);
  EXPECT_EQ(editor->boxDefinition.pixelHeight, 450);
  // Despite the name, the percent fields hold fractions of the camera's size, not values up to
  // 100.
  EXPECT_FLOAT_EQ(editor->boxDefinition.widthPercent, 900 / pw);
  EXPECT_FLOAT_EQ(editor->boxDefinition.heightPercent, 450 / ph);
  EXPECT_EQ(editor->_heightInput->value(), "450");
}

TEST_F(DialogBoxEditorTest, SizeByFractionOfTheCamerasPixels) {
  const float pw = platform::Camera::screenSize().x, ph = platform::Camera::screenSize().y;
  editor->_usePixelToggle->SetValue(false);
  editor->_heightSlider->SetValue(0.25f);
  editor->_widthSlider->SetValue(0.5f);
  editor->_widthSlider->SetValue(0.4f);
  // The cast drops the fraction: on a camera 1001 pixels wide, 0.4 gives 400.4 and 400 is kept.
  EXPECT_EQ(editor->boxDefinition.pixelWidth, static_cast<int>(0.4f * pw));
  EXPECT_EQ(editor->boxDefinition.pixelHeight, static_cast<int>(0.25f * ph));
  EXPECT_EQ(editor->_widthInput->value(), std::to_string(static_cast<int>(0.4f * pw)));
}

// The pixel sizes and the fractions disagree on purpose. If moving the slider to 0.9 sized the box
// again, pixelWidth would become 0.9 of the camera's width instead of staying 640.
TEST_F(DialogBoxEditorTest, CopyingIntoTheControlsDoesNotSizeAgain) {
  auto definition = DialogBoxEditor::InitialDefinition();
  definition.pixelWidth = 640;
  definition.pixelHeight = 200;
  definition.widthPercent = 0.9f;
  definition.heightPercent = 0.1f;
  editor->boxDefinition = definition;
  editor->CopyIntoControls();
  EXPECT_EQ(editor->boxDefinition.pixelWidth, 640) << "the slider's change did not size by fraction";
  EXPECT_EQ(editor->boxDefinition.pixelHeight, 200);
  EXPECT_FLOAT_EQ(editor->_widthSlider->value(), 0.9f);
  EXPECT_EQ(editor->_widthInput->value(), "640");
  // The guard must be down again after the copy, or later changes by the user would be ignored as
  // well.
  EXPECT_FALSE(editor->_resizing);
}

}  // namespace
