// The retry-reimburse notice built from its real layout under a "DialogueUI" root: its text in
// both languages, its slide in and out beside the generic dialogue box's, its close button, and
// the notice as the player sees it.
#include "ui/dialogs/RetryReimburseDialogueBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/ScreenCapture.h"
#include "platform/text/ArabicShaper.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/UIRoot.h"
#include "platform/widgets/Widget.h"
#include "tests/platform/render/Golden.h"
#include "tests/support/TestEngine.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using platform::Ref;
using platform::SceneObject;
using testing_support::TestEngine;

// The path is found by climbing three parent directories from the fixture folder, so moving the
// fixtures to another depth breaks every test that needs the real layout.
std::filesystem::path GameResources() {
  return TestEngine::FixtureResources().parent_path().parent_path().parent_path() / "resources";
}

// Cases that should never read the Arabic name pass "-" for it, so a wrong pick shows up in the
// text at once.
ClosetItemsBO Item(int id, std::string name, std::string arabicName) {
  ClosetItemsBO item;
  item.Id = id;
  item.Name = std::move(name);
  item.Name_AR = std::move(arabicName);
  return item;
}

// "Golden shisha"
const std::string kArabicItem = "\xD8\xB4\xD9\x8A\xD8\xB4\xD8\xA9 \xD8\xB0\xD9\x87\xD8\xA8\xD9\x8A\xD8\xA9";

struct RetryReimburseDialogueBoxTest : ::testing::Test {
  TestEngine engine;
  SceneObject* dialogRoot = nullptr;

  void SetUp() override {
    platform::Resources::SetRoot(GameResources());
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    // Id 12 appears twice and is not the first entry. The expected name is always the golden one,
    // so the lookup has to go by id, not position, and stop at the first match.
    UserPrefs::ShishaItems =
        std::vector<ClosetItemsBO>{Item(7, "Silver shisha", "-"), Item(12, "Golden shisha", kArabicItem),
                                   Item(12, "Second twelve", "-")};
    // The notice finds its parent through this object's tag; the last plain test clears the tag to
    // show it.
    dialogRoot = &testing_support::CreateDialogueRoot();
  }
  // The language is static state, so a test that switched to Arabic must not leave it to the next
  // one.
  void TearDown() override { UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN); }

  // A missing object or widget gives -1, which no real alpha equals. Two missing backgrounds would
  // still compare equal to each other, which is why the slide test also checks the notice's alpha
  // against 1.
  static float BgAlpha(SceneObject* bg) {
    auto* widget = bg ? bg->GetComponent<platform::Widget>() : nullptr;
    return widget ? widget->alpha() : -1;
  }
};

struct TextCase {
  const char* name;
  UserPrefs::LangTypeEnum language;
  // Empty keeps the list from SetUp; it does not mean that no items exist. That state is asked for
  // with noItems, which wins over this field.
  std::vector<ClosetItemsBO> items;
  bool noItems;
  const char* productID;
  // What must stand in place of {1}; empty when the product id leads to no item.
  std::string itemName;
};

struct RetryReimburseText : RetryReimburseDialogueBoxTest, ::testing::WithParamInterface<TextCase> {};

TEST_P(RetryReimburseText, TheTextNamesTheCoinsAndTheItemInTheInterfaceLanguage) {
  const TextCase& c = GetParam();
  UserPrefs::ChangeLanguage(c.language);
  if (c.noItems) {
    // Drops the list itself, a different state from a list with no elements: the lookup must cope
    // with having nothing to walk.
    UserPrefs::ShishaItems.reset();
  } else if (!c.items.empty()) {
    UserPrefs::ShishaItems = c.items;
  }
  RetryReimburseDialogueBox* notice = RetryReimburseDialogueBox::CreateDialogue();
  ASSERT_NE(notice, nullptr);
  // The amounts are passed as ready text, so the comma in "1,500" must come through unchanged.
  // "30" occurs in neither the coins nor the item names, so finding it later could only mean that
  // the crystals leaked in.
  notice->DialogueShow("1,500", "30", c.productID);
  ASSERT_TRUE(notice->lblDesc);

  std::string expected = platform::Localization::Get("SUBS_RETRY_REIMB_POPUP_DESC");
  ASSERT_NE(expected.find("{0}"), std::string::npos);
  // Both placeholders are three characters long, hence the 3. With the English case the two steps
  // put "1,500" and then "Golden shisha" into the localized sentence.
  expected.replace(expected.find("{0}"), 3, "1,500");
  expected.replace(expected.find("{1}"), 3, c.itemName);
  // Shaping comes after both replacements, because it has to work on the finished sentence with
  // the item name in it. An unset language takes the Arabic name too, but its text is expected
  // unshaped.
  if (c.language == UserPrefs::LangTypeEnum::AR) expected = platform::ArabicShaper::Shape(expected);
  EXPECT_EQ(notice->lblDesc->Text(), expected);
  EXPECT_EQ(notice->lblDesc->Text().find("30"), std::string::npos) << "the crystals are not shown";
}

// The last three cases have an id that matches nothing, an id that is no number and no list at
// all. Each must still show the sentence, with an empty item name. The case names become test name
// suffixes, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RetryReimburseText,
    ::testing::Values(
        TextCase{"EnglishName", UserPrefs::LangTypeEnum::EN, {}, false, "12", "Golden shisha"},
        TextCase{"ArabicName", UserPrefs::LangTypeEnum::AR, {}, false, "12", kArabicItem},
        TextCase{"UnsetLanguageTakesArabic", UserPrefs::LangTypeEnum::None, {}, false, "12", kArabicItem},
        TextCase{"NoMatch", UserPrefs::LangTypeEnum::EN, {}, false, "13", ""},
        TextCase{"NotANumber", UserPrefs::LangTypeEnum::EN, {}, false, "twelve", ""},
        TextCase{"NoItemsLoaded", UserPrefs::LangTypeEnum::EN, {}, true, "12", ""}),
    [](const testing::TestParamInfo<TextCase>& param) { return std::string(param.param.name); });

TEST_F(RetryReimburseDialogueBoxTest, SlidesInAndOutFrameByFrameAsTheGenericDialogueBoxDoes) {
  RetryReimburseDialogueBox* notice = RetryReimburseDialogueBox::CreateDialogue();
  GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(false, -1);
  ASSERT_NE(notice, nullptr);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(notice->object().parent(), dialogRoot);
  notice->DialogueShow("100", "0", "12");
  box->DialogueShow("Info", "Message", {GenericDialogueBox::ButtonType::OK});
  // The raw pointers dangle once the dialogs are destroyed; these references turn false instead
  // and tell when it happens.
  Ref<SceneObject> noticeObject(&notice->object()), boxObject(&box->object());

  // Compares the sliding panel, the root object and the background's fade, so a difference in
  // easing, length or start frame fails on the frame where it first appears.
  auto expectSameFrame = [&](const char* phase, int frame) {
    EXPECT_NEAR(notice->dialogueParent->transform().position().y,
                box->dialogueParent->transform().position().y, 1e-3)
        << phase << " frame " << frame;
    EXPECT_NEAR(notice->object().transform().position().y, box->object().transform().position().y, 1e-3)
        << phase << " frame " << frame;
    EXPECT_NEAR(BgAlpha(notice->bg.get()), BgAlpha(box->bg.get()), 1e-4) << phase << " frame " << frame;
  };
  EXPECT_GT(notice->dialogueParent->transform().position().y, 540.0f) << "starts off screen";
  // Fourteen frames must cover the whole slide-in, since the panel has to be at rest straight
  // after the loop.
  for (int frame = 0; frame < 14; ++frame) {
    engine.RunFrames(1);
    expectSameFrame("in", frame);
  }
  EXPECT_NEAR(notice->dialogueParent->transform().position().y, 0.0f, 1e-3);
  EXPECT_EQ(BgAlpha(notice->bg.get()), 1.0f);

  notice->DestroyDialogue();
  box->DestroyDialogue();
  for (int frame = 0; frame < 10; ++frame) {
    engine.RunFrames(1);
    // Leaves before either raw pointer is used again once its object is gone. If only one dialog
    // has ended, the two checks after the loop still give the other just two more frames.
    if (!noticeObject || !boxObject) break;
    expectSameFrame("out", frame);
  }
  engine.RunFrames(2);
  EXPECT_FALSE(noticeObject) << "destroyed at the end of the slide-out";
  EXPECT_FALSE(boxObject);
}

TEST_F(RetryReimburseDialogueBoxTest, TheCloseButtonClosesItOnceAndItIsGoneAfterTheSlideOut) {
  RetryReimburseDialogueBox* notice = RetryReimburseDialogueBox::CreateDialogue();
  ASSERT_NE(notice, nullptr);
  notice->DialogueShow("100", "0", "12");
  Ref<SceneObject> shown(&notice->object());
  // Lets the slide-in finish, so the press meets a notice at rest.
  engine.Step(0.5);
  SceneObject* close = notice->object().Find("dialogueParent/CloseButton");
  ASSERT_NE(close, nullptr);
  auto* button = close->GetComponent<platform::Button>();
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->Click());
  EXPECT_TRUE(notice->isClosing());
  // The button still takes the press, but closing must not start over: the notice has to be gone
  // 0.5 s after the first press, with the second one changing nothing.
  ASSERT_TRUE(button->Click()) << "a second press while it slides out";
  engine.Step(0.3);
  EXPECT_TRUE(shown) << "still sliding out";
  engine.Step(0.2);
  EXPECT_FALSE(shown);
}

TEST_F(RetryReimburseDialogueBoxTest, WithoutADialogueRootThereIsNoNotice) {
  // The object stays in the scene and only loses its tag, so the null result shows that the tag is
  // what the lookup uses.
  dialogRoot->SetTag("");
  EXPECT_EQ(RetryReimburseDialogueBox::CreateDialogue(), nullptr);
}

// The notice drawn by the software renderer after its slide-in, compared with golden pictures.
struct RetryReimbursePicture : RetryReimburseDialogueBoxTest, ::testing::WithParamInterface<const char*> {};

TEST_P(RetryReimbursePicture, TheNoticeReadsInItsLanguage) {
  const std::string language = GetParam();
  platform::Screen::SetSize(960, 540);
  const bool arabic = language == "arabic";
  UserPrefs::ChangeLanguage(arabic ? UserPrefs::LangTypeEnum::AR : UserPrefs::LangTypeEnum::EN);
  // The root was created in SetUp at the earlier screen size, so its scale has to be worked out
  // again before the notice is built and drawn.
  dialogRoot->GetComponent<platform::UIRoot>()->UpdateScale();
  RetryReimburseDialogueBox* notice = RetryReimburseDialogueBox::CreateDialogue();
  ASSERT_NE(notice, nullptr);
  notice->DialogueShow("1,500", "0", "12");
  engine.Step(0.5);
  const platform::Image frame = platform::ScreenCapture::CaptureFrame();
  // The size is static state and is put back before the comparison, so a picture that differs
  // cannot leave the small screen behind.
  platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
  render_tests::ExpectGolden(frame, "retry_reimburse_" + language);
}

INSTANTIATE_TEST_SUITE_P(Languages, RetryReimbursePicture, ::testing::Values("english", "arabic"));

}  // namespace
