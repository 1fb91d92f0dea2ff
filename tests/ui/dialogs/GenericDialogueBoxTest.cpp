// The generic dialogue box built from its real layout under a "DialogueUI" root: filling,
// button layout, presses and their events, the slide in and out and its self-destruction.
#include "ui/dialogs/GenericDialogueBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/BackKeyTarget.h"
#include "core/GameManager.h"
#include "core/ScreenshotHelper.h"
#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/Input.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/settings/Settings.h"
#include "platform/storage/Prefs.h"
#include "platform/text/ArabicShaper.h"
#include "platform/text/Localization.h"
#include "platform/vendor/HelpDesk.h"
#include "platform/vendor/Vendor.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/InputField.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/UIRoot.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "tests/support/vendor/ServiceReports.h"

namespace {

using Type = GenericDialogueBox::ButtonType;
using platform::Ref;
using platform::SceneObject;
using testing_support::TestEngine;

// Builds the real dialogue under a fresh root and works it as a player would, by pressing its
// buttons and letting time pass. Open creates and fills a box, the test subscribes to its click
// events, Settle runs the frames after which presses reach those subscribers, and Press clicks a
// button by its path. The order matters: the handler table is built during those frames, from the
// subscribers present by then. A box destroys itself after sliding out, so tests watch it through
// a Ref and do not touch the raw pointer afterwards.
struct GenericDialogueBoxTest : ::testing::Test {
  TestEngine engine;
  SceneObject* dialogRoot = nullptr;

  void SetUp() override {
    platform::Resources::SetRoot(TestEngine::GameResources());
    // The expected texts are English and the language is static state, so it is set here rather
    // than taken from whatever ran before.
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    dialogRoot = &testing_support::CreateDialogueRoot();
  }

  // Returns before the handler table exists, which gives the caller room to subscribe. The result
  // is null when no box could be created.
  GenericDialogueBox* Open(bool destroyOnClick, const std::vector<Type>& buttons,
                           const std::string& message = "Leave?") {
    GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(destroyOnClick, -1);
    if (box) box->DialogueShow("Info", message, buttons);
    return box;
  }
  // Past the two frames after which the handler table exists.
  void Settle() { engine.RunFrames(3); }

  // DialogueShow renames each button it uses after its type, so a shown button is found as "OK" or
  // "CANCEL", while an unused one keeps its layout name such as "Button3".
  static SceneObject* Child(GenericDialogueBox& box, const std::string& path) {
    return box.object().Find("dialogueParent/" + path);
  }
  // True means that a button took the click, not that a handler ran: a press before the table
  // exists also returns true.
  static bool Press(GenericDialogueBox& box, const std::string& path) {
    SceneObject* object = Child(box, path);
    auto* button = object ? object->GetComponent<platform::Button>() : nullptr;
    return button && button->Click();
  }
  // The marker keeps a missing label apart from a label whose text is empty.
  static std::string Text(SceneObject* object) {
    auto* label = object ? object->GetComponent<platform::Label>() : nullptr;
    return label ? label->Text() : "<no label>";
  }
};

TEST_F(GenericDialogueBoxTest, ExitDialogRaisesOkOnceThenSlidesOutAndIsGone) {
  GenericDialogueBox* box = Open(true, {Type::OK, Type::CANCEL});
  ASSERT_NE(box, nullptr);
  // Renaming the box and then checking both names shows that the box and its root are separate
  // objects.
  box->object().SetName("DialogueBox");
  int oks = 0, cancels = 0;
  box->OKClickEvent.Add([&](GenericDialogueBox& d) {
    EXPECT_EQ(&d, box);
    ++oks;
  });
  box->CancelClickEvent.Add([&](GenericDialogueBox&) { ++cancels; });
  // The Ref turns false once the object is destroyed, while the raw pointer would dangle.
  Ref<SceneObject> dialog(&box->object());
  Settle();

  EXPECT_EQ(dialog->parent(), dialogRoot);
  EXPECT_EQ(dialog->name(), "DialogueBox");
  EXPECT_EQ(dialogRoot->name(), "DialogueUI");
  EXPECT_EQ(Text(Child(*box, "LabelOptions")), "Info");
  EXPECT_EQ(Text(Child(*box, "LabelMessage")), "Leave?");
  EXPECT_EQ(Text(Child(*box, "OK/Lbl")), "OK");
  EXPECT_EQ(Text(Child(*box, "CANCEL/Lbl")), "Cancel");

  ASSERT_TRUE(Press(*box, "OK"));
  EXPECT_EQ(oks, 1);
  EXPECT_EQ(cancels, 0);
  EXPECT_TRUE(box->isClosing());
  // The two steps bracket the end of the slide: the box is still there after 0.3 seconds and gone
  // after 0.5.
  engine.Step(0.3);
  EXPECT_TRUE(dialog) << "still sliding out";
  engine.Step(0.2);
  EXPECT_FALSE(dialog);
  // Counted again after the destruction, so closing must not raise OK a second time.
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
  // The launch scene builds it.
  SceneObject::Create("GameManager").AddComponent<GameManager>();
  GameManager* manager = GameManager::Instance();
  ASSERT_NE(manager, nullptr);
  int clicks = 0;
  // The event passes no state, so the handler asks the manager for it and counts only the button
  // click.
  manager->OnSoundStateChange.Add([&] {
    if (manager->GetCurrentSoundState() == GameManager::SoundState::BUTTONCLICKSOUND) ++clicks;
  });
  GenericDialogueBox* box = Open(false, {Type::YES, Type::NO});
  ASSERT_NE(box, nullptr);
  Settle();
  // Nobody subscribes to YES or NO here, so the sound has to come from the press itself. With
  // false passed to Open, the first press leaves the box open for the second.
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
  // One button sits in the middle, two at 140 either side, three at steps of 210. The wide sprite
  // measures 235, so three of them at 210 would overlap by 25, while two of them 280 apart leave
  // 45 free. The last row asks for four buttons and expects the fourth to be left out.
  const Case cases[] = {
      {{}, {}, {}, true},
      {{Type::CLOSE}, {"CLOSE"}, {0}, true},
      {{Type::ACCEPT, Type::CANCEL}, {"ACCEPT", "CANCEL"}, {-140, 140}, true},
      {{Type::ACCEPT, Type::DECLINE, Type::LATER}, {"ACCEPT", "DECLINE", "LATER"}, {-210, 0, 210}, false},
      {{Type::YES, Type::NO, Type::RETRY, Type::CONTACT}, {"YES", "NO", "RETRY"}, {-210, 0, 210}, false},
  };
  for (const Case& c : cases) {
    GenericDialogueBox* box = Open(true, c.buttons);
    ASSERT_NE(box, nullptr);
    SCOPED_TRACE(std::to_string(c.buttons.size()) + " buttons");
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
        EXPECT_EQ(sprite->spriteName(), "ButtonNormal") << "the narrow style keeps the layout's sprite";
      }
      EXPECT_EQ(label->Text(), platform::Localization::Get(c.names[i]));
    }
    // Slots left over keep their layout names. With one button shown, Button2 and Button3 are
    // checked; with three shown, the loop does not run.
    for (std::size_t slot = c.names.size() + 1; slot <= 3; ++slot) {
      SceneObject* hidden = box->object().Find("dialogueParent/Button" + std::to_string(slot));
      ASSERT_NE(hidden, nullptr);
      EXPECT_FALSE(hidden->activeSelf());
    }
    EXPECT_EQ(Child(*box, "CloseButton")->activeSelf(), !c.buttons.empty());
    // Removed by hand, with a frame for the removal to take effect, so that the next row starts
    // without this box.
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
  // With no buttons there is nothing to press, and the box must not take that as a reason to close
  // by itself.
  EXPECT_FALSE(box->isClosing());
}

TEST_F(GenericDialogueBoxTest, SlidesInOnUnscaledTimeAndFadesTheBackground) {
  // A time scale of zero stops scaled time altogether, so the box can arrive only if its slide
  // runs on unscaled time.
  platform::Time::SetTimeScale(0);
  GenericDialogueBox* box = Open(true, {Type::OK});
  ASSERT_NE(box, nullptr);
  auto* bg = box->bg->GetComponent<platform::Widget>();
  EXPECT_FLOAT_EQ(bg->alpha(), 0);
  // The box starts well above its resting place, which is checked below to be the origin.
  EXPECT_GT(box->dialogueParent->transform().position().y, 100);
  engine.Step(0.4);
  EXPECT_FLOAT_EQ(bg->alpha(), 1);
  const platform::Vector3 at = box->dialogueParent->transform().position();
  EXPECT_NEAR(at.x, 0, 1e-3);
  EXPECT_NEAR(at.y, 0, 1e-3);

  Ref<SceneObject> dialog(&box->object());
  box->DestroyDialogue();
  engine.Step(0.2);
  // Half way through closing, the background must already be fading. It is read only here, because
  // the widget goes away with the dialogue in the next step.
  EXPECT_LT(bg->alpha(), 1);
  engine.Step(0.2);
  EXPECT_FALSE(dialog);
  // The time scale is static too, so it goes back to normal for the next test.
  platform::Time::SetTimeScale(1);
}

// The box was opened to close on a click, yet an early press neither raises OK nor closes it. The
// same press after Settle does raise it, so the early one does no lasting harm.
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
  // The flag governs the answer buttons; the close button has to end the dialogue with either
  // value.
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

// The QUIT button and the close button are different things: only the latter raises
// QuitClickEvent. Both events that could be mistaken for this button's are watched, and neither
// may fire.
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

// The back key closes a question as its own dismissing answer would, takes a notice's only answer,
// and otherwise the close button; a dialog with no such way out keeps it open and the key with it.
TEST_F(GenericDialogueBoxTest, TheBackKeyAnswersWithTheDialogsOwnWayOut) {
  SceneObject::Create("GameManager").AddComponent<GameManager>();
  // The rows step through the order of choice. CANCEL, NO, LATER and DECLINE dismiss a question,
  // so they win even while the close button shows. A single button is taken whatever its type, as
  // RETRY shows. YES with VIP has neither, so the key falls to the close button, and with that
  // hidden nothing happens.
  const struct {
    std::vector<Type> buttons;
    bool closeHidden;
    const char* answered;  // null: nothing raised, the dialog stays
  } cases[] = {
      {{Type::OK, Type::CANCEL}, false, "CANCEL"},
      {{Type::YES, Type::NO}, false, "NO"},
      {{Type::YES, Type::LATER}, true, "LATER"},
      {{Type::ACCEPT, Type::DECLINE}, false, "DECLINE"},
      {{Type::OK}, false, "OK"},
      {{Type::RETRY}, true, "RETRY"},
      {{Type::YES, Type::VIP}, false, "CloseButton"},
      {{Type::YES, Type::VIP}, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answered ? c.answered : "none");
    GenericDialogueBox* box = Open(true, c.buttons);
    ASSERT_NE(box, nullptr);
    if (c.closeHidden) box->HideClose();
    std::vector<std::string> raised;
    // All these events are recorded, not just the expected one, so an extra answer would make the
    // list differ. VIP reports through PremiumClickEvent and the close button through
    // QuitClickEvent.
    const std::pair<const char*, GenericDialogueBox::ClickEvent*> events[] = {
        {"CANCEL", &box->CancelClickEvent},
        {"NO", &box->NOClickEvent},
        {"LATER", &box->LaterClickEvent},
        {"DECLINE", &box->DeclineClickEvent},
        {"OK", &box->OKClickEvent},
        {"RETRY", &box->RetryClickEvent},
        {"YES", &box->YESClickEvent},
        {"VIP", &box->PremiumClickEvent},
        {"CloseButton", &box->QuitClickEvent},
        {"ACCEPT", &box->AcceptClickEvent}};
    // Each handler stores its own copy of the name, since the loop variables are gone by the time
    // the key is pressed.
    for (const auto& [name, event] : events)
      event->Add([&raised, name = std::string(name)](GenericDialogueBox&) { raised.push_back(name); });
    Ref<SceneObject> dialog(&box->object());
    Settle();
    platform::Input::PressKey(platform::KeyCode::Back);
    // Long enough for the key to be handled and for an answered dialogue to slide out.
    engine.Step(0.5);
    if (c.answered) {
      EXPECT_EQ(raised, std::vector<std::string>{c.answered});
      EXPECT_FALSE(dialog);
    } else {
      EXPECT_TRUE(raised.empty());
      ASSERT_TRUE(dialog);
      // Nothing closed this box, so the row removes it itself.
      platform::Scene::Destroy(dialog.get());
      engine.RunFrames(1);
    }
  }
}

// Presses the key in four states: while the box opens, when it is ready, while it slides out and
// after it is gone. Only the last press may reach the screen beneath.
TEST_F(GenericDialogueBoxTest, TheBackKeyWhileADialogOpensOrClosesPassesNothingBeneath) {
  SceneObject::Create("GameManager").AddComponent<GameManager>();
  // A screen's close button beneath the dialog, which a finger could still reach.
  SceneObject& screen = SceneObject::Create("Screen");
  screen.AddComponent<platform::UIRoot>();
  SceneObject& underneath = SceneObject::Create("CloseBtn", &screen);
  underneath.transform().SetLocalPosition({-600, 300, 0});
  underneath.AddComponent<platform::BoxCollider2D>();
  underneath.AddComponent<platform::Button>();
  underneath.AddComponent<BackKeyTarget>();
  int closes = 0;
  underneath.GetComponent<platform::Button>()->onClick.Add([&] { ++closes; });
  // Gives the screen a frame of its own before the dialogue opens above it.
  engine.RunFrames(1);

  GenericDialogueBox* box = Open(true, {Type::OK, Type::CANCEL});
  ASSERT_NE(box, nullptr);
  int cancels = 0;
  box->CancelClickEvent.Add([&](GenericDialogueBox&) { ++cancels; });
  // One frame is fewer than the handler table needs, so this press falls within the opening.
  engine.RunFrames(1);
  platform::Input::PressKey(platform::KeyCode::Back);
  engine.RunFrames(1);
  EXPECT_EQ(cancels, 0) << "opening";
  Settle();
  platform::Input::PressKey(platform::KeyCode::Back);
  // This press is answered with CANCEL and starts the slide out, so the next one meets a closing
  // box.
  engine.RunFrames(1);
  EXPECT_EQ(cancels, 1);
  platform::Input::PressKey(platform::KeyCode::Back);
  engine.RunFrames(1);
  // The count runs from the start of the test, so this covers all three presses made so far.
  EXPECT_EQ(closes, 0) << "the closing dialog still holds the key";
  engine.Step(0.5);
  platform::Input::PressKey(platform::KeyCode::Back);
  engine.RunFrames(1);
  EXPECT_EQ(closes, 1) << "with the dialog gone, the screen beneath takes it";
}

TEST_F(GenericDialogueBoxTest, LateSubscribersCountOnlyWhereTheTableHeldNone) {
  // The box must survive the YES press so that NO can be pressed on it too, hence the false.
  GenericDialogueBox* box = Open(false, {Type::YES, Type::NO});
  ASSERT_NE(box, nullptr);
  std::vector<std::string> calls;
  box->YESClickEvent.Add([&](GenericDialogueBox&) { calls.push_back("yes-early"); });
  // The table is fixed here. YES already had a subscriber, so the table keeps that one and a later
  // addition is not called. NO had none, so its event is still consulted at the press and the late
  // subscriber is reached.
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
  // The root object stays in the scene with its name; taking away the tag is enough to make
  // creation fail.
  dialogRoot->SetTag("");
  EXPECT_EQ(GenericDialogueBox::CreateDialogue(true, -1), nullptr);
  // The failure is reported on the console, naming the root that was looked for.
  EXPECT_TRUE(capture.Contains("DialogueUI"));
  engine.RunFrames(1);
  EXPECT_EQ(platform::Scene::FindObjectOfType<GenericDialogueBox>(true), nullptr);
}

// With -1 the panel keeps the 25 of its layout. A depth of 21 is applied even though it is lower,
// so the given depth replaces the old one and is not a minimum.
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
  // The first two rows sit on either side of the length limit: 55 characters still get a limit of
  // two lines, 56 get 0. The other two have titles that bring up an input, and their message moves
  // up from 50 to 90.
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
  // A text is planted first, so that leaving the label alone can be told from clearing it.
  Child(*box, "LabelMessage")->GetComponent<platform::Label>()->SetText("kept");
  box->DialogueShow("Info", "", {Type::OK});
  EXPECT_EQ(Text(Child(*box, "LabelMessage")), "kept") << "an empty message leaves the label alone";
}

TEST_F(GenericDialogueBoxTest, TitleUsesTheTermOfItsUpperCaseKeyOrItself) {
  GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
  ASSERT_NE(box, nullptr);
  // The lower-case title is looked up as INFO and shows that term. "Table closed" has no term
  // under its upper-case form and is shown as it was given.
  box->DialogueShow("info", "m", {Type::OK});
  EXPECT_EQ(Text(Child(*box, "LabelOptions")), platform::Localization::Get("INFO"));
  box->DialogueShow("Table closed", "m", {Type::OK});
  EXPECT_EQ(Text(Child(*box, "LabelOptions")), "Table closed");
}

// One box is shown three times, so each call must also clear the label the previous one filled.
// The text belongs in the right-to-left label only when the language is Arabic and the message has
// Arabic letters; otherwise it goes to the plain one.
TEST_F(GenericDialogueBoxTest, ArabicMessagesGoToTheRightToLeftTextAndOthersStayVisible) {
  UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::AR);
  const std::string arabic =
      "\xD9\x87\xD9\x84 \xD8\xAA\xD8\xB1\xD9\x8A\xD8\xAF "
      "\xD8\xA7\xD9\x84\xD8\xAE\xD8\xB1\xD9\x88\xD8\xAC\xD8\x9F";
  GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
  ASSERT_NE(box, nullptr);
  box->DialogueShow("Info", arabic, {Type::OK});
  EXPECT_EQ(Text(Child(*box, "RtlText")), platform::ArabicShaper::Shape(arabic));
  EXPECT_EQ(Text(Child(*box, "LabelMessage")), "");
  // Button captions take another path than the message: the localized term goes through ArabicFix
  // into the ordinary label.
  EXPECT_EQ(Text(Child(*box, "OK/Lbl")), GameManager::ArabicFix(platform::Localization::Get("OK")));

  // A message without Arabic letters keeps its plain label rather than vanishing.
  box->DialogueShow("Info", "Error 502", {Type::OK});
  EXPECT_EQ(Text(Child(*box, "RtlText")), "");
  EXPECT_EQ(Text(Child(*box, "LabelMessage")), "Error 502");

  UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
  // The same Arabic message with English selected goes unshaped into the plain label.
  box->DialogueShow("Info", arabic, {Type::OK});
  EXPECT_EQ(Text(Child(*box, "RtlText")), "");
  EXPECT_EQ(Text(Child(*box, "LabelMessage")), arabic);
}

// ---- Inputs ------------------------------------------------------------------------------------

TEST_F(GenericDialogueBoxTest, TransferAndAddFriendTitlesShowTheAmountInputWithTheirHintAndValidation) {
  struct Case {
    std::string title;
    std::string hint;
    std::string typed, kept;
  };
  // The transfer field keeps digits only, so "12a3" ends as "123". The friend field keeps letters,
  // the space and the digit alike.
  const Case cases[] = {
      {"TRANSFER", "Enter amount", "12a3", "123"},
      {platform::Localization::Get("TXT_ADD_FRIEND"), "Enter name", "Sam 1", "Sam 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
    ASSERT_NE(box, nullptr);
    box->DialogueShow(c.title, "How much?", {Type::OK, Type::CANCEL});
    SceneObject* amount = Child(*box, "parentObj/Amount");
    ASSERT_NE(amount, nullptr);
    EXPECT_TRUE(amount->activeInHierarchy());
    EXPECT_FLOAT_EQ(amount->transform().localPosition().y, 0);
    EXPECT_EQ(Text(Child(*box, "parentObj/Amount/AmountLbl")), c.hint);
    // The amount and description inputs share one parent, so the parent being on is not enough:
    // the other input must be off.
    EXPECT_FALSE(Child(*box, "parentObj/Description")->activeSelf());
    auto* field = amount->GetComponent<platform::InputField>();
    field->Type(c.typed);
    EXPECT_EQ(field->value(), c.kept);
    EXPECT_FLOAT_EQ(Child(*box, "LabelMessage")->transform().localPosition().y, 90);
  }

  GenericDialogueBox* plain = Open(true, {Type::OK});
  ASSERT_NE(plain, nullptr);
  // An ordinary title switches off the shared parent, and both inputs with it.
  EXPECT_FALSE(Child(*plain, "parentObj")->activeSelf());
}

TEST_F(GenericDialogueBoxTest, DescriptionInputKeepsTheMessageTopAndShowsItsHintWhileEmpty) {
  GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(false, -1);
  ASSERT_NE(box, nullptr);
  // The top edge is the label's position plus the upper end of its rectangle: at y 10, with a
  // rectangle reaching 41 above the pivot, it lies at 51. Comparing this sum shows that the new
  // height grows or shrinks from the bottom.
  const auto top = [](platform::Widget& w) { return w.transform().localPosition().y + w.localRect().yMax; };
  const float topBefore = top(*box->Message);
  const int rtlWidth = box->RtlMessage->width();
  // Has to be set before DialogueShow, which decides there whether to bring up the description
  // input.
  box->IsInputFieldEnabled = true;
  box->DialogueShow("Report", "What went wrong?", {Type::OK, Type::CANCEL});

  EXPECT_EQ(box->Message->height(), 82);
  EXPECT_FLOAT_EQ(top(*box->Message), topBefore);
  EXPECT_EQ(box->RtlMessage->height(), 82);
  EXPECT_EQ(box->RtlMessage->width(), rtlWidth);
  ASSERT_TRUE(Child(*box, "parentObj/Description")->activeInHierarchy());
  SceneObject* hint = Child(*box, "parentObj/Description/DescLbl");
  EXPECT_EQ(Text(hint), "Describe the problem");

  box->_input->Type("Cards froze");
  EXPECT_EQ(Text(hint), "");
  EXPECT_EQ(box->GetDescriptionValue(), "Cards froze");
  box->_input->Deselect();
  EXPECT_EQ(Text(hint), "") << "a filled input keeps its hint away";
  // Once the text is emptied, selecting and leaving the field must bring the hint back.
  box->_input->SetValue("");
  box->_input->Select();
  box->_input->Deselect();
  EXPECT_EQ(Text(hint), "Describe the problem");

  Settle();
  // The request for an input lasts for one showing: the flag is down again after the opening
  // frames.
  EXPECT_FALSE(box->IsInputFieldEnabled);
}

// ---- Notices -----------------------------------------------------------------------------------

struct NoticeTest : GenericDialogueBoxTest {
  testing_support::RecordedServices services;
  std::vector<std::string> designEvents;

  // The base SetUp runs first for resources, language and root. The help desk settings are
  // overridden before Install, so that they are in place when it runs.
  void SetUp() override {
    GenericDialogueBoxTest::SetUp();
    platform::Settings::Override("HelpDeskDomain", "desk.example.com");
    platform::Settings::Override("HelpDeskAppId", "kolvisa_test");
    platform::Settings::Override("HelpDeskApiKey", "test-key");
    platform::Vendor<platform::HelpDesk>::Get()->Install("GameManager", {});
    testing_support::CollectDesignEvents(*services.analytics, designEvents);
  }
  // Counts conversation pages only, so another help desk page being shown does not add to the
  // number.
  static std::size_t Conversations() {
    std::size_t n = 0;
    for (const auto& shown : platform::Vendor<platform::HelpDesk>::Get()->State().shown)
      if (shown.page == platform::HelpDeskPage::Conversation) ++n;
    return n;
  }
  // Reads the object's own switch, not its parents', and expects the path to exist.
  static bool Shown(GenericDialogueBox& box, const char* path) { return Child(box, path)->activeSelf(); }
};

TEST_F(NoticeTest, SuspensionCountsDownEveryFrameAndClosesItselfAtZero) {
  using namespace std::chrono;
  SceneObject& managerObject = SceneObject::Create("GameManager");
  managerObject.AddComponent<GameManager>();
  managerObject.AddComponent<ScreenshotHelper>();
  engine.RunFrames(2);
  UserPrefs::MemberInfo.IsSuspended = true;
  // Cut to milliseconds, the precision of the suspension date.
  const auto now = time_point_cast<milliseconds>(platform::Clock::UtcNow());
  // The extra half second keeps the checks away from the edge of a second. About 4.5 seconds show
  // as 4, and after a step of one second 3.5 show as 3.
  UserPrefs::MemberInfo.SuspendedDueTo =
      now + days{1} + hours{2} + minutes{3} + seconds{4} + milliseconds{500};
  GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(false, -1);
  ASSERT_NE(box, nullptr);
  box->ShowSuspendMessage();

  EXPECT_EQ(Text(Child(*box, "LabelOptions")), "Account suspended");
  EXPECT_EQ(Text(Child(*box, "LabelMessage")), "Your account is suspended. Time left: 1d 2:3:4");
  // The only button uses the middle slot and, unlike those laid out by DialogueShow, keeps its
  // slot name.
  EXPECT_FALSE(Shown(*box, "Button1"));
  EXPECT_TRUE(Shown(*box, "Button2"));
  EXPECT_FALSE(Shown(*box, "Button3"));
  EXPECT_FALSE(Shown(*box, "CloseButton"));
  EXPECT_EQ(Text(Child(*box, "Button2/Lbl")), "Contact us");
  engine.Step(1.0);
  EXPECT_EQ(Text(Child(*box, "LabelMessage")), "Your account is suspended. Time left: 1d 2:3:3");

  ASSERT_TRUE(Press(*box, "Button2"));
  // The conversation opens once its screenshot is taken at the end of the frame.
  engine.RunFrames(1);
  EXPECT_EQ(Conversations(), 1u);
  // Contacting support is no way out of a suspension, so the notice stays.
  EXPECT_FALSE(box->isClosing());

  // Moving the date while the notice is open also shows that it is read again as the countdown
  // runs, not just when the notice opens.
  UserPrefs::MemberInfo.SuspendedDueTo =
      time_point_cast<milliseconds>(platform::Clock::UtcNow()) + milliseconds{2500};
  Ref<SceneObject> dialog(&box->object());
  engine.Step(1.0);
  // 2.5 seconds less the step of 1.0 leaves 1.5, shown as 1.
  EXPECT_EQ(Text(Child(*box, "LabelMessage")), "Your account is suspended. Time left: 0d 0:0:1");
  EXPECT_TRUE(UserPrefs::MemberInfo.IsSuspended);
  EXPECT_FALSE(box->isClosing());
  // 1.6 of the 2.5 seconds have now passed, leaving about 0.9. The suspension ends once the whole
  // seconds reach zero, without waiting for the last fraction.
  engine.Step(0.6);
  EXPECT_FALSE(UserPrefs::MemberInfo.IsSuspended);
  ASSERT_TRUE(dialog) << "sliding out";
  EXPECT_TRUE(box->isClosing());
  engine.Step(0.5);
  EXPECT_FALSE(dialog);
}

TEST_F(NoticeTest, BanNoticeContactsTheHelpDeskOrSignsOutAndResetsTheSession) {
  GameManager& manager = SceneObject::Create("GameManager").AddComponent<GameManager>();
  manager.object().AddComponent<ScreenshotHelper>();
  engine.RunFrames(2);
  int clicks = 0;
  manager.OnSoundStateChange.Add([&] {
    if (manager.GetCurrentSoundState() == GameManager::SoundState::BUTTONCLICKSOUND) ++clicks;
  });
  // Everything the sign-out should reset gets a value it would not have afterwards, in memory and
  // in the stored preferences, so that each reset can be seen.
  UserPrefs::LogInApproved = 1;
  UserPrefs::SetMemberId(42);
  UserPrefs::MemberInfo.Id = 42;
  UserPrefs::MemberInfo.IsBanned = true;
  UserPrefs::LanguageIdSent = true;
  platform::Prefs::SetInt("MemberId", 42);

  GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(false, -1);
  ASSERT_NE(box, nullptr);
  box->ShowBannedMessage();
  EXPECT_EQ(Text(Child(*box, "LabelOptions")), "Account banned");
  EXPECT_EQ(Text(Child(*box, "LabelMessage")), platform::Localization::Get("TXT_BANNED_TEXT"));
  EXPECT_TRUE(Shown(*box, "Button1"));
  EXPECT_FALSE(Shown(*box, "Button2"));
  EXPECT_TRUE(Shown(*box, "Button3"));
  EXPECT_FALSE(Shown(*box, "CloseButton"));
  EXPECT_EQ(Text(Child(*box, "Button1/Lbl")), "Contact us");
  EXPECT_EQ(Text(Child(*box, "Button3/Lbl")), "Log out");

  ASSERT_TRUE(Press(*box, "Button1"));
  engine.RunFrames(1);
  EXPECT_EQ(Conversations(), 1u);
  EXPECT_EQ(clicks, 1) << "the conversation plays the click";
  // Contacting the help desk must leave the player signed in.
  EXPECT_EQ(UserPrefs::MemberId(), 42);

  Ref<SceneObject> dialog(&box->object());
  // The first button has already caused a click, and perhaps events, so both records are emptied
  // to count the sign-out alone.
  designEvents.clear();
  clicks = 0;
  ASSERT_TRUE(Press(*box, "Button3"));
  EXPECT_EQ(designEvents, std::vector<std::string>{"GUI:DialogueUI:SettingScreen:SignOutBtn"});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(UserPrefs::MemberId(), 0);
  EXPECT_EQ(UserPrefs::LogInApproved, 0);
  // The default of -5 tells a stored zero from a key that is missing.
  EXPECT_EQ(platform::Prefs::GetInt("MemberId", -5), 0);
  EXPECT_EQ(platform::Prefs::GetInt("LangType"), -1);
  EXPECT_EQ(UserPrefs::LangType, UserPrefs::LangTypeEnum::None);
  EXPECT_FALSE(UserPrefs::LanguageIdSent);
  EXPECT_FALSE(UserPrefs::MemberInfo.IsBanned);
  EXPECT_EQ(manager.GetCurrentGameState(), GameManager::GameState::LOGINSCREEN);
  // The help desk forgets its user as well, so the next player to sign in does not carry on as
  // this one.
  EXPECT_FALSE(platform::Vendor<platform::HelpDesk>::Get()->State().user);
  // The box was created not to close on a click, so it is the sign-out that closes it.
  engine.Step(0.5);
  EXPECT_FALSE(dialog);
}

TEST_F(NoticeTest, ExtraLivesOfferShowsThePayButtonOnlyForACrystalPrice) {
  struct Case {
    int crystals;
    bool pay;
    float videoX;
  };
  // Without a price the video button stands alone at 0; with one it moves left to -165 to make
  // room for the pay button.
  for (const Case& c : {Case{0, false, 0}, Case{5, true, -165}}) {
    SCOPED_TRACE(c.crystals);
    GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
    ASSERT_NE(box, nullptr);
    int watched = 0, paid = 0;
    // The callbacks refer to counters of this pass, so the box has to be gone before the pass
    // ends, as the close below ensures.
    box->ShowExtraLives([&] { ++watched; }, [&] { ++paid; }, c.crystals);
    EXPECT_EQ(Text(Child(*box, "LabelOptions")), "Extra lives");
    EXPECT_EQ(Text(Child(*box, "LabelMessage")), platform::Localization::Get("TXT_LIVES_BODY"));
    for (const char* button : {"Button1", "Button2", "Button3"}) EXPECT_FALSE(Shown(*box, button)) << button;
    EXPECT_TRUE(Shown(*box, "ExtrasCoinsContainer"));
    EXPECT_EQ(Shown(*box, "ExtrasCoinsContainer/PayCrystalButton"), c.pay);
    EXPECT_FLOAT_EQ(box->WatchVideoButton->transform().localPosition().x, c.videoX);
    if (c.pay) {
      EXPECT_EQ(Text(Child(*box, "ExtrasCoinsContainer/PayCrystalButton/Lbl")), "Use 5");
      // Pressed before Settle: the offer's two buttons call their callbacks without waiting for
      // the handler table. Paying also leaves the box open, since the video button is pressed
      // next.
      ASSERT_TRUE(Press(*box, "ExtrasCoinsContainer/PayCrystalButton"));
    }
    ASSERT_TRUE(Press(*box, "ExtrasCoinsContainer/WatchVideoButton"));
    EXPECT_EQ(watched, 1);
    EXPECT_EQ(paid, c.pay ? 1 : 0);

    // Subscribed before Settle, so a quit raised by the close button would be counted.
    int quits = 0;
    box->QuitClickEvent.Add([&](GenericDialogueBox&) { ++quits; });
    Settle();
    EXPECT_EQ(Text(Child(*box, "ExtrasCoinsContainer/WatchVideoButton/Lbl")), "Watch a video");
    Ref<SceneObject> dialog(&box->object());
    ASSERT_TRUE(Press(*box, "CloseButton"));
    engine.Step(0.5);
    EXPECT_FALSE(dialog);
    EXPECT_EQ(quits, 0) << "the offer's close button only closes";
  }
}

TEST_F(NoticeTest, ThePayButtonShowsACrystalBesideItsAmount) {
  // After the amount as English reads, before it as Arabic does; the pair centred on the button.
  for (auto language : {UserPrefs::LangTypeEnum::EN, UserPrefs::LangTypeEnum::AR}) {
    const bool english = language == UserPrefs::LangTypeEnum::EN;
    SCOPED_TRACE(english ? "English" : "Arabic");
    UserPrefs::ChangeLanguage(language);
    // A short and a long amount, because the icon's place depends on how wide the text is.
    for (int price : {5, 1250}) {
      SCOPED_TRACE(price);
      GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
      ASSERT_NE(box, nullptr);
      box->ShowExtraLives([] {}, [] {}, price);
      SceneObject* icon = Child(*box, "ExtrasCoinsContainer/PayCrystalButton/CrystalIcon");
      ASSERT_NE(icon, nullptr);
      EXPECT_TRUE(icon->activeInHierarchy());
      const auto* sprite = icon->GetComponent<platform::Sprite>();
      ASSERT_NE(sprite, nullptr);
      EXPECT_EQ(sprite->spriteName(), "Crystal");
      EXPECT_NE(sprite->sprite(), nullptr) << "the picture is in the dialog's atlas";
      const auto* label =
          Child(*box, "ExtrasCoinsContainer/PayCrystalButton/Lbl")->GetComponent<platform::Label>();
      // Uses the width of the text itself, not of the label's box, and takes the position as its
      // centre: a text 40 wide at x 10 runs from -10 to 30.
      const float textLeft = label->transform().localPosition().x - label->naturalSize().x / 2;
      const float textRight = textLeft + label->naturalSize().x;
      const float iconLeft = icon->transform().localPosition().x - static_cast<float>(sprite->width()) / 2;
      const float iconRight = iconLeft + static_cast<float>(sprite->width());
      // Measured from the inner edges in reading order, so it turns negative if icon and text
      // overlap.
      const float gap = english ? iconLeft - textRight : textLeft - iconRight;
      EXPECT_GE(gap, 4) << "beside the text, not over it";
      EXPECT_LE(gap, 16);
      // The outer edges add up to zero when the pair is centred, as -45 and 45 do.
      EXPECT_NEAR(std::min(textLeft, iconLeft) + std::max(textRight, iconRight), 0, 1);
      // The pair must be at least 40 narrower than the button, about 20 free on each side once
      // centred.
      EXPECT_LE(
          std::max(textRight, iconRight) - std::min(textLeft, iconLeft),
          static_cast<float>(box->PayCrystalButton->object().GetComponent<platform::Sprite>()->width()) - 40)
          << "inside the button";
      platform::Scene::Destroy(&box->object());
      engine.RunFrames(1);
    }
  }
}

TEST_F(NoticeTest, SupportImagesFollowTheLanguageAndTheVipBadgeResizesTheMessage) {
  for (auto language : {UserPrefs::LangTypeEnum::EN, UserPrefs::LangTypeEnum::AR}) {
    UserPrefs::ChangeLanguage(language);
    GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
    ASSERT_NE(box, nullptr);
    box->ShowSupportImages();
    const bool english = language == UserPrefs::LangTypeEnum::EN;
    EXPECT_TRUE(Shown(*box, "SupportImages"));
    // Exactly one of the two pictures may show, so each is checked for both languages.
    EXPECT_EQ(Shown(*box, "SupportImages/English"), english);
    EXPECT_EQ(Shown(*box, "SupportImages/Arabic"), !english);
    EXPECT_FLOAT_EQ(box->Message->spacingY(), 10);
  }
  GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
  ASSERT_NE(box, nullptr);
  box->ShowVipBadge();
  EXPECT_TRUE(Shown(*box, "BadgeSprite"));
  EXPECT_EQ(box->Message->width(), 432);
  EXPECT_EQ(box->Message->height(), 222);
}

// ---- Member avatar -----------------------------------------------------------------------------

platform::Routine WaitFor(const bool* released) {
  // Holds the caller until the flag is set. The pointer is kept across frames, so the flag must
  // outlive the routine.
  co_await platform::Until([released] { return *released; });
}

// Replaces the network with fakes that record requests and hold member listeners, so a test
// decides when a record arrives and when the request ends. The two are separate: Announce delivers
// the record, the released flag lets the pending request finish.
struct ProfileTest : GenericDialogueBoxTest {
  std::vector<std::string> requests;
  // Keyed by token, so that removing a handler takes out just that one, as the real link would
  // have to.
  std::map<platform::EventToken, std::function<void(const MemberBO&)>> listeners;
  platform::EventToken lastToken = 0;
  bool released = false;

  void SetUp() override {
    GenericDialogueBoxTest::SetUp();
    Constants::SetSERVICE_URL("https://api.example/");
    // Each request is noted as its address, a space and the number of its endpoint kind, then
    // stays pending until released is set.
    testing_support::Fake<testing_support::FakeNetwork>().request =
        [this](Endpoint endpoint, const std::string& url, const std::string&) {
          requests.push_back(url + " " + std::to_string(static_cast<int>(endpoint.kind)));
          return WaitFor(&released);
        };
    testing_support::Fake<testing_support::FakeNetwork>().addMemberUpdated =
        [this](std::function<void(const MemberBO&)> handler) {
          // The token is raised before use, so the first is 1 and 0 is not handed out.
          listeners.emplace(++lastToken, std::move(handler));
          return lastToken;
        };
    testing_support::Fake<testing_support::FakeNetwork>().removeMemberUpdated =
        [this](platform::EventToken token) { listeners.erase(token); };
    UserPrefs::SetMemberId(42);
    UserPrefs::MemberInfo.Id = 42;
  }
  // The dialogs go while the fake links they call still exist.
  void TearDown() override {
    // Destroying the root takes its dialogues with it, and the frame lets that happen before the
    // fixture's members go.
    platform::Destroy(dialogRoot);
    engine.RunFrames(1);
  }
  void Announce(const MemberBO& member) {
    // A handler may remove itself while it runs, which would upset a loop over the live map, so
    // the loop walks a copy.
    const auto copy = listeners;
    for (const auto& [token, handler] : copy) handler(member);
  }
  // Builds the text the fake records, with the endpoint kind as the number at its end. The self
  // argument is the word True or False as it stands in the query.
  static std::string Url(int id, const char* self) {
    return "https://api.example/members/" + std::to_string(id) +
           "?IncludeWardrobe=False&IncludeRank=True&InfoLevel=Private&fullAchievementsHistory=True&self=" +
           self + " 11";
  }
};

TEST_F(ProfileTest, OwnMemberIsRequestedAsSelfAndTheArrivingRecordFillsTheAvatar) {
  GenericDialogueBox* box = Open(true, {Type::ACCEPT, Type::DECLINE}, "Sam wants to be your friend");
  ASSERT_NE(box, nullptr);
  // The id equals the signed-in member's 42, so the request has to say self=True.
  box->ShowProfile(42);
  EXPECT_EQ(requests, std::vector<std::string>{Url(42, "True")});
  SceneObject* avatar = Child(*box, "playerProfilePivot/PlayerProfile(Clone)");
  ASSERT_NE(avatar, nullptr);
  EXPECT_EQ(box->Message->width(), 410);
  EXPECT_EQ(box->Message->height(), 222);
  // The message, placed by its left edge, ends before the avatar begins.
  const auto* picture = avatar->GetComponent<platform::Sprite>();
  ASSERT_NE(picture, nullptr);
  // The label is placed by its left edge, so its right end is position plus width; the avatar is
  // centred, so its left end is position minus half the width.
  const float messageRight =
      box->Message->transform().localPosition().x + static_cast<float>(box->Message->width());
  const float avatarLeft = Child(*box, "playerProfilePivot")->transform().localPosition().x -
                           static_cast<float>(picture->width()) / 2;
  EXPECT_LT(messageRight, avatarLeft);
  EXPECT_FLOAT_EQ(box->Message->transform().localPosition().y, 51);
  ASSERT_EQ(listeners.size(), 1u);

  MemberBO other;
  other.Id = 7;
  other.ScreenName = "Someone else";
  Announce(other);
  EXPECT_EQ(listeners.size(), 1u) << "another member's record is ignored";
  MemberBO sam;
  sam.Id = 42;
  sam.ScreenName = "Sam";
  sam.Level = 12;
  Announce(sam);
  // The matching record ends the listening at once, even though the avatar is not filled yet.
  EXPECT_TRUE(listeners.empty());
  engine.RunFrames(2);
  EXPECT_EQ(Text(avatar->Find("NameLabel")), "") << "filled only once the request has ended";

  // The record came first and the request ends second; only now may the name and level appear.
  released = true;
  engine.RunFrames(2);
  EXPECT_EQ(Text(avatar->Find("NameLabel")), "Sam");
  EXPECT_EQ(Text(avatar->Find("Level/LevelLabel")), "12");
  EXPECT_FALSE(box->_loadProfileCoroutine.valid());

  // The same dialog asked for someone else fetches that member rather than showing Sam again.
  box->ShowProfile(7);
  EXPECT_EQ(requests.back(), Url(7, "False"));
  EXPECT_EQ(requests.size(), 2u);
}

TEST_F(ProfileTest, AnotherMemberIsRequestedAsNotSelfAndAClosedDialogStopsListening) {
  GenericDialogueBox* box = Open(true, {Type::OK});
  ASSERT_NE(box, nullptr);
  box->ShowProfile(7);
  EXPECT_EQ(requests, std::vector<std::string>{Url(7, "False")});
  ASSERT_EQ(listeners.size(), 1u);
  // Destroying the box while its request is pending must take its listener away too.
  platform::Destroy(&box->object());
  engine.RunFrames(1);
  EXPECT_TRUE(listeners.empty());
  MemberBO late;
  late.Id = 7;
  // With no listener left this reaches nobody, and the request then ends after its box is gone.
  // The test passes if neither touches the destroyed dialogue.
  Announce(late);
  released = true;
  engine.RunFrames(2);
}

}  // namespace
