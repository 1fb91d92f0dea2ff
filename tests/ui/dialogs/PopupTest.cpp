// The picture popups with their real layouts, on the engine's manual clock, against a loopback
// server that serves the picture: hidden until the picture is there, the opening and closing
// timings, which buttons show, what a press runs, and the consent popup's events, help-desk
// article and stored version.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/links/PopupButton.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/image/Image.h"
#include "platform/render/ScreenCapture.h"
#include "platform/settings/Settings.h"
#include "platform/storage/Prefs.h"
#include "platform/vendor/Attribution.h"
#include "platform/vendor/HelpDesk.h"
#include "platform/vendor/Vendor.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Texture.h"
#include "platform/widgets/UIRoot.h"
#include "services/AdsManager.h"
#include "services/AppEventsManager.h"
#include "services/RemoteConfigurationManager.h"
#include "tests/platform/render/Golden.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "tests/support/vendor/RecordingAppEvents.h"
#include "tests/support/vendor/RecordingAttribution.h"
#include "tests/support/vendor/RecordingHelpDesk.h"
#include "ui/dialogs/BasePopup.h"
#include "ui/dialogs/GDPRPopup.h"
#include "ui/dialogs/HowToPlayPopup.h"
#include "ui/dialogs/OptinPopup.h"

namespace {

using platform::SceneObject;
using testing_support::Fake;
using testing_support::FakeNetwork;
using testing_support::FakeServices;
using testing_support::LoopbackHttpServer;
using testing_support::RecordingAppEvents;
using testing_support::RecordingHelpDesk;
using testing_support::ScriptedReply;
using testing_support::TestEngine;

// Both replies, the immediate one in SetUp and the held one in HoldPicture, are registered under
// this path, so the later registration decides how the picture is served.
constexpr char kPicturePath[] = "/pics/popup.png";
// A frame's step of the manual clock, the slack of every timing below.
constexpr double kSlack = 0.07;

// A 800 x 450 picture: a blue field with a lighter band, so a capture shows where it lies.
std::string PictureBytes() {
  platform::Image picture(800, 450);
  for (int y = 0; y < 450; ++y)
    for (int x = 0; x < 800; ++x)
      picture.SetPixel(
          x, y, y > 150 && y < 300 ? platform::Rgba{120, 170, 230, 255} : platform::Rgba{30, 60, 120, 255});
  // A failed encoding yields an empty body, which is no picture, so the tests that wait for the
  // popup to show would fail there.
  return picture.EncodePng().value_or("");
}

// Stands in for a network request that completes two frames later, so callers have to cope with an
// answer that is not there at once.
platform::Routine TwoFrames() {
  co_await platform::Frames{2};
}

// Counts occurrences that do not overlap, since the search resumes behind each match: "aa" is
// found twice in "aaaa". The part must not be empty, as the search would then never move on.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

class PopupTest : public testing::Test {
 protected:
  // Runs before each test body. The resource root and the dialogue root have to be there before a
  // layout is opened, and the picture reply before a popup asks for it.
  void SetUp() override {
    platform::Resources::SetRoot(TestEngine::GameResources());
    platform::Settings::Override("LogSearchUrl", "https://logs.test/");
    testing_support::CreateDialogueRoot();
    appEvents = &SceneObject::Create("AppEventsManager").AddComponent<AppEventsManager>();
    FakeServices& services = Fake<FakeServices>();
    // The lambda reads the member when it is called, so it hands out whatever the fixture holds at
    // that moment.
    services.appEventsHost = [this] { return appEvents; };
    services.bulkLog = [](std::string_view) { return std::string("guid-1"); };
    Fake<FakeNetwork>().request = [](Endpoint, const std::string&, const std::string&) {
      return TwoFrames();
    };
    ScriptedReply picture;
    picture.body = PictureBytes();
    picture.contentType = "image/png";
    server.Reply("GET", kPicturePath, picture);
  }

  std::string PictureUrl() const { return server.Url(kPicturePath); }
  // The picture is held back until the server is released, so a check of what shows before it
  // arrives does not race the loopback download.
  void HoldPicture() {
    // Call this before opening the popup. It registers the same picture again under the same path,
    // this time with a reply that waits for the server's Release.
    ScriptedReply picture;
    picture.body = PictureBytes();
    picture.contentType = "image/png";
    picture.hang = true;
    server.Reply("GET", kPicturePath, picture);
  }

  // Size 0.8 and y -180 are fixed here, and the first test checks those same numbers on the opened
  // buttons, so change them together.
  static PopupButton Button(std::string text, float x, bool enabled = true) {
    PopupButton button;
    button.text = std::move(text);
    button.size = 0.8f;
    button.x = x;
    button.y = -180;
    button.enabled = enabled;
    return button;
  }

  // Opens a layout and casts the result to the expected popup type. Null means either that nothing
  // opened or that the layout holds another kind of popup, so tests assert on the pointer before
  // using it.
  template <typename Popup>
  Popup* Open(const std::string& layout, const std::string& url, const PopupButton& b1,
              const PopupButton& b2) {
    BasePopup* popup = BasePopup::Open(layout, url, b1, b2);
    return dynamic_cast<Popup*>(popup);
  }

  // Returns false when the picture has not shown within the limit of 5. It stops as soon as the
  // picture shows, so the opening animation is still near its start when it returns.
  bool RunUntilShown(const BasePopup& popup) {
    return engine.RunUntil([&] { return popup.pictureShown(); }, 5);
  }

  // An unset reference counts as not shown, so a popup without one of the buttons can be checked
  // the same way.
  static bool Shown(const platform::Ref<platform::Button>& button) {
    return button && button->object().activeSelf();
  }
  // Checks the parts the base popup has. The popup object itself may still be active, and the
  // alternative buttons Btn1_2 and Btn2_2 are not covered, so tests of HowToPlayPopup check those
  // separately.
  static bool Hidden(const BasePopup& popup) {
    return !popup.FadeBG->activeSelf() && !popup.PopupImage->enabled() && !Shown(popup.Btn1) &&
           !Shown(popup.Btn2);
  }
  static float FadeAlpha(const BasePopup& popup) {
    return popup.FadeBG->GetComponent<platform::Sprite>()->alpha();
  }
  // Reads x alone, which is enough as long as the picture is scaled evenly in both directions.
  static float PictureScale(const BasePopup& popup) { return popup.PopupImage->transform().localScale().x; }

  // Declared first and therefore destroyed last, after the server and the vendor swaps below.
  TestEngine engine;
  LoopbackHttpServer server;
  std::shared_ptr<RecordingAppEvents> appService = std::make_shared<RecordingAppEvents>();
  // Each swap is initialised from the double declared just above it, so the order of these members
  // matters. On destruction the swap goes first, while the fixture still holds the double.
  platform::ScopedVendor<platform::AppEvents> appSwap{appService};
  std::shared_ptr<RecordingHelpDesk> desk = std::make_shared<RecordingHelpDesk>();
  platform::ScopedVendor<platform::HelpDesk> deskSwap{desk};
  // Not owned: the component belongs to the scene object created in SetUp.
  AppEventsManager* appEvents = nullptr;
};

TEST_F(PopupTest, NothingShowsUntilThePictureArrivesThenTheBackgroundFadesAndThePictureGrowsOnTime) {
  HoldPicture();
  auto* popup = Open<HowToPlayPopup>("MenusPrefab/HowToPlayPopup", PictureUrl(), Button("Skip", -200),
                                     Button("Play", 200));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->object().parent(), platform::Scene::FindWithTag("DialogueUI"));
  // One frame runs while the picture is held, so the popup has had its chance to show something
  // and the checks below are about the missing picture.
  engine.RunFrames(1);
  EXPECT_TRUE(Hidden(*popup));
  EXPECT_FALSE(Shown(popup->Btn1_2));
  EXPECT_FALSE(Shown(popup->Btn2_2));
  server.Release();

  ASSERT_TRUE(RunUntilShown(*popup));
  EXPECT_TRUE(popup->FadeBG->activeSelf());
  EXPECT_TRUE(popup->PopupImage->enabled());
  ASSERT_NE(popup->PopupImage->image(), nullptr);
  EXPECT_EQ(popup->PopupImage->width(), 800);
  EXPECT_EQ(popup->PopupImage->height(), 450);
  EXPECT_TRUE(Shown(popup->Btn1));
  EXPECT_TRUE(Shown(popup->Btn2));
  // The fade may already have run for part of a frame, hence the slack. The scale is exactly 0
  // because the picture waits half a second before it grows.
  EXPECT_NEAR(FadeAlpha(*popup), 0, kSlack);
  EXPECT_EQ(PictureScale(*popup), 0);

  // Background: linear from 0 to 1 in 0.5 s; picture: waits 0.5 s, then 0 to 1 in 0.25 s.
  struct Sample {
    double at;
    float alpha;
    float scale;
  };
  double now = 0;
  // Expected values follow from the two ramps. At 0.45 s alpha is 0.45 / 0.5 = 0.9 and the picture
  // still waits. At 0.625 s the scale is (0.625 - 0.5) / 0.25 = 0.5, at 0.7 s it is 0.8, and at
  // 0.85 s both ramps, which end at 0.5 s and 0.75 s, are over.
  for (const Sample& s : {Sample{0.25, 0.5f, 0}, Sample{0.45, 0.9f, 0}, Sample{0.625, 1, 0.5f},
                          Sample{0.7, 1, 0.8f}, Sample{0.85, 1, 1}}) {
    // Sample times count from the moment the picture showed, while Step takes a duration, so only
    // the difference is stepped: 0.25, then 0.2, then 0.175 and so on.
    engine.Step(s.at - now);
    now = s.at;
    SCOPED_TRACE(s.at);
    // The slack is a time and is turned into a value by the speed of the ramp. Alpha rises by 2
    // per second, so 0.07 s late is 0.14 off.
    EXPECT_NEAR(FadeAlpha(*popup), s.alpha, 2 * kSlack);
    // The scale rises by 4 per second, so the same 0.07 s makes 0.28.
    EXPECT_NEAR(PictureScale(*popup), s.scale, 4 * kSlack);
  }
  // Once finished, both values must be exactly 1, with no rest left over from the last frame's
  // step.
  EXPECT_EQ(FadeAlpha(*popup), 1);
  EXPECT_EQ(PictureScale(*popup), 1);

  // Each button as configured: label, place and uniform scale.
  auto* caption = popup->Btn1->object().children().front()->GetComponent<platform::Label>();
  EXPECT_EQ(caption->Text(), "Skip");
  EXPECT_EQ(popup->Btn1->transform().localPosition().x, -200);
  EXPECT_EQ(popup->Btn1->transform().localPosition().y, -180);
  EXPECT_FLOAT_EQ(popup->Btn2->transform().localScale().x, 0.8f);
  // Opening and animating the popup costs a single download.
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(PopupTest, APressClosesInAQuarterSecondRunsTheCallersActionsAndDeactivatesWithoutDestroying) {
  auto* popup = Open<HowToPlayPopup>("MenusPrefab/HowToPlayPopup", PictureUrl(), Button("Skip", -200),
                                     Button("Play", 200));
  ASSERT_NE(popup, nullptr);
  std::vector<std::string> ran;
  // Each button takes a list of actions. The first gets two and the second one, so the check after
  // the press also shows that the other button's list was left alone.
  popup->SetButtonEvents({[&] { ran.push_back("skip-a"); }, [&] { ran.push_back("skip-b"); }},
                         {[&] { ran.push_back("play"); }});
  ASSERT_TRUE(RunUntilShown(*popup));
  // Goes past the 0.75 s opening, so that closing starts from full scale.
  engine.Step(1);

  ASSERT_TRUE(popup->Btn2->Click());
  // The actions run while the popup shrinks.
  EXPECT_EQ(ran, std::vector<std::string>{"play"});
  EXPECT_TRUE(popup->object().activeSelf());
  // The buttons disappear with the press itself and not at the end of the shrinking, which leaves
  // nothing to press a second time.
  EXPECT_FALSE(Shown(popup->Btn1));
  EXPECT_FALSE(Shown(popup->Btn2));
  // Half of the quarter second, so the scale should be about 0.5.
  engine.Step(0.125);
  EXPECT_NEAR(PictureScale(*popup), 0.5f, 4 * kSlack);
  EXPECT_TRUE(popup->object().activeSelf());
  engine.Step(0.125 + kSlack);
  EXPECT_FALSE(popup->object().activeSelf());
  // Destruction takes effect on a later frame, so these frames would bring out a popup that was
  // destroyed and not merely deactivated.
  engine.RunFrames(2);
  const platform::Ref<HowToPlayPopup> kept(popup);
  ASSERT_TRUE(kept);
  EXPECT_EQ(popup->object().parent(), platform::Scene::FindWithTag("DialogueUI"));
}

// Goes through the four type pairs and presses each side once, which makes eight popups. Type 0
// selects the plain button and type 1 the one with the _2 suffix, independently for each side.
TEST_F(PopupTest, TheButtonTypesAloneChooseEachHowToPlayButtonAndBothLooksRunTheSameAction) {
  struct Case {
    int type1, type2;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{0, 1}, Case{1, 1}}) {
    SCOPED_TRACE(std::to_string(c.type1) + "," + std::to_string(c.type2));
    for (int pressed : {1, 2}) {
      // The enabled flags do not count in this popup.
      auto* popup = Open<HowToPlayPopup>("MenusPrefab/HowToPlayPopup", PictureUrl(),
                                         Button("Skip", -200, false), Button("Play", 200, false));
      ASSERT_NE(popup, nullptr);
      // No frame has run since the popup was opened, so the types are set before the picture can
      // show and the buttons are chosen.
      popup->ChangeButtonType(c.type1, c.type2);
      int first = 0, second = 0;
      popup->btn1Event = {[&] { ++first; }};
      popup->btn2Event = {[&] { ++second; }};
      ASSERT_TRUE(RunUntilShown(*popup));
      EXPECT_EQ(Shown(popup->Btn1), c.type1 == 0);
      EXPECT_EQ(Shown(popup->Btn1_2), c.type1 == 1);
      EXPECT_EQ(Shown(popup->Btn2), c.type2 == 0);
      EXPECT_EQ(Shown(popup->Btn2_2), c.type2 == 1);
      // The alternative button carries the caption even in the cases where it stays hidden, so its
      // text does not depend on the type.
      auto* alternative = popup->Btn1_2->object().children().front()->GetComponent<platform::Label>();
      EXPECT_EQ(alternative->Text(), "Skip");

      // Presses the look that is visible on the chosen side. With types 1 and 0, side 1 means
      // Btn1_2 and side 2 means Btn2.
      platform::Button* button = pressed == 1 ? (c.type1 == 0 ? popup->Btn1.get() : popup->Btn1_2.get())
                                              : (c.type2 == 0 ? popup->Btn2.get() : popup->Btn2_2.get());
      ASSERT_TRUE(button->Click());
      EXPECT_EQ(first, pressed == 1 ? 1 : 0);
      EXPECT_EQ(second, pressed == 2 ? 1 : 0);
      EXPECT_TRUE(popup->isClosing());
      EXPECT_FALSE(Shown(popup->Btn1) || Shown(popup->Btn1_2) || Shown(popup->Btn2) || Shown(popup->Btn2_2));
      // Removes the popup before the next round, and the frame after it lets the removal happen
      // while the counters its actions refer to still exist.
      platform::Destroy(&popup->object());
      engine.RunFrames(1);
    }
  }
}

TEST_F(PopupTest, ABaseButtonThatMayNotBeShownStaysHidden) {
  // A popup of the base kind alone, built as a layout would hold it.
  SceneObject& root = SceneObject::Create("Popup", platform::Scene::FindWithTag("DialogueUI"));
  SceneObject& fade = SceneObject::Create("FadeBG", &root);
  fade.AddComponent<platform::Sprite>();
  SceneObject& image = SceneObject::Create("PopupImage", &root);
  auto& texture = image.AddComponent<platform::Texture>();
  // Builds a button under the picture with its label as first child, the same place where the
  // first test finds the caption in the real layout.
  auto makeButton = [&](const char* name) {
    SceneObject& object = SceneObject::Create(name, &image);
    SceneObject::Create("Lbl", &object).AddComponent<platform::Label>();
    return &object.AddComponent<platform::Button>();
  };
  platform::Button* b1 = makeButton("Btn1");
  platform::Button* b2 = makeButton("Btn2");
  // The references a layout would supply are filled in by hand, and all of them must be set before
  // Init.
  auto& popup = root.AddComponent<BasePopup>();
  popup.Btn1 = b1;
  popup.Btn2 = b2;
  popup.PopupImage = &texture;
  popup.FadeBG = &fade;
  HoldPicture();
  // The last argument is the enabled flag. It is false for the second button alone, so that one
  // must stay hidden after the picture arrives.
  popup.Init(PictureUrl(), BasePopup::ButtonData("Help", 1, -100, -150),
             BasePopup::ButtonData("Yes", 1, 100, -150, false));
  engine.RunFrames(1);
  EXPECT_TRUE(Hidden(popup));
  server.Release();

  ASSERT_TRUE(RunUntilShown(popup));
  EXPECT_TRUE(Shown(popup.Btn1));
  EXPECT_FALSE(Shown(popup.Btn2));
  // The base's own actions do nothing.
  ASSERT_TRUE(b1->Click());
  // A press closes a HowToPlayPopup, but the base kind stays open with its button still in place.
  EXPECT_FALSE(popup.isClosing());
  EXPECT_TRUE(Shown(popup.Btn1));
}

TEST_F(PopupTest, APictureThatDoesNotLoadLeavesThePopupInvisibleUnderTheRoot) {
  struct Case {
    const char* name;
    std::string url;
  };
  for (const Case& c :
       {Case{"missing", server.Url("/pics/none.png")}, Case{"not a picture", server.Url("/text")},
        Case{"not a web address", "file:///etc/passwd"}, Case{"empty", ""}}) {
    SCOPED_TRACE(c.name);
    ScriptedReply text;
    text.body = "hello";
    server.Reply("GET", "/text", text);
    // The server's list of requests grows over the cases, so each case compares with the count it
    // started from.
    const std::size_t before = server.Requests().size();
    auto* popup =
        Open<HowToPlayPopup>("MenusPrefab/HowToPlayPopup", c.url, Button("Skip", -200), Button("Play", 200));
    ASSERT_NE(popup, nullptr);
    // Only the web addresses lead to a request. Waiting for one in the other two cases would run
    // into the limit and fail.
    if (c.url.rfind("http", 0) == 0) {
      ASSERT_TRUE(engine.RunUntil([&] { return server.Requests().size() > before; }, 5));
    }
    // Leaves time for the reply to be handled, and more than the 0.75 s a successful opening would
    // take.
    engine.Step(1);
    EXPECT_FALSE(popup->pictureShown());
    EXPECT_TRUE(Hidden(*popup));
    EXPECT_FALSE(Shown(popup->Btn1_2) || Shown(popup->Btn2_2));
    // A failed picture neither closes nor removes the popup: the object stays active under the
    // root, just with nothing visible.
    EXPECT_TRUE(popup->object().activeSelf());
    EXPECT_EQ(popup->object().parent(), platform::Scene::FindWithTag("DialogueUI"));
    platform::Destroy(&popup->object());
    engine.RunFrames(1);
  }
}

TEST_F(PopupTest, WithoutADialogRootOrWithALayoutThatHoldsNoPopupNothingOpens) {
  platform::Destroy(platform::Scene::FindWithTag("DialogueUI"));
  engine.RunFrames(1);
  // Set up before both attempts, so it catches the message of each.
  platform::ConsoleCapture console;
  EXPECT_EQ(BasePopup::Open("MenusPrefab/GDPRPopup", PictureUrl(), Button("a", 0), Button("b", 0)), nullptr);
  EXPECT_TRUE(console.Contains("no UI root tagged \"DialogueUI\""));

  testing_support::CreateDialogueRoot();
  EXPECT_EQ(BasePopup::Open("MenusPrefab/Loader", PictureUrl(), Button("a", 0), Button("b", 0)), nullptr);
  EXPECT_TRUE(console.Contains("holds no popup"));
  engine.RunFrames(1);
  // The layout without a popup must not leave its objects behind under the root. The frame before
  // lets a pending removal finish.
  EXPECT_TRUE(platform::Scene::FindWithTag("DialogueUI")->children().empty());
}

// Adds what the consent popup needs to the base fixture: a game manager, a configuration at
// version 3 with a help section, and a help desk and app-events service that are ready.
class ConsentPopupTest : public PopupTest {
 protected:
  void SetUp() override {
    // Has to come first, because the wait below uses the app-events component created there.
    PopupTest::SetUp();
    SceneObject& manager = SceneObject::Create("GameManager");
    gameManager = &manager.AddComponent<GameManager>();
    GDPRConfig config;
    config.enabled = true;
    config.version = 3;
    config.helpshift_section = "42";
    // This configuration is static and one test raises its version, so it is assigned afresh for
    // every test.
    RemoteConfigurationManager::GDPR_POPUP_CONFIG = config;
    // The help desk installs and the app-events service becomes ready.
    ASSERT_TRUE(engine.RunUntil([&] { return appEvents->initialized() && desk->IsInstalled(); }, 5));
    UserPrefs::SetMemberId(42);
  }

  // Counts the LogEvent calls whose first argument is exactly this name.
  std::size_t AppEvents(const std::string& name) const {
    const auto calls = appService->Calls("LogEvent");
    return static_cast<std::size_t>(
        std::count_if(calls.begin(), calls.end(), [&](const auto& call) { return call.args.at(0) == name; }));
  }
  // Looks for the name in the collected log text. Unlike AppEvents it matches by prefix, so a
  // count for "gdpr_open" would include an event called "gdpr_opened".
  static std::size_t DesignEvents(const std::string& name) {
    return Count(UserPrefs::DataToEmail.Text(), "Analytics log (Design Event): " + name);
  }

  GDPRPopup* OpenConsent() {
    return Open<GDPRPopup>("MenusPrefab/GDPRPopup", PictureUrl(), Button("Learn more", -200),
                           Button("Accept", 200));
  }

  GameManager* gameManager = nullptr;
};

TEST_F(ConsentPopupTest, OpensHiddenAndReportsItsOpeningOnTheFirstFrame) {
  GDPRPopup* popup = OpenConsent();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(Hidden(*popup)) << "the layout starts hidden";
  // Opening alone reports nothing; the event comes with the first frame.
  EXPECT_EQ(AppEvents("gdpr_open"), 0u);
  engine.RunFrames(1);
  EXPECT_EQ(AppEvents("gdpr_open"), 1u);
  EXPECT_EQ(DesignEvents("gdpr_open"), 1u);
  ASSERT_TRUE(RunUntilShown(*popup));
  EXPECT_TRUE(Shown(popup->Btn1));
  EXPECT_TRUE(Shown(popup->Btn2));
  engine.Step(1);
  // A further second, with the opening finished, must not report the event again.
  EXPECT_EQ(AppEvents("gdpr_open"), 1u);
}

TEST_F(ConsentPopupTest, HelpPressedTwiceOpensTheArticleTwiceSendsTwoPairsOfEventsAndStaysOpen) {
  GDPRPopup* popup = OpenConsent();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(RunUntilShown(*popup));
  engine.Step(1);

  ASSERT_TRUE(popup->Btn1->Click());
  // Waits for the first article before pressing again, so the two presses are handled one after
  // the other.
  ASSERT_TRUE(engine.RunUntil([&] { return desk->State().shown.size() >= 1; }, 5));
  ASSERT_TRUE(popup->Btn1->Click());
  ASSERT_TRUE(engine.RunUntil([&] { return desk->State().shown.size() >= 2; }, 5));
  // Gives a surplus article or event time to appear, since the waits above are content with at
  // least two.
  engine.Step(1);

  const auto shown = desk->State().shown;
  ASSERT_EQ(shown.size(), 2u);
  for (const auto& article : shown) {
    EXPECT_EQ(article.page, platform::HelpDeskPage::SingleFaq);
    // This is the help section from the configuration in SetUp, passed on as the article's id.
    EXPECT_EQ(article.faqId, "42");
  }
  EXPECT_EQ(AppEvents("gdpr_helpshift"), 2u);
  EXPECT_EQ(DesignEvents("gdpr_helpshift"), 2u);
  EXPECT_TRUE(popup->object().activeSelf());
  EXPECT_FALSE(popup->isClosing());
  EXPECT_TRUE(Shown(popup->Btn1));
  EXPECT_TRUE(Shown(popup->Btn2));
  EXPECT_EQ(PictureScale(*popup), 1);
  // Asking for help is not consent, so nothing may be stored for version 3.
  EXPECT_FALSE(platform::Prefs::HasKey(GDPRPopup::AcceptedKey(3)));
}

TEST_F(ConsentPopupTest, AcceptingStoresTheVersionAtOnceSoARestartDoesNotAskAgain) {
  GDPRPopup* popup = OpenConsent();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(RunUntilShown(*popup));
  engine.Step(1);

  ASSERT_TRUE(popup->Btn2->Click());
  // Checked without running a frame: the event is sent within the press, not when the popup has
  // closed.
  EXPECT_EQ(AppEvents("gdpr_accepted"), 1u);
  EXPECT_EQ(DesignEvents("gdpr_accepted"), 1u);
  EXPECT_TRUE(desk->State().shown.empty());
  engine.Step(0.25 + kSlack);
  EXPECT_FALSE(popup->object().activeSelf());

  // Read back from the file, as the next run would.
  platform::Prefs::Reload();
  // The key is spelled out here and not built with AcceptedKey, so a change to its format, which
  // would lose consents already stored, fails this test.
  EXPECT_EQ(platform::Prefs::GetInt("ACCEPTED_GDPR_VERSION_3"), 1);
  EXPECT_FALSE(RemoteConfigurationManager::GDPR_POPUP_CONFIG->CanShowDialog());
  // Consent holds for one version. Version 3 is accepted and no longer asked about, while version
  // 4 has no stored entry and brings the question back.
  RemoteConfigurationManager::GDPR_POPUP_CONFIG->version = 4;
  EXPECT_TRUE(RemoteConfigurationManager::GDPR_POPUP_CONFIG->CanShowDialog());
}

TEST_F(ConsentPopupTest, TheOpenConsentPopupAsThePlayerSeesIt) {
  platform::Screen::SetSize(960, 540);
  SceneObject* root = platform::Scene::FindWithTag("DialogueUI");
  // The root's scale follows the screen, so it is updated after the size changes and before the
  // popup is opened and captured.
  root->GetComponent<platform::UIRoot>()->UpdateScale();
  // A screen beneath, so the capture shows it dimmed.
  SceneObject& screen = SceneObject::Create("Screen", root);
  screen.AddComponent<platform::Panel>().SetDepth(1);
  auto& felt = screen.AddComponent<platform::Sprite>();
  felt.SetAtlas("UI");
  felt.SetSpriteName("Felt");
  felt.SetType(platform::SpriteType::Tiled);
  // Larger than the 960 x 540 screen, so the tiles reach beyond its edges.
  felt.SetDimensions(2000, 1200);
  GDPRPopup* popup = OpenConsent();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(RunUntilShown(*popup));
  // The capture needs the finished opening; a picture taken during the animation would vary with
  // the frame timing.
  engine.Step(1);
  render_tests::ExpectGolden(platform::ScreenCapture::CaptureFrame(), "consent_popup_open");
  // The screen size is static, so it is put back for the tests that follow.
  platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
}

// The opt-in popup on its real layout, with the platform's tracking question answered by the
// attribution double on its own thread.
class OptinPopupTest : public ConsentPopupTest {
 protected:
  void SetUp() override {
    ConsentPopupTest::SetUp();
    OptinConfig config;
    config.enabled = true;
    config.display = "start";
    config.deny_days = 2;
    RemoteConfigurationManager::OPTIN_POPUP_CONFIG = config;
    UserPrefs::MemberInfo.Id = 42;
  }

  // Returns a popup whose opening is over and whose buttons can be pressed. Null stands for a
  // popup that did not open, is of another type, or never showed its picture.
  OptinPopup* OpenOptin(const std::string& display) {
    auto* popup = dynamic_cast<OptinPopup*>(BasePopup::Open(
        "MenusPrefab/OptinPopup", PictureUrl(), Button("Not now", -200), Button("Continue", 200), display));
    if (popup && !RunUntilShown(*popup)) return nullptr;
    engine.Step(1);
    return popup;
  }

  std::shared_ptr<testing_support::RecordingAttribution> attribution =
      std::make_shared<testing_support::RecordingAttribution>();
  platform::ScopedVendor<platform::Attribution> attributionSwap{attribution};
};

TEST_F(OptinPopupTest, AcceptingAsksTheQuestionAndAnyAnswerCountsAsAccepted) {
  struct Case {
    platform::TrackingAuthorizationStatus answer;
    const char* event;
  };
  for (const Case& c : {Case{platform::TrackingAuthorizationStatus::NotDetermined, "optin_not_determined"},
                        Case{platform::TrackingAuthorizationStatus::Restricted, "optin_restricted"},
                        Case{platform::TrackingAuthorizationStatus::Denied, "optin_not_authorized"},
                        Case{platform::TrackingAuthorizationStatus::Authorized, "optin_authorized"}}) {
    SCOPED_TRACE(c.event);
    // The round before stored a 1 under this key, and the wait below would end at once if it were
    // still there.
    platform::Prefs::DeleteKey("OPTIN_ACCEPTED");
    // Puts the status back to undecided, so that each round starts as if the question had never
    // been answered.
    attribution->status = platform::TrackingAuthorizationStatus::NotDetermined;
    attribution->answer = c.answer;
    OptinPopup* popup = OpenOptin("start");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->display, "start");
    const std::size_t opened = AppEvents("optin_open");
    // Events add up over the four rounds, so only a lower bound holds here.
    EXPECT_GE(opened, 1u);

    ASSERT_TRUE(popup->Btn2->Click());
    EXPECT_FALSE(attribution->Calls("RequestTrackingAuthorization").empty());
    // The answer comes from another thread, so the stored value is waited for and not expected
    // right after the press.
    ASSERT_TRUE(engine.RunUntil([] { return platform::Prefs::GetInt("OPTIN_ACCEPTED") == 1; }, 5));
    // Exactly one despite the adding up, because each answer has its own event name and occurs in
    // one round.
    EXPECT_EQ(AppEvents(c.event), 1u);
    EXPECT_EQ(DesignEvents(c.event), 1u);
    engine.Step(0.25 + kSlack);
    EXPECT_FALSE(popup->object().activeSelf());
    // Holds for a refused or restricted answer too: what counts is that the player agreed to be
    // asked.
    EXPECT_FALSE(RemoteConfigurationManager::OPTIN_POPUP_CONFIG->CheckIfCanShowDialog("start"))
        << "never offered again";
  }
  // One event for each of the four rounds, whatever the answer was.
  EXPECT_EQ(AppEvents("optin_accepted"), 4u);
}

TEST_F(OptinPopupTest, DenyingStoresTheDateSoTheOfferWaitsForDenyDays) {
  OptinPopup* popup = OpenOptin("start");
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->Btn1->Click());
  EXPECT_EQ(AppEvents("optin_denied"), 1u);
  EXPECT_TRUE(attribution->Calls("RequestTrackingAuthorization").empty());
  // The tolerance is in days: 0.01 of a day is 864 seconds, a little over 14 minutes.
  EXPECT_NEAR(OptinConfig::DaysSinceDenial(), 0, 0.01);
  engine.Step(0.25 + kSlack);
  EXPECT_FALSE(popup->object().activeSelf());

  EXPECT_FALSE(RemoteConfigurationManager::OPTIN_POPUP_CONFIG->CheckIfCanShowDialog("start"));
  // Moves the pinned clock by 172,860 seconds, which is the two days of deny_days plus one minute,
  // so the check lies clearly beyond the limit.
  platform::Clock::AdvancePinned(2 * 24 * 60 * 60 + 60);
  EXPECT_TRUE(RemoteConfigurationManager::OPTIN_POPUP_CONFIG->CheckIfCanShowDialog("start"));
}

}  // namespace
