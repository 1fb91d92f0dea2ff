// The generic dialogue box in Arabic as the player sees it: its real layout drawn by the software
// renderer and compared with golden pictures. The title and the message read right to left with
// joined letters, and a message that wraps keeps its first words on its top line, flush right.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/image/Image.h"
#include "platform/render/ScreenCapture.h"
#include "platform/text/ArabicShaper.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/UIRoot.h"
#include "tests/platform/render/Golden.h"
#include "tests/support/TestEngine.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using Type = GenericDialogueBox::ButtonType;
using platform::SceneObject;
using testing_support::TestEngine;

// "Your connection to the server was lost. Check your network and try again."
const std::string kTwoLineMessage =
    "\xD8\xA7\xD9\x86\xD9\x82\xD8\xB7\xD8\xB9 \xD8\xA7\xD9\x84\xD8\xA7\xD8\xAA\xD8\xB5\xD8\xA7\xD9\x84 "
    "\xD8\xA8\xD8\xA7\xD9\x84\xD8\xAE\xD8\xA7\xD8\xAF\xD9\x85\xD8\x8C "
    "\xD8\xAA\xD8\xAD\xD9\x82\xD9\x82 \xD9\x85\xD9\x86 \xD8\xA7\xD9\x84\xD8\xB4\xD8\xA8\xD9\x83\xD8\xA9 "
    "\xD9\x88\xD8\xAD\xD8\xA7\xD9\x88\xD9\x84 \xD9\x85\xD8\xB1\xD8\xA9 "
    "\xD8\xA3\xD8\xAE\xD8\xB1\xD9\x89";

// Draws the dialogue in Arabic at a fixed 960 by 540 and compares the frame with a stored picture.
// SetUp prepares the screen, the language and a tagged root, Show opens a box under that root and
// waits out its slide, and ExpectGoldenFrame captures the result. Each test checks the text or its
// layout before the picture, so a failure there points at the cause more closely than a differing
// image.
class GenericDialogueBoxPicture : public testing::Test {
 protected:
  void SetUp() override {
    // The size is set before UpdateScale below, so the root scales itself for this screen.
    platform::Screen::SetSize(960, 540);
    platform::Resources::SetRoot(TestEngine::GameResources());
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::AR);
    SceneObject& root = SceneObject::Create("DialogueUI");
    // CreateDialogue finds its parent by the tag; the name alone would not do.
    root.SetTag("DialogueUI");
    root.AddComponent<platform::UIRoot>().UpdateScale();
    root.AddComponent<platform::Panel>();
  }
  // Language and screen size are static state that outlives the fixture, so both are put back for
  // the tests that follow.
  void TearDown() override {
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
  }

  // Opened and slid in.
  GenericDialogueBox* Show(const std::string& title, const std::string& message,
                           const std::vector<Type>& buttons) {
    // The -1 leaves the panel at the depth its layout gives it.
    GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
    if (!box) return nullptr;
    box->DialogueShow(title, message, buttons);
    // Half a second is longer than the slide, so the picture shows the box at rest.
    engine.Step(0.5);
    return box;
  }

  // Returns null both for a missing object and for an object without a label, so callers assert on
  // the result before using it.
  static platform::Label* LabelAt(GenericDialogueBox& box, const std::string& path) {
    SceneObject* object = box.object().Find("dialogueParent/" + path);
    return object ? object->GetComponent<platform::Label>() : nullptr;
  }

  void ExpectGoldenFrame(const std::string& name) {
    engine.RunFrames(1);
    render_tests::ExpectGolden(platform::ScreenCapture::CaptureFrame(), name);
  }

  TestEngine engine;
};

TEST_F(GenericDialogueBoxPicture, TheArabicExitDialogReadsRightToLeftWithJoinedLetters) {
  const std::string title = platform::Localization::Get("INFO");
  // Makes sure an Arabic term was found; a fallback in Latin letters would leave the shaping
  // untested.
  ASSERT_TRUE(platform::ArabicShaper::ContainsArabic(title));
  GenericDialogueBox* box = Show(title, platform::Localization::Get("EXIT_GAME"), {Type::OK, Type::CANCEL});
  ASSERT_NE(box, nullptr);
  platform::Label* shownTitle = LabelAt(*box, "LabelOptions");
  ASSERT_NE(shownTitle, nullptr);
  EXPECT_EQ(shownTitle->Text(), platform::ArabicShaper::Shape(title)) << "the title is fixed once";
  ExpectGoldenFrame("dialog_arabic_exit");
}

TEST_F(GenericDialogueBoxPicture, ATwoLineArabicMessageKeepsItsLinesInReadingOrderFlushRight) {
  GenericDialogueBox* box = Show(platform::Localization::Get("INFO"), kTwoLineMessage, {Type::OK});
  ASSERT_NE(box, nullptr);
  platform::Label* message = LabelAt(*box, "RtlText");
  ASSERT_NE(message, nullptr);
  const platform::LaidOutText& laid = message->layout();
  ASSERT_EQ(laid.lines.size(), 2u);
  const std::string shaped = platform::ArabicShaper::Shape(kTwoLineMessage);
  // The wrap takes the space at the break, so it is put back before comparing. Lines in the wrong
  // order would join to a different text.
  EXPECT_EQ(laid.lines[0] + " " + laid.lines[1], shaped) << "the top line holds the first words";
  // The right edge is the largest position plus advance among the glyphs of the second line, whose
  // index is 1. It may differ from the label's width by one unit at most.
  float right = 0;
  for (const auto& glyph : laid.glyphs)
    if (glyph.line == 1) right = std::max(right, glyph.position.x + glyph.advance);
  EXPECT_NEAR(right, static_cast<float>(message->width()), 1.0f) << "the short last line is flush right";
  ExpectGoldenFrame("dialog_arabic_two_lines");
}

}  // namespace
