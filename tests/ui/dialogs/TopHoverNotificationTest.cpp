// The top banner built from its real layout under a "DialogueUI" root: queued texts one after
// the other on the manual clock, the right-to-left fix, and the friend-request dialogs with the
// answers' local effects (the requests themselves go to a loopback server in the app tests).
#include "ui/dialogs/TopHoverNotification.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/image/Image.h"
#include "platform/render/ScreenCapture.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/UIRoot.h"
#include "tests/support/NotificationFixtures.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using platform::SceneObject;
using testing_support::FriendRequest;
using testing_support::TestEngine;
using State = GameManager::GameState;

struct Put {
  std::string body;
  std::string url;
  int kind;
};
// Filled by a free function that has no test object to write to, so the list is global and the
// fixture empties it before and after each test.
std::vector<Put> sentPuts;

// Records what the REST client would put (a PUT without a body goes out as the literal "PUT");
// other requests, such as the dialog's avatar, end at once.
platform::Routine RecordPut(Endpoint endpoint, std::string url, std::string body) {
  // Only PUTs are recorded, so the tests can count the entries without allowing for avatar
  // downloads.
  if (endpoint.method != platform::HttpMethod::Put) co_return;
  sentPuts.push_back({endpoint.noBody ? std::string("PUT") : std::move(body), std::move(url),
                      static_cast<int>(endpoint.kind)});
  co_return;
}

// The total defaults to the number of items, but a test can pass another one to make the count and
// the list disagree. The size is read before the vector is moved from; after the move it could no
// longer be relied on.
void SetNotifications(std::vector<Items> items, std::optional<int> total = std::nullopt) {
  UserPrefs::generalNotifications.Total = total ? *total : static_cast<int>(items.size());
  UserPrefs::generalNotifications.items = std::move(items);
}

struct TopHoverNotificationTest : ::testing::Test {
  TestEngine engine;
  SceneObject* dialogRoot = nullptr;
  SceneObject* holder = nullptr;
  TopHoverNotification* banner = nullptr;

  void SetUp() override {
    sentPuts.clear();
    platform::Resources::SetRoot(TestEngine::GameResources());
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    // Must be in place before any dialog is answered, as the answers' requests are recorded
    // through it.
    testing_support::Fake<testing_support::FakeNetwork>().request = RecordPut;
    Constants::SetSERVICE_URL("https://api.test/v1/");
    dialogRoot = &testing_support::CreateDialogueRoot();
    holder = &SceneObject::Create("TopBanner", dialogRoot);
    // The holder sits at the top edge, so a banner's local y is its distance above its resting
    // place: 55 when it is fully out of view, 0 at rest.
    holder->transform().SetLocalPosition({0, 540, 0});
    banner = &holder->AddComponent<TopHoverNotification>();
    banner->HoverPrefab = platform::ResourceRef<platform::Layout>("MenusPrefab/TopHoverNotification");
    // The launch scene builds it.
    SceneObject::Create("GameManager").AddComponent<GameManager>();
    ASSERT_NE(GameManager::Instance(), nullptr);
    // After the game manager's first frame, which loads the stored member.
    engine.RunFrames(1);
    // This id comes back in the friend-request address, as members/42.
    UserPrefs::SetMemberId(42);
    // Dialogs open on the home screen or at a table only, so without this state the friend-request
    // tests would see none.
    SetState(State::GAMESELECTIONSCREEN);
  }
  void TearDown() override { sentPuts.clear(); }

  static void SetState(State state) { GameManager::Instance()->SetCurrentGameState(state); }

  // A destroyed banner can still be among the children, only marked, and must not count as shown.
  // The queue test relies on this to see the empty frame between two banners.
  SceneObject* Shown() const {
    for (SceneObject* child : holder->children())
      if (!child->IsMarkedForDestroy()) return child;
    return nullptr;
  }
  static std::string Text(SceneObject* object) {
    auto* label = object ? object->GetComponent<platform::Label>() : nullptr;
    // A text of its own rather than an empty one, because the queue test takes an empty text to
    // mean that no banner is up.
    return label ? label->Text() : "<no label>";
  }
  // Returns every open dialog in child order, not just the newest. Tests that deliver twice
  // therefore find the earlier dialog at index 0.
  std::vector<GenericDialogueBox*> Dialogs() const {
    std::vector<GenericDialogueBox*> out;
    for (SceneObject* child : dialogRoot->children())
      if (auto* box = child->GetComponent<GenericDialogueBox>(); box && !child->IsMarkedForDestroy())
        out.push_back(box);
    return out;
  }
  // False covers a missing object, an object without a button and a refused click alike. The name
  // is that of a direct child of dialogueParent, such as "ACCEPT" or "CloseButton".
  static bool Press(GenericDialogueBox& box, const std::string& name) {
    SceneObject* object = box.object().Find("dialogueParent/" + name);
    auto* button = object ? object->GetComponent<platform::Button>() : nullptr;
    return button && button->Click();
  }
  // One entry through the banner, and the frames a new dialog needs before it answers presses.
  std::vector<GenericDialogueBox*> Deliver(const std::string& entry) {
    UserPrefs::NotificationDialogue.push_back(entry);
    engine.RunFrames(5);
    return Dialogs();
  }
};

// ---- Banner -----------------------------------------------------------------------------------

struct Sample {
  double time;
  std::string text;
  // The local height, or -1 on a frame without a banner.
  float y;
};

TEST_F(TopHoverNotificationTest, QueuedTextsSlideInRestAndOutOneAfterAnother) {
  UserPrefs::TopHoverNotification = {"one", "[fcc472]Sam[-] wants to be your friend", "three"};
  std::vector<Sample> samples;
  // Three banners of 3 s each and the gaps between them must all fit into these frames, or the
  // last run is cut short.
  for (int frame = 0; frame < 320; ++frame) {
    engine.RunFrames(1);
    SceneObject* shown = Shown();
    samples.push_back({platform::Time::time(), shown ? Text(shown->Find("Lbl")) : "",
                       shown ? shown->transform().localPosition().y : -1});
  }

  // Runs of frames showing one text, separated by exactly one frame without a banner.
  struct Run {
    std::string text;
    std::size_t first, last;
  };
  std::vector<Run> runs;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i].text.empty()) continue;
    // A run ends when the text changes or a frame is skipped. A banner that vanished for one frame
    // and came back with the same text would make a fourth run and fail the count.
    if (runs.empty() || runs.back().text != samples[i].text || runs.back().last + 1 != i)
      runs.push_back({samples[i].text, i, i});
    else
      runs.back().last = i;
  }
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].text, "one");
  EXPECT_EQ(runs[1].text, "[fcc472]Sam[-] wants to be your friend") << "markup is shown as queued";
  EXPECT_EQ(runs[2].text, "three");
  EXPECT_EQ(runs[0].first, 0u);
  // If the first banner is last seen on frame 89, frame 90 is empty and the second must appear on
  // frame 91.
  EXPECT_EQ(runs[1].first, runs[0].last + 2) << "the next begins the frame after the last is destroyed";
  EXPECT_EQ(runs[2].first, runs[1].last + 2);
  EXPECT_TRUE(UserPrefs::TopHoverNotification.empty());

  for (const Run& run : runs) {
    const double start = samples[run.first].time;
    // Samples exist only at frame ends, so the measured length may miss 3 s by a frame; the
    // tolerance is one and a half.
    EXPECT_NEAR(samples[run.last].time - start, 3.0, 1.5 * TestEngine::kFrame) << run.text;
    for (std::size_t i = run.first; i <= run.last; ++i) {
      const double e = samples[i].time - start;
      // One second in, one at rest, one out, both slides linear. At 0.5 s the banner is expected
      // at 55 * 0.5 = 27.5, at 1.7 s at 0, and at 2.5 s at 27.5 again.
      const double expected = e <= 1 ? 55 * (1 - e) : e <= 2 ? 0 : 55 * (e - 2);
      ASSERT_NEAR(samples[i].y, expected, 2.0) << run.text << " at " << e << " s";
    }
  }
  EXPECT_TRUE(banner->animate);
}

TEST_F(TopHoverNotificationTest, SlidesInOnRealTimeAndRestsAndLeavesOnGameTime) {
  // At half speed the slide-in still takes 1 real second, while the rest and the slide-out take 2
  // each. The steps below therefore look at 1 s (arrived), 3 s (rest just ending), 4 s (halfway
  // out, 27.5) and 5.1 s (gone).
  platform::Time::SetTimeScale(0.5);
  UserPrefs::TopHoverNotification.push_back("slow");
  engine.RunFrames(1);
  SceneObject* shown = Shown();
  ASSERT_NE(shown, nullptr);
  // The plain pointer dangles after the banner is destroyed, so the last check needs a reference
  // that notices it.
  platform::Ref<SceneObject> alive(shown);
  EXPECT_FLOAT_EQ(shown->transform().localPosition().y, 55);
  engine.Step(1.0);
  EXPECT_NEAR(shown->transform().localPosition().y, 0, 0.01) << "the slide-in ignores the time scale";
  engine.Step(2.0);
  EXPECT_NEAR(shown->transform().localPosition().y, 0, 1.0) << "one game second of rest is two real ones";
  engine.Step(1.0);
  EXPECT_NEAR(shown->transform().localPosition().y, 27.5, 2.0);
  engine.Step(1.1);
  EXPECT_FALSE(alive);
  EXPECT_TRUE(banner->animate);
  // The scale is static state and would slow the clock for whatever runs next.
  platform::Time::SetTimeScale(1);
}

// The banner's background is one band with no row of the screen showing through, on every frame
// of its slide and wherever the slide puts its edges between pixel rows.
TEST_F(TopHoverNotificationTest, TheSlidingBannerHasNoSeam) {
  UserPrefs::TopHoverNotification.push_back("x");
  constexpr int kColumn = 1420;  // inside the background, clear of the text
  int seams = 0;
  std::string where;
  for (int frame = 0; frame < 32; ++frame) {
    engine.RunFrames(1);
    SceneObject* shown = Shown();
    ASSERT_NE(shown, nullptr);
    // Each frame has its own fractional offset, which puts the band's edges at different places
    // between pixel rows.
    const float offset = shown->transform().localPosition().y;
    const platform::Image image = platform::ScreenCapture::CaptureFrame();
    // The band covers canvas rows from -offset to 55 - offset; its edge rows may be partly covered.
    const int first = std::max(0, static_cast<int>(std::ceil(-offset)) + 1);
    // With an offset of 20.4, the first row is max(0, -20 + 1) = 0 and the last is 34 - 2 = 32. At
    // rest, rows 1 to 53 are checked. At an offset of 55 the last row is -2, so the loop does not
    // run at all.
    const int last = static_cast<int>(std::floor(55 - offset)) - 2;
    for (int y = first; y <= last; ++y) {
      const platform::Rgba p = image.Pixel(kColumn, y);
      // The background is dark but never the bare black screen behind it.
      if (p.r == 0 && p.g == 0 && p.b == 0) {
        // Seams are gathered over all frames instead of stopping at the first, so one failure
        // lists every frame, offset and row.
        ++seams;
        where += " frame " + std::to_string(frame) + " offset " + std::to_string(offset) + " row " +
                 std::to_string(y) + ";";
      }
    }
  }
  EXPECT_EQ(seams, 0) << where;
}

struct LanguageCase {
  UserPrefs::LangTypeEnum language;
  const char* text;
  // Whether the shown text must differ from the queued one.
  bool shaped;
};
// GoogleTest finds this overload by the argument's type and uses it to print the parameter;
// otherwise it would fall back to dumping the bytes.
void PrintTo(const LanguageCase& c, std::ostream* os) {
  *os << (c.language == UserPrefs::LangTypeEnum::AR ? "Arabic: " : "English: ") << c.text;
}

class TopHoverBannerLanguage : public TopHoverNotificationTest,
                               public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(TopHoverBannerLanguage, ArabicTextsAreFixedForRightToLeftAndOthersShownAsQueued) {
  UserPrefs::ChangeLanguage(GetParam().language);
  UserPrefs::TopHoverNotification.push_back(GetParam().text);
  engine.RunFrames(1);
  SceneObject* shown = Shown();
  ASSERT_NE(shown, nullptr);
  const std::string text = Text(shown->Find("Lbl"));
  if (GetParam().shaped) {
    EXPECT_EQ(text, GameManager::ArabicFix(GetParam().text));
    // The expected text comes from the same fixing call, so this makes sure that the call really
    // changes the text and the check above is not met by an untouched string.
    EXPECT_NE(text, GetParam().text);
  } else {
    EXPECT_EQ(text, GetParam().text);
  }
}

// The second case queues Arabic text under the English interface and expects it unchanged: the
// chosen language decides on the fix, not the script of the text.
INSTANTIATE_TEST_SUITE_P(
    Languages, TopHoverBannerLanguage,
    ::testing::Values(LanguageCase{UserPrefs::LangTypeEnum::AR, "طلب صداقة من [fcc472]سامي[-]", true},
                      LanguageCase{UserPrefs::LangTypeEnum::EN, "طلب صداقة", false},
                      LanguageCase{UserPrefs::LangTypeEnum::EN, "[fcc472]Sam[-] accepted", false}));

// ---- Friend-request entries -------------------------------------------------------------------

struct EntryCase {
  const char* entry;
  const char* message;  // null: no dialog
};
void PrintTo(const EntryCase& c, std::ostream* os) {
  *os << '"' << c.entry << '"';
}

class TopHoverEntry : public TopHoverNotificationTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(TopHoverEntry, OnlyReadableFriendRequestsOpenADialog) {
  // Requesters 57 and 99 are both listed, so an entry naming one of them that opens nothing was
  // turned down for its own form or kind. Only the case with 58 fails for want of a listed
  // requester.
  SetNotifications({FriendRequest(301, 57, "Sam"), FriendRequest(302, 99, "Ninety")});
  const auto dialogs = Deliver(GetParam().entry);
  EXPECT_TRUE(UserPrefs::NotificationDialogue.empty()) << "read or dropped, never kept";
  if (!GetParam().message) {
    EXPECT_TRUE(dialogs.empty());
    return;
  }
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(Text(dialogs[0]->object().Find("dialogueParent/LabelMessage")), GetParam().message);
}

// Empty pieces between commas are skipped, so "1,,57,,Hi" reads like "1,57,Hi". The message is the
// third piece and ends at the next comma, which leaves "Hello" of "Hello, friend". The kind is
// read as a whole number, so 12 is not taken for 1. A 99 entry may carry a title where the others
// need a numeric id.
INSTANTIATE_TEST_SUITE_P(
    Entries, TopHoverEntry,
    ::testing::Values(EntryCase{"1,57,Sam wants to be friends", "Sam wants to be friends"},
                      EntryCase{"1,,57,,Hi", "Hi"}, EntryCase{"1,57,Hello, friend", "Hello"},
                      EntryCase{" 1,57,Spaced", "Spaced"}, EntryCase{"99,A title,The body", "The body"},
                      EntryCase{"12,57,Liked your game", nullptr}, EntryCase{"2,57,Missed", nullptr},
                      EntryCase{"x,57,Bad kind", nullptr}, EntryCase{"1,Sam,Bad id", nullptr},
                      EntryCase{"1,57", nullptr}, EntryCase{"1,57,", nullptr}, EntryCase{",,,", nullptr},
                      EntryCase{"", nullptr}, EntryCase{"1,58,Nobody listed", nullptr}));

struct PlaceCase {
  bool inGame;
  State state;
  bool opens;
};
void PrintTo(const PlaceCase& c, std::ostream* os) {
  *os << (c.inGame ? "at a table, " : "") << GameStateName(c.state);
}

class TopHoverPlace : public TopHoverNotificationTest, public ::testing::WithParamInterface<PlaceCase> {};

// The entry is used up and read into the banner's fields wherever the player is; the place decides
// only whether a dialog follows. A refused entry is not kept for later.
TEST_P(TopHoverPlace, DialogsOpenOnlyAtATableOrOnTheHomeScreen) {
  SetNotifications({FriendRequest(301, 57, "Sam")});
  UserPrefs::isInGame = GetParam().inGame;
  SetState(GetParam().state);
  const auto dialogs = Deliver("1,57,Sam wants to be friends");
  EXPECT_EQ(dialogs.size(), GetParam().opens ? 1u : 0u);
  EXPECT_TRUE(UserPrefs::NotificationDialogue.empty());
  EXPECT_EQ(banner->Id, 57);
  EXPECT_EQ(banner->Message, "Sam wants to be friends");
}

// The last case has the gameplay state without the in-game flag and opens nothing, so being at a
// table is judged by the flag and not by the state.
INSTANTIATE_TEST_SUITE_P(Places, TopHoverPlace,
                         ::testing::Values(PlaceCase{false, State::GAMESELECTIONSCREEN, true},
                                           PlaceCase{true, State::GAMEPLAYSCCREEN, true},
                                           PlaceCase{false, State::LOGINSCREEN, false},
                                           PlaceCase{false, State::ROOMSELECTIONSCREEN, false},
                                           PlaceCase{false, State::GAMEPLAYSCCREEN, false}));

TEST_F(TopHoverNotificationTest, AMatchingNotificationOpensOneDialogNamedAfterItAtItsDepth) {
  Items accepted = FriendRequest(300, 57, "Sam");
  accepted.IsType = Items::isType::FRIEND_REQUEST_ACCEPT;
  Items hidden = FriendRequest(303, 57, "Sam");
  // The rule survives the SetNotifications call below, which replaces only the total and the
  // items.
  UserPrefs::generalNotifications.AddToIgnoreList(303, false, true, true);
  // Four of the five entries drop out, each for one reason: not a request, id 0, another
  // requester, an ignore rule. Only the last one is left to open a dialog.
  SetNotifications({accepted, FriendRequest(0, 57, "Sam"), FriendRequest(301, 58, "Other"), hidden,
                    FriendRequest(302, 57, "Sam")});

  const auto dialogs = Deliver("1,57,Sam wants to be friends");
  ASSERT_EQ(dialogs.size(), 1u);
  GenericDialogueBox& box = *dialogs[0];
  EXPECT_EQ(box.object().name(), "302");
  ASSERT_NE(box.GetComponent<platform::Panel>(), nullptr);
  // The depth is 20 plus the notification's index in the list, not the number of open dialogs: 302
  // stands at index 4, which gives 24.
  EXPECT_EQ(box.GetComponent<platform::Panel>()->depth(), 24);
  EXPECT_EQ(Text(box.object().Find("dialogueParent/LabelOptions")), "Info");
  EXPECT_EQ(Text(box.object().Find("dialogueParent/ACCEPT/Lbl")), "Accept");
  EXPECT_EQ(Text(box.object().Find("dialogueParent/DECLINE/Lbl")), "Decline");
  EXPECT_EQ(Text(box.object().Find("dialogueParent/LATER/Lbl")), "Later");
  EXPECT_EQ(banner->Name, "Sam");
  EXPECT_TRUE(box.destroyOnClick);
}

// The scan does not stop at the first match. Indexes 0 and 1 give depths 20 and 21, so the later
// dialog lies on top.
TEST_F(TopHoverNotificationTest, TwoMatchingNotificationsOpenTwoStackedDialogs) {
  SetNotifications({FriendRequest(301, 57, "Sam"), FriendRequest(302, 57, "Sam")});
  const auto dialogs = Deliver("1,57,Sam wants to be friends");
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0]->object().name(), "301");
  EXPECT_EQ(dialogs[0]->GetComponent<platform::Panel>()->depth(), 20);
  EXPECT_EQ(dialogs[1]->object().name(), "302");
  EXPECT_EQ(dialogs[1]->GetComponent<platform::Panel>()->depth(), 21);
}

struct CountCase {
  int total;
  std::size_t dialogs;
};
void PrintTo(const CountCase& c, std::ostream* os) {
  *os << "Total " << c.total;
}

class TopHoverCount : public TopHoverNotificationTest, public ::testing::WithParamInterface<CountCase> {};

// The number of entries walked is the smaller of the total and the list's size, and never below
// zero. A total of 20 with two items finds both, a total of 1 finds only the first, and -3 finds
// none.
TEST_P(TopHoverCount, TheScanWalksOnlyTheNotificationsBothCountedAndReceived) {
  SetNotifications({FriendRequest(301, 57, "Sam"), FriendRequest(302, 57, "Sam")}, GetParam().total);
  EXPECT_EQ(Deliver("1,57,Sam wants to be friends").size(), GetParam().dialogs);
}

INSTANTIATE_TEST_SUITE_P(Counts, TopHoverCount,
                         ::testing::Values(CountCase{20, 2}, CountCase{2, 2}, CountCase{1, 1},
                                           CountCase{0, 0}, CountCase{-3, 0}));

TEST_F(TopHoverNotificationTest, AnEntryWithoutAnyNotificationListOpensNothing) {
  // The total claims four notifications while the list is absent, so the scan has to check for the
  // list before it trusts the count.
  UserPrefs::generalNotifications.Total = 4;
  UserPrefs::generalNotifications.items.reset();
  EXPECT_TRUE(Deliver("1,57,Sam wants to be friends").empty());
}

// The second entry must still be waiting after the first frame. Both requesters are listed, so
// nothing but the one-per-frame rule holds its dialog back.
TEST_F(TopHoverNotificationTest, OneEntryIsReadPerFrame) {
  SetNotifications({FriendRequest(301, 57, "Sam"), FriendRequest(302, 58, "Lina")});
  UserPrefs::NotificationDialogue = {"1,57,first", "1,58,second"};
  engine.RunFrames(1);
  EXPECT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(UserPrefs::NotificationDialogue.size(), 1u);
  engine.RunFrames(1);
  EXPECT_EQ(Dialogs().size(), 2u);
}

// ---- Answers ----------------------------------------------------------------------------------

TEST_F(TopHoverNotificationTest, AcceptingIgnoresTheNotificationLocallyAndClosesTheDialog) {
  SetNotifications({FriendRequest(301, 57, "Sam"), FriendRequest(302, 58, "Lina")});
  const auto dialogs = Deliver("1,57,Sam wants to be friends");
  ASSERT_EQ(dialogs.size(), 1u);
  ASSERT_TRUE(Press(*dialogs[0], "ACCEPT"));
  // One answer sends two PUTs, one for the notification and one for the friend request.
  EXPECT_EQ(sentPuts.size(), 2u);
  const auto& items = *UserPrefs::generalNotifications.items;
  // The answered item keeps its place and only its id becomes 0, so the other items' indexes stay
  // valid. The scan passes over id 0.
  EXPECT_EQ(items[0].Id, 0);
  EXPECT_EQ(items[1].Id, 302);
  const auto& rules = UserPrefs::generalNotifications.NotificationIgnoreList();
  ASSERT_EQ(rules.count(301), 1u);
  // The rule stops the dialog and the notification centre entry but leaves the top banner allowed.
  EXPECT_FALSE(rules.at(301).CanShowPopup);
  EXPECT_TRUE(rules.at(301).CanShowTopHoverPopup);
  EXPECT_FALSE(rules.at(301).CanShowInNotificationCenter);
  // The dialog slides out before it is destroyed, so it needs this time to disappear from the
  // list.
  engine.Step(0.5);
  EXPECT_TRUE(Dialogs().empty());

  // The same request again finds nothing to show.
  EXPECT_TRUE(Deliver("1,57,Sam wants to be friends").empty());
}

// The second entry overwrites the banner's own fields with 58. The first dialog's button must
// therefore answer with values kept from when it opened (301, Sam, 57), or the wrong person would
// be accepted.
TEST_F(TopHoverNotificationTest, EachDialogAnswersForItsOwnRequesterAfterALaterEntry) {
  SetNotifications({FriendRequest(301, 57, "Sam"), FriendRequest(302, 58, "Lina")});
  ASSERT_EQ(Deliver("1,57,Sam wants to be friends").size(), 1u);
  const auto dialogs = Deliver("1,58,Lina wants to be friends");
  ASSERT_EQ(dialogs.size(), 2u);
  ASSERT_EQ(dialogs[0]->object().name(), "301");
  EXPECT_EQ(banner->Id, 58);

  ASSERT_TRUE(Press(*dialogs[0], "ACCEPT"));
  ASSERT_EQ(sentPuts.size(), 2u);
  // The order counts too: the notification is answered first and the friend request second.
  EXPECT_EQ(sentPuts[0].url, "https://api.test/v1/notifications/301");
  EXPECT_EQ(sentPuts[0].body, TopHoverNotification::AnswerBody(301, "Sam", 57));
  EXPECT_EQ(sentPuts[1].url, "https://api.test/v1/members/42/friendrequests/57?Subject=hi&Accept=True");
  EXPECT_EQ(sentPuts[0].kind, 25);
  EXPECT_EQ(sentPuts[1].kind, 25);
}

class TopHoverPutOff : public TopHoverNotificationTest, public ::testing::WithParamInterface<const char*> {};

// Putting the request off is a purely local act: nothing is sent, the item keeps its id and no
// ignore rule is added. That is what lets the same request open a dialog again at the end.
TEST_P(TopHoverPutOff, LaterAndTheCloseButtonQueueTheReminderAndLeaveTheNotification) {
  SetNotifications({FriendRequest(301, 57, "Sam")});
  const auto dialogs = Deliver("1,57,Sam wants to be friends");
  ASSERT_EQ(dialogs.size(), 1u);
  ASSERT_TRUE(Press(*dialogs[0], GetParam()));
  EXPECT_TRUE(sentPuts.empty());
  EXPECT_EQ((*UserPrefs::generalNotifications.items)[0].Id, 301);
  EXPECT_TRUE(UserPrefs::generalNotifications.CanShowPopup(301));
  // The reminder goes through the same queue as other banner texts, so it appears on the next
  // frame.
  engine.RunFrames(1);
  SceneObject* shown = Shown();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(Text(shown->Find("Lbl")), platform::Localization::Get("TXT_REQUEST_NOTIFICATION"));
  // The expected text above comes from a lookup of the same key, so this check makes sure that the
  // key exists in the tables.
  EXPECT_TRUE(platform::Localization::HasKey("TXT_REQUEST_NOTIFICATION"));
  engine.Step(0.5);
  EXPECT_TRUE(Dialogs().empty());

  // Still pending: the same request opens its dialog again.
  EXPECT_EQ(Deliver("1,57,Sam wants to be friends").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Buttons, TopHoverPutOff, ::testing::Values("LATER", "CloseButton"));

TEST_F(TopHoverNotificationTest, AnAnswerWithoutTheRestLinksStillIgnoresTheNotification) {
  // Takes away the recorder set in SetUp, leaving no function to carry the request.
  testing_support::Fake<testing_support::FakeNetwork>().request = nullptr;
  SetNotifications({FriendRequest(301, 57, "Sam")});
  const auto dialogs = Deliver("1,57,Sam wants to be friends");
  ASSERT_EQ(dialogs.size(), 1u);
  ASSERT_TRUE(Press(*dialogs[0], "DECLINE"));
  // The local effects must not wait for a request or depend on one. This is also the test that
  // presses DECLINE, which has to ignore the notification just as accepting does.
  EXPECT_FALSE(UserPrefs::generalNotifications.CanShowPopup(301));
  EXPECT_EQ((*UserPrefs::generalNotifications.items)[0].Id, 0);
}

}  // namespace
