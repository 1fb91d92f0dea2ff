// The generic dialogue box driven by automation scripts: tapped by path like a finger, and gone
// once its slide-out has ended, in this process and in the running client.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/Automation.h"
#include "app/Links.h"
#include "core/UserPrefs.h"
#include "core/links/DialogsLink.h"
#include "core/links/Link.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/UIRoot.h"
#include "tests/app/KolvisaProcess.h"
#include "tests/support/TestEngine.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using Type = GenericDialogueBox::ButtonType;
using Status = app::ScriptRunner::Status;

class DialogueBoxScript : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Resources::SetRoot(KOLVISA_RESOURCES);
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    testing_support::CreateDialogueRoot();
  }
  // Plays a script to its end, one step per frame, and returns Finished, Failed, or Running if 300
  // frames weren't enough. Script time is the frame index times kFrame, not the wall clock, so a
  // wait spans the same frames on each run. It starts again at zero with each call, while the
  // scene carries over, so scripts can follow one another in a test.
  Status Run(const std::string& script) {
    auto parsed = app::ParseScript(script);
    // This can't be an ASSERT, because googletest's fatal checks return without a value and this
    // function returns a Status.
    EXPECT_EQ(parsed.error, "");
    app::ScriptRunner runner(parsed.commands, out, err);
    for (int frame = 0; frame < 300; ++frame) {
      // The frame runs before the step, so a command sees the scene as that frame left it.
      engine.RunFrames(1);
      const Status status = runner.Step(engine.engine(), frame * testing_support::TestEngine::kFrame);
      if (status != Status::Running) return status;
    }
    return Status::Running;
  }

  // The streams are shared by the calls of Run in a test, so err also holds messages from earlier
  // scripts.
  testing_support::TestEngine engine;
  std::ostringstream out, err;
};

TEST_F(DialogueBoxScript, TappingOkByPathRaisesOkOnceAndTheDialogIsGoneAfterItsSlideOut) {
  GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
  ASSERT_NE(box, nullptr);
  box->DialogueShow("Info", "Leave?", {Type::OK, Type::CANCEL});
  int oks = 0, cancels = 0;
  box->OKClickEvent.Add([&](GenericDialogueBox&) { ++oks; });
  box->CancelClickEvent.Add([&](GenericDialogueBox&) { ++cancels; });

  const std::string dialog = "DialogueUI/DialogueBox(Clone)";
  // The expect right after the tap proves the box is still there while it slides out; half a
  // second later it must be gone. An OK raised twice, at the tap and again at the end of the
  // slide, would show in the count below.
  EXPECT_EQ(Run("wait 0.5\nexpect " + dialog + "\ntap " + dialog + "/dialogueParent/OK\nexpect " + dialog +
                "\nwait 0.5\nexpect-gone " + dialog + "\n"),
            Status::Finished)
      << err.str();
  EXPECT_EQ(oks, 1);
  EXPECT_EQ(cancels, 0);
}

TEST_F(DialogueBoxScript, ExpectGoneFailsWhileTheDialogIsStillThere) {
  ASSERT_NE(GenericDialogueBox::CreateDialogue(true, -1), nullptr);
  EXPECT_EQ(Run("wait 0.2\nexpect-gone DialogueUI/DialogueBox(Clone)\n"), Status::Failed);
  EXPECT_NE(err.str().find("script line 2: expect-gone DialogueUI/DialogueBox(Clone) failed: "
                           "\"DialogueUI/DialogueBox(Clone)\" is still there"),
            std::string::npos)
      << err.str();
  // A missing path is already caught by ParseScript, before a runner exists.
  EXPECT_NE(app::ParseScript("expect-gone\n").error.find("line 1: expect-gone needs one PATH"),
            std::string::npos);
}

// Script paths and look-ups by the name "DialogueUI" keep working however many dialogs came and
// went: the exit question names its own root, not the shared one.
TEST_F(DialogueBoxScript, TheExitQuestionNamesItsOwnRootAndTheDialogRootKeepsItsName) {
  // Link<DialogsLink>::Get() below needs the client's links in place.
  app::InstallLinks();
  platform::SceneObject* root = platform::Scene::FindWithTag("DialogueUI");
  ASSERT_NE(root, nullptr);
  int oks = 0;
  // The second round repeats the look-ups after a dialog has come and gone under the same root,
  // which is when a changed root name would show.
  for (int round = 0; round < 2; ++round) {
    DialogsLink* dialogs = Link<DialogsLink>::Get();
    ASSERT_NE(dialogs, nullptr);
    // The callback belongs to OK. The script taps CANCEL in both rounds, so oks must still be 0 at
    // the end.
    platform::SceneObject* dialog = dialogs->ShowExitDialog([&] { ++oks; });
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->name(), "DialogueBox");
    EXPECT_EQ(dialog->parent(), root);
    EXPECT_EQ(Run("wait 0.5\ntap DialogueUI/DialogueBox/dialogueParent/CANCEL\nwait 0.6\n"
                  "expect-gone DialogueUI/DialogueBox\nexpect DialogueUI\n"),
              Status::Finished)
        << err.str();
    EXPECT_EQ(root->name(), "DialogueUI");
    EXPECT_EQ(platform::Scene::Find("DialogueUI"), root);
  }
  EXPECT_EQ(oks, 0);
}

class DialogueBoxInTheClient : public KolvisaDirectoryTest {};

TEST_F(DialogueBoxInTheClient, TheExitQuestionSlidesAwayAfterItsButtonIsTapped) {
  // Runs the client's prefs command on this test's data directory and returns its exit code.
  const auto prefs = [this](std::vector<std::string> words) {
    words.insert(words.begin(), "prefs");
    words.insert(words.end(), {"--data-dir", Data()});
    return RunKolvisa(words).exitCode;
  };
  // The stored login takes the client past the login to the home screen, where the script presses
  // back.
  ASSERT_EQ(prefs({"set", "LogInApproved", "int", "1"}), 0);
  ASSERT_EQ(prefs({"set", "MemberId", "int", "42"}), 0);
  // OK on the exit question ends the client at once, so the slide-out is watched after CANCEL.
  const std::string dialog = "DialogueUI/DialogueBox";
  auto run =
      RunKolvisa({"--script",
                  Script("wait 3.5\nkey back\nwait 1\nexpect-text " + dialog + "/dialogueParent/OK OK\ntap " +
                         dialog + "/dialogueParent/CANCEL\nexpect " + dialog + "\nwait 1\nexpect-gone " +
                         dialog + "\nexpect DialogueUI\nexpect GameSelectionScreen(Clone)\nquit\n"),
                  "--data-dir", Data()});
  // The exit code carries the script's verdict, and the output is printed to show which step went
  // wrong.
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

}  // namespace
