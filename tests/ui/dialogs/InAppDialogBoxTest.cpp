// The server-defined in-app dialog built from its real layout under a "DialogueUI" root: the
// definition record, the layout a definition gives, the background picture from the cache, and
// every action against the fake links and recording vendor doubles.
#include "ui/dialogs/InAppDialogBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/image/Image.h"
#include "platform/text/ArabicShaper.h"
#include "platform/text/Localization.h"
#include "platform/vendor/Browser.h"
#include "platform/vendor/Vendor.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Texture.h"
#include "platform/widgets/Widget.h"
#include "services/store/IAPStoreFactory.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "tests/support/vendor/RecordingBrowser.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using Action = InAppDialogBox::ExtraAction;
using Definition = InAppDialogBox::InAppDialogBoxDefinition;
using platform::SceneObject;
using testing_support::TestEngine;

// "Special offer"
const std::string kArabicTitle = "\xD8\xB9\xD8\xB1\xD8\xB6 \xD8\xAE\xD8\xA7\xD8\xB5";

// Takes the place of the current store and notes each product id in order, so a test can tell a
// purchase from none without a real one.
struct RecordingStore final : IStore {
  std::string StoreName() const override { return "Recording"; }
  void BuyStoreItem(const std::string& productId) override { bought.push_back(productId); }
  std::vector<std::string> bought;
};

// Gives the encoded bytes of a picture in one solid colour, for use as an HTTP body. A failed
// encoding becomes an empty string, which shows up later as a picture that never arrives.
std::string PngOf(int width, int height) {
  platform::Image picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.SetPixel(x, y, {200, 40, 40, 255});
  return picture.EncodePng().value_or("");
}

// Member order matters here: the engine is built first and destroyed last, so the browser double
// and its registration live entirely within it. The fixture shares ownership of the browser, which
// lets tests read what was opened. The registration itself waits for SetUp and ends with the
// fixture.
struct InAppDialogBoxTest : ::testing::Test {
  TestEngine engine;
  std::shared_ptr<testing_support::RecordingBrowser> browser =
      std::make_shared<testing_support::RecordingBrowser>();
  std::unique_ptr<platform::ScopedVendor<platform::Browser>> scopedBrowser;

  void SetUp() override {
    platform::Resources::SetRoot(TestEngine::GameResources());
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    testing_support::CreateDialogueRoot();
    scopedBrowser = std::make_unique<platform::ScopedVendor<platform::Browser>>(browser);
  }
  // The current store is static and owns what a test puts there, so it is dropped here to keep it
  // from reaching the next test. Where no store was set, the reset changes nothing.
  void TearDown() override { IAPStoreFactory::currentStore.reset(); }

  // Made, bound and opened as the notification parser does, then one frame for the handlers.
  InAppDialogBox* Show(const Definition& definition, std::optional<Items> item = std::nullopt) {
    InAppDialogBox* box = InAppDialogBox::CreateDialogue(21);
    // A fatal gtest assertion needs a function returning void, so failure is passed on as null and
    // callers assert on it.
    if (!box) return nullptr;
    box->object().SetName("7");
    box->Setup(definition, std::move(item));
    box->Open();
    engine.RunFrames(1);
    return box;
  }

  // Any k other than 1 or 2 gives the third row, 0 included. Callers with no visible row must
  // therefore not look up labels or buttons through it.
  static SceneObject* Row(InAppDialogBox& box, int k) {
    return k == 1 ? box._btnLayout1.get() : k == 2 ? box._btnLayout2.get() : box._btnLayout3.get();
  }
  // Null stands for a missing row, an index past its children or a child without a button, so
  // callers assert before pressing.
  static platform::Button* RowButton(InAppDialogBox& box, int k, std::size_t i) {
    SceneObject* row = Row(box, k);
    return row && i < row->children().size() ? row->children()[i]->GetComponent<platform::Button>() : nullptr;
  }
  static std::string RowLabel(InAppDialogBox& box, int k, std::size_t i) {
    SceneObject* row = Row(box, k);
    if (!row || i >= row->children().size()) return "<none>";
    auto* label = row->children()[i]->GetComponentInChildren<platform::Label>(true);
    return label ? label->Text() : "<none>";
  }

  // Three buttons that each open their own address, so the one opened names the button pressed.
  static Definition ThreeAddresses(int numButtons) {
    // All three addresses and labels are filled in whatever numButtons says. A count of 1 still
    // carries "Second" and "Third", so what a test sees depends on the row Setup picks and not on
    // absent data.
    Definition d;
    d.pixelWidth = 800;
    d.pixelHeight = 400;
    d.numButtons = numButtons;
    d.showActionButton = true;
    d.actionButtonAction = Action::OpenURL;
    d.actionExtraArgs = "https://example.com/first";
    d.actionButtonLabel = "First";
    d.btn2Action = Action::OpenURL;
    d.btn2Param = "https://example.com/second";
    d.btn2Text = "Second";
    d.btn3Action = Action::OpenURL;
    d.btn3Param = "https://example.com/third";
    d.btn3Text = "Third";
    // Width and height differ from each other and from the default of 1, so swapped or ignored
    // sizes are noticed. Both values are exact in binary, which allows comparing the scale with
    // ==.
    d.btnSizeW = 1.5f;
    d.btnSizeH = 0.5f;
    return d;
  }

  // Moves the engine on by 0.6 seconds, enough for the closing slide to end, then asks whether the
  // dialog is destroyed. It takes a Ref because that turns empty with the object, where a raw
  // pointer would dangle. Time passes for the whole scene, so checks on the state right after an
  // action belong before this call.
  bool Gone(const platform::Ref<InAppDialogBox>& box) {
    engine.Step(0.6);
    return !box;
  }
};

// ---- The definition ----------------------------------------------------------------------------

TEST_F(InAppDialogBoxTest, AFreshDefinitionHoldsTheTableDefaults) {
  const Definition d;
  EXPECT_EQ(d.numButtons, 1);
  EXPECT_EQ(d.btnSizeW, 1.0f);
  EXPECT_EQ(d.btnSizeH, 1.0f);
  // The second and third labels have default texts, while the title starts empty. That difference
  // matters when a record is read: a missing label key keeps its text.
  EXPECT_EQ(d.btn2Text, std::optional<std::string>("Open Help Center"));
  EXPECT_EQ(d.btn3Text, std::optional<std::string>("Open Link"));
  EXPECT_EQ(d.actionButtonAction, Action::None);
  EXPECT_FALSE(d.title.has_value());
  EXPECT_FALSE(d.urlBackground.has_value());
  EXPECT_EQ(d.pixelWidth, 0);
  EXPECT_FALSE(d.hidePopup);
}

TEST_F(InAppDialogBoxTest, TheReaderIgnoresUnknownKeysKeepsMissingOnesAndReadsBackWhatTheWriterWrote) {
  const auto read = Definition::FromJson(
      R"({"title":"Hi","numButtons":3,"btn3Action":6,"btnSizeW":1.25,"colour":"red","nested":{"a":1}})");
  ASSERT_TRUE(read.has_value());
  // Starts from a fresh definition and sets just the four known keys, so the comparison also
  // proves that the missing keys kept their defaults and that "colour" and "nested" left no trace.
  // The 6 in the text has to arrive as OpenURL.
  Definition expected;
  expected.title = "Hi";
  expected.numButtons = 3;
  expected.btn3Action = Action::OpenURL;
  expected.btnSizeW = 1.25f;
  EXPECT_EQ(*read, expected);

  Definition full = ThreeAddresses(2);
  full.windowAspectRatio = 0.5f;
  // These fractions have no exact binary form, so the record compares equal after the round trip
  // only if the writer puts out enough digits to restore the same float.
  full.widthPercent = 0.41666666f;
  full.heightPercent = 0.37037037f;
  full.title = kArabicTitle;
  full.showTitle = full.showCloseBtn = full.showText = full.showActionButtonBg = full.hidePopup = true;
  full.urlBackground = "https://example.com/bg.png";
  // The quotes and the line break must be escaped by the writer, or the text would not parse
  // again.
  full.text = "Line \"one\"\nline two";
  full.expireDate = "12/31/2026";
  // This label has a default, so an empty one cannot simply be left out: a missing key would read
  // back as "Open Help Center". The writer has to put an explicit null, and the reader has to take
  // it as no value.
  full.btn2Text.reset();
  const std::string json = full.ToJson();
  const auto back = Definition::FromJson(json);
  ASSERT_TRUE(back.has_value()) << json;
  EXPECT_EQ(*back, full) << json;
  EXPECT_NE(json.find("\"btn2Text\":null"), std::string::npos) << json;
}

TEST_F(InAppDialogBoxTest, TextThatIsNotADefinitionGivesNoneWithTheReason) {
  // Each text fails at a different stage: no content, no JSON, JSON that is not an object, a
  // string where a number belongs, and a number far beyond the range of int.
  for (const char* junk : {"", "not json", "[1,2]", R"({"numButtons":"many"})", R"({"pixelWidth":1e20})"}) {
    std::string error;
    EXPECT_FALSE(Definition::FromJson(junk, &error).has_value()) << junk;
    EXPECT_FALSE(error.empty()) << junk;
  }
}

// ---- Setup -------------------------------------------------------------------------------------

TEST_F(InAppDialogBoxTest, EachButtonCountShowsItsRowItsLabelsAndRunsEachButtonsAction) {
  // One button count with what it should show. The two lists run in parallel, entry i belonging to
  // button i of the visible row, and both stay empty when no row is shown.
  struct Case {
    int numButtons;
    int shownRow;  // 0: none
    std::vector<std::string> labels;
    std::vector<std::string> opens;  // what each button of the row opens, in order
  };
  const std::vector<Case> cases = {
      {0, 0, {}, {}},
      {1, 1, {"First"}, {"https://example.com/first"}},
      {2, 2, {"First", "Second"}, {"https://example.com/first", "https://example.com/second"}},
      {3,
       3,
       {"First", "Second", "Third"},
       {"https://example.com/first", "https://example.com/second", "https://example.com/third"}},
      {4, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("numButtons " + std::to_string(c.numButtons));
    InAppDialogBox* box = Show(ThreeAddresses(c.numButtons));
    ASSERT_NE(box, nullptr);
    // With shownRow 0 the comparison is false for each k from 1 to 3, so counts 0 and 4 demand
    // that all three rows are hidden.
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(Row(*box, k)->activeSelf(), k == c.shownRow) << "row " << k;
    for (std::size_t i = 0; i < c.labels.size(); ++i) EXPECT_EQ(RowLabel(*box, c.shownRow, i), c.labels[i]);
    platform::Destroy(&box->object());
    engine.RunFrames(1);

    // A press closes the dialog, so each button gets a new one. For counts 0 and 4 the list is
    // empty and nothing is pressed.
    for (std::size_t i = 0; i < c.opens.size(); ++i) {
      // Cleared before each press, so the check below demands exactly one address. For count 3 and
      // i = 1 that is the second address alone.
      browser->opened.clear();
      InAppDialogBox* pressedBox = Show(ThreeAddresses(c.numButtons));
      ASSERT_NE(pressedBox, nullptr);
      platform::Button* button = RowButton(*pressedBox, c.shownRow, i);
      ASSERT_NE(button, nullptr) << "button " << i;
      EXPECT_EQ(button->transform().localScale(), (platform::Vector3{1.5f, 0.5f, 1})) << "button " << i;
      button->onClick.Raise();
      EXPECT_EQ(browser->opened, std::vector<std::string>{c.opens[i]}) << "button " << i;
      // The pointer can still be used here, because closing takes time and the press does not
      // destroy the dialog at once.
      const platform::Ref<InAppDialogBox> pressed(pressedBox);
      EXPECT_TRUE(Gone(pressed)) << "button " << i;
    }
  }
}

TEST_F(InAppDialogBoxTest, TheTextMovesUpByFortyOnlyForTheActionButton) {
  for (const bool withButton : {true, false}) {
    Definition d = ThreeAddresses(1);
    d.showActionButton = withButton;
    d.showText = true;
    d.text = "Body";
    InAppDialogBox* box = Show(d);
    ASSERT_NE(box, nullptr);
    // Both anchors move by the same 40, so the text shifts up without changing its height, and the
    // left anchor stays at 50. The button count is 1 in both passes, so the shift follows
    // showActionButton alone.
    EXPECT_EQ(box->_text->bottomAnchor.absolute, withButton ? 40 : 0);
    EXPECT_EQ(box->_text->topAnchor.absolute, withButton ? 40 : 0);
    EXPECT_EQ(box->_text->leftAnchor.absolute, 50);
    EXPECT_EQ(box->_actionBtnGO->activeSelf(), withButton);
    EXPECT_TRUE(box->_text->object().activeSelf());
    EXPECT_EQ(box->_text->Text(), "Body");
    platform::Destroy(&box->object());
    engine.RunFrames(1);
  }
}

TEST_F(InAppDialogBoxTest, ARightToLeftTitleIsShapedInAnyLanguageAndALeftToRightOneShownAsItComes) {
  // Both titles are tried under both languages, four dialogs in all, because shaping must depend
  // on the text and not on the chosen language.
  for (const auto language : {UserPrefs::LangTypeEnum::EN, UserPrefs::LangTypeEnum::AR}) {
    UserPrefs::ChangeLanguage(language);
    for (const std::string& title : {kArabicTitle, std::string("Weekend offer")}) {
      Definition d;
      d.pixelWidth = 700;
      d.pixelHeight = 300;
      d.title = title;
      d.showTitle = true;
      d.btn2Text = kArabicTitle;
      d.numButtons = 2;
      InAppDialogBox* box = Show(d);
      ASSERT_NE(box, nullptr);
      // The expected title goes through the same shaper as the product code, so this checks that
      // shaping is applied where needed, not how the shaper joins letters.
      const std::string expected =
          platform::ArabicShaper::ContainsArabic(title) ? platform::ArabicShaper::Shape(title) : title;
      EXPECT_EQ(box->_windowTitle->Text(), expected);
      // For the Arabic title this guards against a shaper that returns its input unchanged, which
      // the comparison above would let through.
      EXPECT_NE(box->_windowTitle->Text(), kArabicTitle);
      // Index 1 is the second button of the two-button row; its label is shaped under English as
      // well.
      EXPECT_EQ(RowLabel(*box, 2, 1), platform::ArabicShaper::Shape(kArabicTitle));
      EXPECT_TRUE(box->_windowTitle->object().activeSelf());
      // The definition never sets showCloseBtn, so its default of false must hide the button.
      EXPECT_FALSE(box->_windowCloseButton->object().activeSelf());
      EXPECT_EQ(box->GetWidth(), 700);
      EXPECT_EQ(box->GetHeight(), 300);
      platform::Destroy(&box->object());
      engine.RunFrames(1);
    }
  }
}

TEST_F(InAppDialogBoxTest, WithoutAPictureAddressTheDefaultBackgroundIsShownAtOnce) {
  for (const std::optional<std::string>& url :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    Definition d = ThreeAddresses(1);
    d.urlBackground = url;
    InAppDialogBox* box = InAppDialogBox::CreateDialogue(0);
    ASSERT_NE(box, nullptr);
    box->Setup(d, std::nullopt);
    // Checked straight after Setup, without Open and before any frame, so the dialog must not be
    // waiting for a download.
    EXPECT_TRUE(box->object().activeSelf());
    ASSERT_NE(box->_windowBackgroundTexture->image(), nullptr);
    // Compares pointers: the texture has to show the default image object itself, not merely one
    // that looks the same.
    EXPECT_EQ(box->_windowBackgroundTexture->image(), box->_defaultWindowBackgroundTexture.Get());
    platform::Destroy(&box->object());
    engine.RunFrames(1);
  }
}

TEST_F(InAppDialogBoxTest, APictureFromTheServerIsShownWhenItArrivesAndOneThatFailsKeepsTheDialogHidden) {
  testing_support::LoopbackHttpServer server;
  ASSERT_TRUE(server.listening());
  testing_support::ScriptedReply picture;
  picture.body = PngOf(32, 16);
  picture.contentType = "image/png";
  server.Reply("GET", "/bg.png", picture);
  testing_support::ScriptedReply missing;
  missing.status = 404;
  missing.body = "no such picture";
  server.Reply("GET", "/missing.png", missing);

  Definition d = ThreeAddresses(2);
  d.urlBackground = server.Url("/bg.png");
  InAppDialogBox* box = InAppDialogBox::CreateDialogue(0);
  ASSERT_NE(box, nullptr);
  // The wait below can run many frames, so the dialog is reached through a Ref; if it were
  // destroyed meanwhile, the condition would stay false instead of reading freed memory.
  const platform::Ref<InAppDialogBox> shown(box);
  box->Setup(d, std::nullopt);
  // While the picture is on its way the object is inactive and its handlers are not ready, so the
  // player can neither see nor press a half-built dialog.
  EXPECT_FALSE(box->object().activeSelf());
  EXPECT_FALSE(box->handlersReady());
  ASSERT_TRUE(engine.RunUntil([&] { return shown && shown->object().activeSelf(); }, 10));
  ASSERT_NE(shown->_windowBackgroundTexture->image(), nullptr);
  EXPECT_EQ(shown->_windowBackgroundTexture->image()->width(), 32);
  // Handlers become ready with a frame after the object turns active, not at the moment the
  // picture arrives.
  engine.RunFrames(1);
  EXPECT_TRUE(shown->handlersReady());

  Definition failing = d;
  failing.urlBackground = server.Url("/missing.png");
  InAppDialogBox* hidden = InAppDialogBox::CreateDialogue(0);
  ASSERT_NE(hidden, nullptr);
  const platform::Ref<InAppDialogBox> failed(hidden);
  hidden->Setup(failing, std::nullopt);
  // Waits until the server has received the request. Without this the checks below could pass
  // before any download was tried, since the dialog starts hidden anyway.
  ASSERT_TRUE(engine.RunUntil(
      [&] {
        for (const auto& request : server.Requests())
          if (request.path == "/missing.png") return true;
        return false;
      },
      10));
  // The request being seen does not mean the reply was handled, so the engine gets two more
  // seconds to act on the 404.
  engine.Step(2);
  // After a failure the dialog still exists but stays hidden; it is not destroyed.
  ASSERT_TRUE(failed);
  EXPECT_FALSE(failed->object().activeSelf());
  EXPECT_FALSE(failed->handlersReady());
}

// ---- Actions -----------------------------------------------------------------------------------

TEST_F(InAppDialogBoxTest,
       ADealMissingFromTheRegistryShowsTheErrorAndBuysNothingWhileOtherProductsAreBought) {
  auto& network = testing_support::Fake<testing_support::FakeNetwork>();
  std::vector<std::string> asked;
  // Notes each lookup and knows just one deal, weekend_deal_2, so the list shows afterwards which
  // arguments were treated as deals.
  network.hasPromoDeal = [&asked](std::string_view id) {
    asked.emplace_back(id);
    return id == "weekend_deal_2";
  };
  auto store = std::make_unique<RecordingStore>();
  // The plain pointer is taken before ownership moves to currentStore. It stays valid until
  // TearDown resets the store.
  RecordingStore* bought = store.get();
  IAPStoreFactory::currentStore = std::move(store);

  struct Case {
    std::string args;
    bool dealDialog;
  };
  for (const Case& c :
       {Case{"weekend_deal_1", true}, Case{"weekend_deal_2", false}, Case{"crystals_500", false}}) {
    SCOPED_TRACE(c.args);
    // One store serves all three cases, so earlier purchases are dropped first.
    bought->bought.clear();
    InAppDialogBox* box = Show(ThreeAddresses(1));
    ASSERT_NE(box, nullptr);
    const platform::Ref<InAppDialogBox> ref(box);
    box->ExecuteAction(Action::OpenDirectPurchase, c.args);
    auto* error = platform::Scene::FindObjectOfType<GenericDialogueBox>();
    if (c.dealDialog) {
      ASSERT_NE(error, nullptr);
      EXPECT_TRUE(bought->bought.empty());
      // A missing title label reads as an empty string, so the check fails instead of
      // dereferencing null.
      EXPECT_EQ(error->Title ? error->Title->Text() : std::string(), platform::Localization::Get("ERROR"));
      auto* message = error->object().Find("dialogueParent/LabelMessage");
      ASSERT_NE(message, nullptr);
      EXPECT_EQ(message->GetComponent<platform::Label>()->Text(),
                "The offer " + c.args + " is not available any more.");
      // The search above finds any dialog of this type in the scene, so one left from
      // weekend_deal_1 would make the next case fail.
      platform::Destroy(&error->object());
    } else {
      EXPECT_EQ(error, nullptr);
      EXPECT_EQ(bought->bought, std::vector<std::string>{c.args});
    }
    // The in-app dialog closes in all three cases, whether it showed the error or bought the
    // product.
    EXPECT_TRUE(Gone(ref));
  }
  // Only an argument naming a deal is looked up.
  EXPECT_EQ(asked, (std::vector<std::string>{"weekend_deal_1", "weekend_deal_2"}));
}

TEST_F(InAppDialogBoxTest, OnlyWebAddressesReachTheBrowserThroughItsOwnCheck) {
  for (const char* address : {"javascript:alert(1)", "file:///etc/passwd", "intent://x#Intent;end", ""}) {
    // Each address gets its own dialog, because carrying out an action also closes the one it was
    // called on.
    InAppDialogBox* box = Show(ThreeAddresses(1));
    ASSERT_NE(box, nullptr);
    box->ExecuteAction(Action::OpenURL, address);
  }
  // No call of any kind may have reached the browser, which is stricter than finding no opened
  // address.
  EXPECT_TRUE(browser->Calls().empty());
  InAppDialogBox* box = Show(ThreeAddresses(1));
  ASSERT_NE(box, nullptr);
  const platform::Ref<InAppDialogBox> ref(box);
  box->ExecuteAction(Action::OpenURL, "https://example.com/offer");
  EXPECT_EQ(browser->opened, std::vector<std::string>{"https://example.com/offer"});
  EXPECT_TRUE(Gone(ref));

  // The layout's bindings open the third button's address the same way.
  Definition d = ThreeAddresses(3);
  d.btn3Param = "javascript:void(0)";
  InAppDialogBox* bound = Show(d);
  ASSERT_NE(bound, nullptr);
  // OpenUrl takes no argument and uses btn3Param from the latest Setup. The first address is
  // refused; after the second Setup the same dialog opens the new one. The recorded list is not
  // cleared, so it ends with two entries and none for the refused address.
  bound->OpenUrl();
  d.btn3Param = "http://example.com/page";
  bound->Setup(d, std::nullopt);
  bound->OpenUrl();
  EXPECT_EQ(browser->opened,
            (std::vector<std::string>{"https://example.com/offer", "http://example.com/page"}));
}

TEST_F(InAppDialogBoxTest, AnOpenNotificationCentreIsClosedTheHomeScreenWokenAndTheNotificationHidden) {
  auto& screens = testing_support::Fake<testing_support::FakeScreens>();
  bool open = true;
  std::vector<std::string> calls;
  std::vector<int> hidden;
  // The fake reads the variable at each call, so the test can open or close the centre between
  // dialogs by assigning to it, and closing through the dialog changes it too.
  screens.notificationCenterOpen = [&open] { return open; };
  screens.closeNotificationCenter = [&] {
    calls.emplace_back("close");
    open = false;
  };
  screens.hideNotification = [&](const Items& item) { hidden.push_back(item.Id); };
  screens.homeScreenOpenLeague = [&] {
    calls.emplace_back("league");
    return true;
  };
  SceneObject& home = SceneObject::Create("GameSelectionScreen");
  home.SetTag("GameSelectionScreen");
  SceneObject& playButton = SceneObject::Create("PlayBtn", &home);
  auto& collider = playButton.AddComponent<platform::BoxCollider2D>();
  // Starts disabled, so finding it enabled later proves that the action woke the home screen.
  collider.SetEnabled(false);

  Items item;
  item.Id = 4711;
  InAppDialogBox* box = Show(ThreeAddresses(1), item);
  ASSERT_NE(box, nullptr);
  const platform::Ref<InAppDialogBox> ref(box);
  box->ExecuteAction(Action::OpenLeague, "");
  // The order counts: the centre has to close before the league opens.
  EXPECT_EQ(calls, (std::vector<std::string>{"close", "league"}));
  EXPECT_TRUE(collider.enabled());
  EXPECT_EQ(hidden, std::vector<int>{4711});
  EXPECT_TRUE(Gone(ref));

  // With the centre closed nothing is hidden, and without a notification neither.
  open = false;
  // Passes the same notification while the centre is closed. Had it been hidden again, the list
  // would hold 4711 twice.
  InAppDialogBox* again = Show(ThreeAddresses(1), item);
  ASSERT_NE(again, nullptr);
  again->ExecuteAction(Action::None, "");
  open = true;
  // Now the centre is open but the dialog has no notification, so there is no id to hide and the
  // list keeps its single entry.
  InAppDialogBox* bare = Show(ThreeAddresses(1));
  ASSERT_NE(bare, nullptr);
  bare->ExecuteAction(Action::None, "");
  EXPECT_EQ(hidden, std::vector<int>{4711});
}

TEST_F(InAppDialogBoxTest, HomeScreenActionsNeedAHomeScreenAndTheDialogClosesEitherWay) {
  auto& screens = testing_support::Fake<testing_support::FakeScreens>();
  auto& network = testing_support::Fake<testing_support::FakeNetwork>();
  std::vector<std::string> calls;
  screens.homeScreenOpenShop = [&](std::string_view name) {
    calls.emplace_back("shop " + std::string(name));
    return true;
  };
  screens.homeScreenOpenLeague = [&] {
    calls.emplace_back("league");
    return true;
  };
  screens.homeScreenOpenLeaderboard = [&] {
    calls.emplace_back("leaderboard");
    return true;
  };
  screens.homeScreenRotationMode = [&] {
    calls.emplace_back("arena");
    return true;
  };
  network.showPromoDeals = [&] { calls.emplace_back("promotions"); };
  // The order matters, since the expected calls at the end follow it: VipShop gives "shop VipBtn",
  // CrystalShop "shop Addcrystals", and Events "arena".
  const std::vector<Action> homeActions = {Action::OpenVipShop, Action::OpenCrystalShop, Action::OpenLeague,
                                           Action::OpenLeaderBoard, Action::OpenEvents};

  // First pass, without a home screen: each action must do nothing except close its dialog, so the
  // list of calls is still empty afterwards.
  for (const Action action : homeActions) {
    InAppDialogBox* box = Show(ThreeAddresses(1));
    ASSERT_NE(box, nullptr);
    const platform::Ref<InAppDialogBox> ref(box);
    box->ExecuteAction(action, "");
    EXPECT_TRUE(Gone(ref)) << static_cast<int>(action);
  }
  EXPECT_TRUE(calls.empty());

  // From here on a home screen can be found by its tag, and the same five actions must reach it.
  SceneObject& home = SceneObject::Create("GameSelectionScreen");
  home.SetTag("GameSelectionScreen");
  for (const Action action : homeActions) {
    InAppDialogBox* box = Show(ThreeAddresses(1));
    ASSERT_NE(box, nullptr);
    box->ExecuteAction(action, "");
  }
  // These need no home screen action. The promotions go through the network fake, while None and
  // the two values outside the enum, 42 and -1, just close the dialog.
  for (const Action action :
       {Action::OpenPromoDeal, Action::None, static_cast<Action>(42), static_cast<Action>(-1)}) {
    InAppDialogBox* box = Show(ThreeAddresses(1));
    ASSERT_NE(box, nullptr);
    const platform::Ref<InAppDialogBox> ref(box);
    // The address is bait: an action other than OpenURL must not pass its argument to the browser.
    box->ExecuteAction(action, "https://example.com/never");
    EXPECT_TRUE(Gone(ref)) << static_cast<int>(action);
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"shop VipBtn", "shop Addcrystals", "league", "leaderboard",
                                             "arena", "promotions"}));
  EXPECT_TRUE(browser->Calls().empty());
}

TEST_F(InAppDialogBoxTest, TheCloseButtonSlidesTheDialogOutAndDestroysIt) {
  Definition d = ThreeAddresses(1);
  d.showCloseBtn = true;
  InAppDialogBox* box = Show(d);
  ASSERT_NE(box, nullptr);
  const platform::Ref<InAppDialogBox> ref(box);
  engine.Step(0.5);
  // Half a second after opening, the slide has brought the panel to the centre, within one unit.
  EXPECT_NEAR(box->_dialoguePanel->transform().position().y, 0, 1);
  box->_windowCloseButton->onClick.Raise();
  EXPECT_TRUE(box->isClosing());
  // Brackets the length of the closing slide: the dialog still exists 0.2 seconds after the press
  // and is gone by 0.5, which leaves the 0.6 used by Gone some margin. Once the Ref is empty, box
  // must not be used any more.
  engine.Step(0.2);
  ASSERT_TRUE(ref);
  engine.Step(0.3);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(browser->Calls().empty());
}

}  // namespace
