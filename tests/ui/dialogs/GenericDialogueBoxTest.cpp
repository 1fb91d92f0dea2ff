// The generic dialogue box built from its real layout under a "DialogueUI" root: filling,
// button layout, presses and their events, the slide in and out and its self-destruction.
#include "ui/dialogs/GenericDialogueBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/text/ArabicShaper.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/UIRoot.h"
#include "tests/support/TestEngine.h"

namespace {

using Type = GenericDialogueBox::ButtonType;
using platform::Ref;
using platform::SceneObject;
using testing_support::TestEngine;

std::filesystem::path GameResources() {
  // tests/fixtures/resources -> the source tree's resources
  return TestEngine::FixtureResources().parent_path().parent_path().parent_path() / "resources";
}

struct GenericDialogueBoxTest : ::testing::Test {
  TestEngine engine;
  SceneObject* dialogRoot = nullptr;

  void SetUp() override {
    platform::Resources::SetRoot(GameResources());
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    dialogRoot = &SceneObject::Create("DialogueUI");
    dialogRoot->SetTag("DialogueUI");
    dialogRoot->AddComponent<platform::UIRoot>();
    dialogRoot->AddComponent<platform::Panel>();
  }

  GenericDialogueBox* Open(bool destroyOnClick, const std::vector<Type>& buttons,
                           std::string message = "Leave?") {
    GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(destroyOnClick, -1);
    if (box) box->DialogueShow("Info", message, buttons);
    return box;
  }
  // Past the two frames after which the handler table exists.
  void Settle() { engine.RunFrames(3); }

  static SceneObject* Child(GenericDialogueBox& box, const std::string& path) {
    return box.object().Find("dialogueParent/" + path);
  }
  static bool Press(GenericDialogueBox& box, const std::string& path) {
    SceneObject* object = Child(box, path);
    auto* button = object ? object->GetComponent<platform::Button>() : nullptr;
    return button && button->Click();
  }
  static std::string Text(SceneObject* object) {
    auto* label = object ? object->GetComponent<platform::Label>() : nullptr;
    return label ? label->Text() : "<no label>";
  }
};

TEST_F(GenericDialogueBoxTest, ExitDialogRaisesOkOnceThenSlidesOutAndIsGone) {
  GenericDialogueBox* box = Open(true, {Type::OK, Type::CANCEL});
  ASSERT_NE(box, nullptr);
  box->object().parent()->SetName("DialogueBox");
  int oks = 0, cancels = 0;
  box->OKClickEvent.Add([&](GenericDialogueBox& d) {
    EXPECT_EQ(&d, box);
    ++oks;
  });
  box->CancelClickEvent.Add([&](GenericDialogueBox&) { ++cancels; });
  Ref<SceneObject> dialog(&box->object());
  Settle();

  EXPECT_EQ(dialog->parent(), dialogRoot);
  EXPECT_EQ(dialogRoot->name(), "DialogueBox");
  EXPECT_EQ(Text(Child(*box, "LabelOptions")), "Info");
  EXPECT_EQ(Text(Child(*box, "LabelMessage")), "Leave?");
  EXPECT_EQ(Text(Child(*box, "OK/Lbl")), "OK");
  EXPECT_EQ(Text(Child(*box, "CANCEL/Lbl")), "Cancel");

  ASSERT_TRUE(Press(*box, "OK"));
  EXPECT_EQ(oks, 1);
  EXPECT_EQ(cancels, 0);
  EXPECT_TRUE(box->isClosing());
  engine.Step(0.3);
  EXPECT_TRUE(dialog) << "still sliding out";
  engine.Step(0.2);
  EXPECT_FALSE(dialog);
  EXPECT_EQ(oks, 1);
}

TEST_F(GenericDialogueBoxTest, CancelOnlyClosesAndRaisesNoOk) {
  GenericDialogueBox* box = Open(true, {Type::OK, Type::CANCEL});
  ASSERT_NE(box, nullptr);
  int oks = 0;
  box->OKClickEvent.Add([&](GenericDialogueBox&) { ++oks; });
  Ref<SceneObject> dialog(&box->object());
  Settle();
  ASSERT_TRUE(Press(*box, "CANCEL"));
  engine.Step(0.5);
  EXPECT_FALSE(dialog);
  EXPECT_EQ(oks, 0);
}

TEST_F(GenericDialogueBoxTest, EveryPressPlaysTheClickSound) {
  GameManager* manager = GameManager::Instance();
  ASSERT_NE(manager, nullptr);
  int clicks = 0;
  manager->OnSoundStateChange.Add([&] {
    if (manager->GetCurrentSoundState() == GameManager::SoundState::BUTTONCLICKSOUND) ++clicks;
  });
  GenericDialogueBox* box = Open(false, {Type::YES, Type::NO});
  ASSERT_NE(box, nullptr);
  Settle();
  ASSERT_TRUE(Press(*box, "YES"));
  ASSERT_TRUE(Press(*box, "NO"));
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(box->isClosing()) << "an owner-closed dialog stays open";
}

TEST_F(GenericDialogueBoxTest, LaysOutUpToThreeButtonsByCount) {
  struct Case {
    std::vector<Type> buttons;
    std::vector<std::string> names;  // shown, in slot order
    std::vector<float> xs;
    bool wide;
  };
  const Case cases[] = {
      {{Type::CLOSE}, {"CLOSE"}, {0}, true},
      {{Type::ACCEPT, Type::CANCEL}, {"ACCEPT", "CANCEL"}, {-140, 140}, true},
      {{Type::ACCEPT, Type::DECLINE, Type::LATER}, {"ACCEPT", "DECLINE", "LATER"}, {-210, 0, 210}, false},
      {{Type::YES, Type::NO, Type::RETRY, Type::CONTACT}, {"YES", "NO", "RETRY"}, {-210, 0, 210}, false},
  };
  for (const Case& c : cases) {
    GenericDialogueBox* box = Open(true, c.buttons);
    ASSERT_NE(box, nullptr);
    SCOPED_TRACE(c.names.size() == 1 ? "one" : std::to_string(c.buttons.size()));
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      SceneObject* button = Child(*box, c.names[i]);
      ASSERT_NE(button, nullptr) << c.names[i];
      EXPECT_TRUE(button->activeSelf());
      EXPECT_FLOAT_EQ(button->transform().localPosition().x, c.xs[i]);
      EXPECT_FLOAT_EQ(button->transform().localPosition().y, -120);
      auto* sprite = button->GetComponent<platform::Sprite>();
      auto* label = button->Find("Lbl")->GetComponent<platform::Label>();
      if (c.wide) {
        EXPECT_EQ(sprite->spriteName(), "GenericBtn2");
        EXPECT_EQ(button->GetComponent<platform::Button>()->pressedSprite, "GenericBtn2");
        EXPECT_EQ(sprite->width(), 235);
        EXPECT_EQ(sprite->height(), 78);
      } else {
        EXPECT_EQ(label->fontSize(), 24);
        EXPECT_EQ(label->width(), 100);
        EXPECT_EQ(label->height(), 30);
      }
      EXPECT_EQ(label->Text(), platform::Localization::Get(c.names[i]));
    }
    for (std::size_t slot = c.names.size() + 1; slot <= 3; ++slot) {
      SceneObject* hidden = box->object().Find("dialogueParent/Button" + std::to_string(slot));
      ASSERT_NE(hidden, nullptr);
      EXPECT_FALSE(hidden->activeSelf());
    }
    EXPECT_TRUE(Child(*box, "CloseButton")->activeSelf());
    platform::Destroy(&box->object());
    engine.RunFrames(1);
  }
}

TEST_F(GenericDialogueBoxTest, NoButtonsHidesEveryButtonAndTheCloseButton) {
  GenericDialogueBox* box = Open(true, {});
  ASSERT_NE(box, nullptr);
  for (const char* name : {"Button1", "Button2", "Button3", "CloseButton"})
    EXPECT_FALSE(box->object().Find(std::string("dialogueParent/") + name)->activeSelf()) << name;
  Settle();
  EXPECT_FALSE(box->isClosing());
}

TEST_F(GenericDialogueBoxTest, SlidesInOnUnscaledTimeAndFadesTheBackground) {
  platform::Time::SetTimeScale(0);
  GenericDialogueBox* box = Open(true, {Type::OK});
  ASSERT_NE(box, nullptr);
  auto* bg = box->bg->GetComponent<platform::Widget>();
  EXPECT_FLOAT_EQ(bg->alpha(), 0);
  EXPECT_GT(box->dialogueParent->transform().position().y, 100);
  engine.Step(0.4);
  EXPECT_FLOAT_EQ(bg->alpha(), 1);
  const platform::Vector3 at = box->dialogueParent->transform().position();
  EXPECT_NEAR(at.x, 0, 1e-3);
  EXPECT_NEAR(at.y, 0, 1e-3);

  Ref<SceneObject> dialog(&box->object());
  box->DestroyDialogue();
  engine.Step(0.2);
  EXPECT_LT(bg->alpha(), 1);
  engine.Step(0.2);
  EXPECT_FALSE(dialog);
  platform::Time::SetTimeScale(1);
}

TEST_F(GenericDialogueBoxTest, APressBeforeTheHandlerTableExistsReachesNobodyAndKeepsItOpen) {
  GenericDialogueBox* box = Open(true, {Type::OK});
  ASSERT_NE(box, nullptr);
  int oks = 0;
  box->OKClickEvent.Add([&](GenericDialogueBox&) { ++oks; });
  ASSERT_TRUE(Press(*box, "OK"));
  EXPECT_EQ(oks, 0);
  EXPECT_FALSE(box->isClosing());
  Settle();
  ASSERT_TRUE(Press(*box, "OK"));
  EXPECT_EQ(oks, 1);
}

TEST_F(GenericDialogueBoxTest, CloseButtonRaisesQuitAndAlwaysCloses) {
  for (bool destroyOnClick : {false, true}) {
    GenericDialogueBox* box = Open(destroyOnClick, {Type::OK});
    ASSERT_NE(box, nullptr);
    int quits = 0;
    box->QuitClickEvent.Add([&](GenericDialogueBox&) { ++quits; });
    Ref<SceneObject> dialog(&box->object());
    Settle();
    ASSERT_TRUE(Press(*box, "CloseButton"));
    EXPECT_EQ(quits, 1) << destroyOnClick;
    engine.Step(0.5);
    EXPECT_FALSE(dialog) << destroyOnClick;
  }
}

TEST_F(GenericDialogueBoxTest, QuitButtonRaisesNothingButStillCloses) {
  GenericDialogueBox* box = Open(true, {Type::QUIT});
  ASSERT_NE(box, nullptr);
  int raised = 0;
  box->QuitClickEvent.Add([&](GenericDialogueBox&) { ++raised; });
  box->CloseClickEvent.Add([&](GenericDialogueBox&) { ++raised; });
  Ref<SceneObject> dialog(&box->object());
  Settle();
  ASSERT_TRUE(Press(*box, "QUIT"));
  EXPECT_EQ(raised, 0);
  engine.Step(0.5);
  EXPECT_FALSE(dialog);
}

TEST_F(GenericDialogueBoxTest, LateSubscribersCountOnlyWhereTheTableHeldNone) {
  GenericDialogueBox* box = Open(false, {Type::YES, Type::NO});
  ASSERT_NE(box, nullptr);
  std::vector<std::string> calls;
  box->YESClickEvent.Add([&](GenericDialogueBox&) { calls.push_back("yes-early"); });
  Settle();
  ASSERT_TRUE(box->handlersReady());
  box->YESClickEvent.Add([&](GenericDialogueBox&) { calls.push_back("yes-late"); });
  box->NOClickEvent.Add([&](GenericDialogueBox&) { calls.push_back("no-late"); });
  ASSERT_TRUE(Press(*box, "YES"));
  ASSERT_TRUE(Press(*box, "NO"));
  EXPECT_EQ(calls, (std::vector<std::string>{"yes-early", "no-late"}));
}

TEST_F(GenericDialogueBoxTest, WithoutADialogueRootNothingIsCreated) {
  platform::ConsoleCapture capture;
  dialogRoot->SetTag("");
  EXPECT_EQ(GenericDialogueBox::CreateDialogue(true, -1), nullptr);
  EXPECT_TRUE(capture.Contains("DialogueUI"));
  engine.RunFrames(1);
  EXPECT_EQ(platform::Scene::FindObjectOfType<GenericDialogueBox>(true), nullptr);
}

TEST_F(GenericDialogueBoxTest, DepthAboveZeroBecomesThePanelDepth) {
  GenericDialogueBox* kept = GenericDialogueBox::CreateDialogue(true, -1);
  GenericDialogueBox* stacked = GenericDialogueBox::CreateDialogue(true, 21);
  ASSERT_TRUE(kept && stacked);
  EXPECT_EQ(kept->GetComponent<platform::Panel>()->depth(), 25);
  EXPECT_EQ(stacked->GetComponent<platform::Panel>()->depth(), 21);
}

TEST_F(GenericDialogueBoxTest, MessageLineLimitAndPlacementFollowLengthAndTitle) {
  struct Case {
    std::string title;
    std::string message;
    int maxLines;
    float y;
  };
  const Case cases[] = {
      {"Info", std::string(55, 'a'), 2, 50},
      {"Info", std::string(56, 'a'), 0, 50},
      {"TRANSFER", "Send coins", 2, 90},
      {"ADD FRIEND", "Who?", 2, 90},
  };
  for (const Case& c : cases) {
    GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
    ASSERT_NE(box, nullptr);
    box->DialogueShow(c.title, c.message, {Type::OK});
    SceneObject* label = Child(*box, "LabelMessage");
    EXPECT_EQ(label->GetComponent<platform::Label>()->maxLines(), c.maxLines) << c.message.size();
    EXPECT_EQ(Text(label), c.message);
    EXPECT_FLOAT_EQ(label->transform().localPosition().x, -262);
    EXPECT_FLOAT_EQ(label->transform().localPosition().y, c.y) << c.title;
  }

  GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
  ASSERT_NE(box, nullptr);
  Child(*box, "LabelMessage")->GetComponent<platform::Label>()->SetText("kept");
  box->DialogueShow("Info", "", {Type::OK});
  EXPECT_EQ(Text(Child(*box, "LabelMessage")), "kept") << "an empty message leaves the label alone";
}

TEST_F(GenericDialogueBoxTest, TitleUsesTheTermOfItsUpperCaseKeyOrItself) {
  GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
  ASSERT_NE(box, nullptr);
  box->DialogueShow("info", "m", {Type::OK});
  EXPECT_EQ(Text(Child(*box, "LabelOptions")), platform::Localization::Get("INFO"));
  box->DialogueShow("Table closed", "m", {Type::OK});
  EXPECT_EQ(Text(Child(*box, "LabelOptions")), "Table closed");
}

TEST_F(GenericDialogueBoxTest, ArabicMessagesGoToTheRightToLeftTextAndOthersStayVisible) {
  UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::AR);
  const std::string arabic =
      "\xD9\x87\xD9\x84 \xD8\xAA\xD8\xB1\xD9\x8A\xD8\xAF "
      "\xD8\xA7\xD9\x84\xD8\xAE\xD8\xB1\xD9\x88\xD8\xAC\xD8\x9F";
  GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
  ASSERT_NE(box, nullptr);
  box->DialogueShow("Info", arabic, {Type::OK});
  EXPECT_EQ(Text(Child(*box, "RtlText")), platform::ArabicShaper::ToVisual(arabic));
  EXPECT_EQ(Text(Child(*box, "LabelMessage")), "");
  EXPECT_EQ(Text(Child(*box, "OK/Lbl")), GameManager::ArabicFix(platform::Localization::Get("OK")));

  // A message without Arabic letters keeps its plain label rather than vanishing.
  box->DialogueShow("Info", "Error 502", {Type::OK});
  EXPECT_EQ(Text(Child(*box, "RtlText")), "");
  EXPECT_EQ(Text(Child(*box, "LabelMessage")), "Error 502");

  UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
  box->DialogueShow("Info", arabic, {Type::OK});
  EXPECT_EQ(Text(Child(*box, "RtlText")), "");
  EXPECT_EQ(Text(Child(*box, "LabelMessage")), arabic);
}

}  // namespace
