// The session store: first launch, the stored keys with their kinds and defaults, the member-id
// event, the launch replay of cached answers, the log file, sign-out's Delete, the resets and the
// stored rate-app and promotion values.
#include "core/UserPrefs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/GameManager.h"
#include "core/records/RecordJson.h"
#include "platform/engine/Console.h"
#include "platform/image/Image.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"
#include "platform/storage/Prefs.h"
#include "platform/text/Localization.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"

namespace {

using platform::ConsoleCapture;
using platform::Files;
using platform::Localization;
using platform::LogLevel;
using platform::Prefs;
using testing_support::TestEngine;
using Lang = UserPrefs::LangTypeEnum;
using Replay = std::pair<std::string, int>;

// A test session: the engine on its manual clock with a stand-in for the reply parser that records
// each replay in order and reads a member answer into MemberInfo as the member-info handler does
// (keeping the picture the old record had).
struct Session {
  // Puts the process-wide language back to its start and installs the fake parser that Load's
  // replays end up in. Each call is noted as a pair of text and kind number, so a test can compare
  // the whole sequence, order included.
  Session() {
    Localization::Reset();
    testing_support::Fake<testing_support::FakeNetwork>().parseResponse = [this](const std::string& reply,
                                                                                 ParserType kindName) {
      const int kind = static_cast<int>(kindName);
      replays.emplace_back(reply, kind);
      // Thrown after the call was recorded, so a failing replay still counts in the list of those
      // tried.
      if (failingKind == kind) throw std::runtime_error("unreadable reply");
      if (kind == 5 && !reply.empty()) {
        // Reading builds a whole new record, which would drop the picture. Saving it around the
        // assignment is what lets the picture test see whether Load itself replaced, cleared or
        // kept the old image.
        auto picture = UserPrefs::MemberInfo.profileTexture;
        UserPrefs::MemberInfo = RecordJson::Read<MemberBO>(reply);
        UserPrefs::MemberInfo.profileTexture = picture;
      }
    };
  }
  ~Session() { Localization::Reset(); }
  // The parser handler holds this object's address, so a copy would have its own list that no
  // replay ever reaches.
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // In the data directory, which is made on first use.
  static std::filesystem::path DataFile(const std::string& name) {
    return platform::Paths::PersistentData() / name;
  }
  // The "<missing>" text keeps an absent file distinct from an empty one.
  std::string FileText(const std::string& name) const {
    return Files::ReadText(DataFile(name)).value_or("<missing>");
  }

  TestEngine engine;
  std::vector<Replay> replays;
  // No replay in these tests uses kind -100, so nothing fails unless a test sets this.
  int failingKind = -100;
};

// Writes what a previous run left in memory, then starts again from the disk.
void Restart() {
  // Saving must come first, because Reload drops whatever was not flushed. A failed ASSERT leaves
  // only this helper, not the test that called it.
  ASSERT_TRUE(Prefs::Save());
  Prefs::Reload();
}

// One red pixel at the corner lets the picture test check the decoded content as well as the size.
std::string PngBytes(int width, int height) {
  platform::Image image(width, height);
  image.SetPixel(0, 0, {255, 0, 0, 255});
  return image.EncodePng().value();
}

// The replays expected when nothing is cached: seven empty answers in Load's fixed order, then the
// language as kind 0 with the text "-1", the value for no language chosen. The member answer, kind
// 5, is left out because no login is approved.
const std::vector<Replay> kReplaysWithoutMember = {{"", 12}, {"", 18}, {"", 30}, {"", 10},
                                                   {"", 17}, {"", 24}, {"", 59}, {"-1", 0}};

TEST(UserPrefs, FirstLaunchStartsSignedOutInEnglishWithEverySwitchOnAndReplaysOnlyEmptyAnswers) {
  Session s;
  // Filled before the start to show that Load keeps the current buffer when there is no logs.txt
  // to restore.
  UserPrefs::DataToEmail.Replace("\n01/01/2026 11:59:00,\tearlier");
  int loaded = 0;
  UserPrefs::MemberIdLoaded.Add([&] { ++loaded; });

  UserPrefs::InitDefaultValues();
  UserPrefs::Load();

  EXPECT_EQ(UserPrefs::LangType, Lang::None);
  EXPECT_EQ(Localization::CurrentLanguage(), "English");
  EXPECT_EQ(UserPrefs::MemberId(), 0);
  EXPECT_EQ(UserPrefs::LogInApproved, 0);
  for (int value : {UserPrefs::Sound, UserPrefs::Music, UserPrefs::Vibrate, UserPrefs::Notification}) {
    EXPECT_EQ(value, 1);
  }
  EXPECT_FALSE(UserPrefs::isGuest);
  EXPECT_EQ(UserPrefs::NotificationIDs, "");
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(s.replays, kReplaysWithoutMember);
  EXPECT_EQ(UserPrefs::DataToEmail.Text(), "\n01/01/2026 11:59:00,\tearlier");
  EXPECT_TRUE(Prefs::Keys().empty()) << "a first launch writes nothing";
  EXPECT_FALSE(UserPrefs::MemberInfo.profileTexture);
}

// Goes through each key twice, once absent and once stored. Every stored value differs from its
// default, for example Sound 0 against 1, so a key that is never read cannot pass by luck.
TEST(UserPrefs, InitDefaultValuesReadsEachStoredKeyAndGivesItsDefaultWhenAbsent) {
  Session s;
  struct Case {
    const char* key;
    int stored;
    std::function<int()> member;
    int whenAbsent;
  };
  const Case cases[] = {
      {"MemberId", 42, [] { return UserPrefs::MemberId(); }, 0},
      {"LogInApproved", 1, [] { return UserPrefs::LogInApproved; }, 0},
      {"Sound", 0, [] { return UserPrefs::Sound; }, 1},
      {"Music", 0, [] { return UserPrefs::Music; }, 1},
      {"Vibrate", 0, [] { return UserPrefs::Vibrate; }, 1},
      {"Notification", 0, [] { return UserPrefs::Notification; }, 1},
      {"GuestUserId", 77, [] { return UserPrefs::GuestUserId; }, 0},
      {"AssociateId", 88, [] { return UserPrefs::AssociateId; }, 0},
      {"isDev", 1, [] { return UserPrefs::isDev; }, 0},
      {"isFriendsOpen", 1, [] { return UserPrefs::isFriendsOpen; }, 0},
      {"HelpShiftCount", 3, [] { return UserPrefs::HelpDeskCount; }, 0},
      {"isGuest", 1, [] { return UserPrefs::isGuest ? 1 : 0; }, 0},
  };
  for (const Case& c : cases) {
    // Deleting and then restarting empties the disk copy too, so the value stored for the previous
    // row cannot leak into this one.
    Prefs::DeleteAll();
    Restart();
    UserPrefs::InitDefaultValues();
    EXPECT_EQ(c.member(), c.whenAbsent) << c.key;
    Prefs::SetInt(c.key, c.stored);
    Restart();
    UserPrefs::InitDefaultValues();
    EXPECT_EQ(c.member(), c.stored) << c.key;
  }

  // Overwrites the 1 left by the table's last row, so the flag has to turn from true back to
  // false.
  Prefs::SetInt("isGuest", 2);
  Prefs::SetString("NotificationIDs", "4,19");
  Restart();
  UserPrefs::InitDefaultValues();
  EXPECT_FALSE(UserPrefs::isGuest) << "only 1 means a guest";
  EXPECT_EQ(UserPrefs::NotificationIDs, "4,19");
}

TEST(UserPrefs, InitDefaultValuesFreshensTheSessionAndKeepsWhatItDoesNotName) {
  Session s;
  // Everything is set away from its start value. The call must then undo all of it except
  // CurrentGame and TimesUp, which the last three checks expect to survive.
  UserPrefs::MemberInfo.Id = 5;
  UserPrefs::GameSettings.WinScore = 31;
  UserPrefs::InviteGame.emplace_back();
  UserPrefs::isInGame = true;
  UserPrefs::Sendname = "Rami";
  UserPrefs::LangType = Lang::AR;
  UserPrefs::ReLogged = true;
  UserPrefs::CurrentGame.emplace();
  UserPrefs::CurrentGame->PlayerSeat = 2;
  UserPrefs::TimesUp = true;

  UserPrefs::InitDefaultValues();

  EXPECT_EQ(UserPrefs::MemberInfo.Id, 0);
  EXPECT_EQ(UserPrefs::GameSettings.WinScore, GameSettingsBO{}.WinScore);
  EXPECT_TRUE(UserPrefs::InviteGame.empty());
  EXPECT_FALSE(UserPrefs::isInGame);
  EXPECT_EQ(UserPrefs::Sendname, "");
  EXPECT_EQ(UserPrefs::LangType, Lang::None);
  EXPECT_FALSE(UserPrefs::ReLogged);
  ASSERT_TRUE(UserPrefs::CurrentGame) << "the home screen makes the table, not the start";
  EXPECT_EQ(UserPrefs::CurrentGame->PlayerSeat, 2);
  EXPECT_TRUE(UserPrefs::TimesUp);
}

// Each row changes the session, calls one saver and lists the integers that must be on disk
// afterwards.
TEST(UserPrefs, SaveAndTheSmallSaversWriteTheirKeysThroughToTheDisk) {
  struct Case {
    const char* what;
    std::function<void()> save;
    std::vector<std::pair<const char*, int>> ints;
  };
  const Case cases[] = {
      {"Save",
       [] {
         UserPrefs::isGuest = true;
         UserPrefs::SetMemberId(42);
         UserPrefs::LogInApproved = 1;
         UserPrefs::LangType = Lang::AR;
         UserPrefs::Sound = 0;
         UserPrefs::Music = 1;
         UserPrefs::Vibrate = 0;
         UserPrefs::Notification = 0;
         UserPrefs::Save();
       },
       {{"isGuest", 1},
        {"MemberId", 42},
        {"LogInApproved", 1},
        {"LangType", 1},
        {"Sound", 0},
        {"Music", 1},
        {"Vibrate", 0},
        {"Notification", 0}}},
      {"SaveId",
       [] {
         UserPrefs::GuestUserId = 7;
         UserPrefs::SetMemberId(8);
         UserPrefs::SaveId();
       },
       {{"GuestUserId", 7}, {"MemberId", 8}}},
      {"SaveAssociateId",
       [] {
         UserPrefs::AssociateId = 9;
         UserPrefs::SaveAssociateId();
       },
       {{"AssociateId", 9}}},
      {"SaveState",
       [] {
         UserPrefs::isDev = 1;
         UserPrefs::LangType = Lang::EN;
         UserPrefs::SaveState();
       },
       {{"isDev", 1}, {"LangType", 0}}},
      {"SaveFriendModeState",
       [] {
         UserPrefs::isFriendsOpen = 1;
         UserPrefs::SaveFriendModeState();
       },
       {{"isFriendsOpen", 1}, {"LangType", -1}}},
  };
  // A fresh Session for each row puts the store back to its initial values. That is why
  // SaveFriendModeState is expected to write LangType -1: the EN set by the row before it no
  // longer applies.
  for (const Case& c : cases) {
    Session s;
    c.save();
    // Reload throws away anything only held in memory, so the values read below prove that the
    // saver flushed.
    Prefs::Reload();
    for (const auto& [key, value] : c.ints) {
      // The kind is checked as well, since a value stored as another kind is read back as the
      // default on the next launch. The fallback -99 matches no expected value, so a missing key
      // cannot pass.
      EXPECT_EQ(Prefs::KindOf(key), Prefs::Kind::Int) << c.what << " " << key;
      EXPECT_EQ(Prefs::GetInt(key, -99), value) << c.what << " " << key;
    }
  }

  Session s;
  UserPrefs::AssociateId = 9;
  UserPrefs::SaveAssociateId();
  // The key was flushed by the saver above, so its absence after Reload means the removal was
  // flushed too.
  UserPrefs::DelAssociateId();
  Prefs::Reload();
  EXPECT_FALSE(Prefs::HasKey("AssociateId"));
}

TEST(UserPrefs, CachedAnswersAreStoredAsReceivedAndFlushed) {
  Session s;
  using Saver = void (*)(const std::string&);
  const std::pair<Saver, const char*> savers[] = {
      {&UserPrefs::SaveMemberInfo, "MemberInfo"},
      {&UserPrefs::SaveGameDataInfo, "GameData"},
      {&UserPrefs::SaveCategoriesInfo, "CategoriesInfo"},
      {&UserPrefs::SaveCoinMemInfo, "CoinsMemInfo"},
      {&UserPrefs::SaveFriendsInfo, "FriendsInfo"},
      {&UserPrefs::SaveClosetInfo, "ClosetInfo"},
      {&UserPrefs::SaveNotificationsInfo, "NotificationsInfo"},
  };
  for (const auto& [save, key] : savers) {
    // The answer carries its own key name, a two-byte UTF-8 letter and a closing line break.
    // Mixed-up keys, re-encoding or trimming would each make the comparison fail.
    const std::string answer = std::string("{\"Data\": \"") + key + " \xD9\x85\"}\n";
    save(answer);
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetString(key, "<none>"), answer) << key;
  }
  UserPrefs::NotificationIDs = "3,4";
  UserPrefs::SaveNotificationIDs();
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetString("NotificationIDs"), "3,4");
}

TEST(UserPrefs, MemberIdLoadedIsRaisedOnlyForAnIdAboveZeroWithSubscribersPresent) {
  Session s;
  int raised = 0;
  UserPrefs::SetMemberId(5);  // nobody listens yet
  const auto token = UserPrefs::MemberIdLoaded.Add([&] { ++raised; });
  EXPECT_EQ(raised, 0) << "a subscriber added later is not called for the earlier set";
  EXPECT_EQ(UserPrefs::MemberId(), 5);

  struct Case {
    int id;
    int raisedAfter;
  };
  // The counts run on from row to row: 0 and -3 raise nothing, the first 6 makes it 1 and the
  // second 6 makes it 2, so setting the same id again raises the event again. The last 0 leaves it
  // at 2.
  for (const Case& c : {Case{0, 0}, Case{-3, 0}, Case{6, 1}, Case{6, 2}, Case{0, 2}}) {
    UserPrefs::SetMemberId(c.id);
    EXPECT_EQ(UserPrefs::MemberId(), c.id);
    EXPECT_EQ(raised, c.raisedAfter) << c.id;
  }
  UserPrefs::MemberIdLoaded.Remove(token);
  UserPrefs::SetMemberId(7);
  EXPECT_EQ(raised, 2);
}

TEST(UserPrefs, InitDefaultValuesRaisesMemberIdLoadedOnceForAStoredMember) {
  // Zero stands for no stored member here, because the key is then not written at all.
  for (int stored : {0, 42}) {
    Session s;
    if (stored) Prefs::SetInt("MemberId", stored);
    int raised = 0;
    int seen = -1;
    // The id is read inside the callback to show that it is already set when the event is raised.
    UserPrefs::MemberIdLoaded.Add([&] {
      ++raised;
      seen = UserPrefs::MemberId();
    });
    ConsoleCapture console;
    UserPrefs::InitDefaultValues();
    EXPECT_EQ(raised, stored ? 1 : 0) << stored;
    if (stored) {
      EXPECT_EQ(seen, stored);
    }
    EXPECT_TRUE(console.Contains("Loaded member id as: " + std::to_string(stored)));
  }
}

// One Session serves three launches with the same cached texts, and only the approval and the
// language change between them.
TEST(UserPrefs, LoadReplaysTheCachedAnswersInOrderAndTheMemberOnlyAfterAnApprovedLogin) {
  Session s;
  const std::pair<const char*, const char*> cached[] = {
      {"MemberInfo", R"({"Id":42,"FBId":0,"ScreenName":"Rami"})"},
      {"GameData", "game data"},
      {"CategoriesInfo", "categories"},
      {"CoinsMemInfo", "coins"},
      {"FriendsInfo", "friends"},
      {"NotificationsInfo", "notifications"},
      {"ClosetInfo", "closet"},
      {"RateAppInfo", R"({"LastUserId":42})"},
  };
  for (const auto& [key, text] : cached) Prefs::SetString(key, text);
  // The expected order after the member answer, each cached text paired with the kind number it is
  // parsed as. RateAppInfo goes through the same path as kind 59.
  const std::vector<Replay> rest = {
      {"game data", 12}, {"categories", 18},          {"coins", 30}, {"friends", 10}, {"notifications", 17},
      {"closet", 24},    {R"({"LastUserId":42})", 59}};
  struct Case {
    int approved;
    int langType;
    bool member;
    const char* langText;
  };
  // Only an approval of exactly 1 brings the member answer: 0 and 2 both leave it out. The
  // language number is replayed as text, so -1 arrives as "-1".
  for (const Case& c : {Case{1, 0, true, "0"}, Case{0, 1, false, "1"}, Case{2, -1, false, "-1"}}) {
    Prefs::SetInt("LogInApproved", c.approved);
    Prefs::SetInt("LangType", c.langType);
    Restart();
    s.replays.clear();
    UserPrefs::InitDefaultValues();
    UserPrefs::Load();

    std::vector<Replay> expected;
    if (c.member) expected.emplace_back(cached[0].second, 5);
    expected.insert(expected.end(), rest.begin(), rest.end());
    expected.emplace_back(c.langText, 0);
    EXPECT_EQ(s.replays, expected) << "LogInApproved " << c.approved;
    // The name read in the first round has to be gone in the later ones. InitDefaultValues empties
    // the record and no member replay fills it again.
    EXPECT_EQ(UserPrefs::MemberInfo.ScreenName, c.member ? "Rami" : "");
  }
}

TEST(UserPrefs, AReplayThatFailsIsLoggedAndTheRestOfLoadStillRuns) {
  Session s;
  Prefs::SetInt("LogInApproved", 1);
  Prefs::SetString("MemberInfo", R"({"Id":42})");
  Prefs::SetString("CategoriesInfo", "not json");
  Prefs::SetInt("LangType", 1);
  Restart();
  ASSERT_TRUE(Files::Write(s.DataFile("logs.txt"), "\n12/31/2025 20:00:00,\tlast run"));
  UserPrefs::InitDefaultValues();

  // Fails the first replay, one in the middle and the last one in turn, so stopping early at any
  // of these points would show.
  for (int failing : {5, 18, 0}) {
    SCOPED_TRACE(failing);
    s.failingKind = failing;
    s.replays.clear();
    ConsoleCapture console;
    UserPrefs::Load();
    // Nine is the member answer, the seven other cached answers and the language. Keys that were
    // never stored are still replayed, with an empty text.
    EXPECT_EQ(s.replays.size(), 9u) << "every replay was tried";
    EXPECT_EQ(s.replays.back(), Replay("1", 0));
    const char* key = failing == 5 ? "MemberInfo" : failing == 18 ? "CategoriesInfo" : "LangType";
    EXPECT_TRUE(console.Contains(LogLevel::Error, std::string("\"") + key + "\" failed: unreadable reply"));
    const std::string log = UserPrefs::DataToEmail.Text();
    // Searching backwards from position 0 can only match at the start, so this checks that the log
    // begins with the restored text.
    EXPECT_EQ(log.rfind("\n12/31/2025 20:00:00,\tlast run", 0), 0u) << "logs.txt was still restored";
    // Load replaces the buffer with the saved log, so a failure met during the replays must still
    // be found after that replacement.
    EXPECT_NE(log.find(std::string("[UserPrefs]: replaying the stored \"") + key + "\" failed"),
              std::string::npos)
        << "the failure is kept in the restored log";
  }
}

TEST(UserPrefs, AStoredValueOfTheWrongKindIsLoggedAndReadAsTheDefault) {
  Session s;
  // None of these values may be converted: the text "42" is not taken as member 42, and the float
  // 0 does not switch the sound off.
  Prefs::SetString("MemberId", "42");
  Prefs::SetFloat("Sound", 0.0f);
  Prefs::SetString("isGuest", "1");
  Prefs::SetInt("NotificationIDs", 12);
  Prefs::SetString("LangType", "1");
  Prefs::SetInt("GameData", 3);
  Restart();
  ASSERT_TRUE(Files::Write(s.DataFile("logs.txt"), "\nlast run"));
  ConsoleCapture console;

  UserPrefs::InitDefaultValues();
  UserPrefs::Load();

  EXPECT_EQ(UserPrefs::MemberId(), 0);
  EXPECT_EQ(UserPrefs::Sound, 1);
  EXPECT_FALSE(UserPrefs::isGuest);
  EXPECT_EQ(UserPrefs::NotificationIDs, "");
  // Wrong kinds behave like absent keys here too: GameData is replayed as empty text and the
  // language as "-1".
  EXPECT_EQ(s.replays, kReplaysWithoutMember);
  const std::string log = UserPrefs::DataToEmail.Text();
  EXPECT_EQ(log.rfind("\nlast run", 0), 0u);
  for (const char* line :
       {R"(stored "MemberId" is text, not an int; read as the default 0)",
        R"(stored "Sound" is a float, not an int; read as the default 1)",
        R"(stored "isGuest" is text, not an int)", R"(stored "NotificationIDs" is an int, not text)",
        R"(stored "LangType" is text, not an int; read as the default -1)",
        R"(stored "GameData" is an int, not text)"}) {
    EXPECT_TRUE(console.Contains(LogLevel::Warning, line)) << line;
    // MemberId, Sound, isGuest and NotificationIDs are read in InitDefaultValues, before Load
    // swaps in the saved log. Their warnings must therefore be carried over, or the swap would
    // lose them.
    EXPECT_NE(log.find(line), std::string::npos) << "kept past the restored log: " << line;
  }
}

TEST(UserPrefs, SaveWritesTheWholeLogToLogsTxt) {
  Session s;
  struct Case {
    const char* previousFile;
    std::string buffer;
  };
  const std::string arabic = "\n01/01/2026 12:00:00,\t\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 ok";
  // The rows share one data directory: no file at first, then a longer old file, then an empty
  // buffer. In the second row the six characters of the buffer must replace the old text entirely,
  // with no tail of it left behind.
  for (const Case& c :
       {Case{nullptr, arabic}, Case{"a much longer text from the run before this one", "\nshort"},
        Case{"old entries", ""}}) {
    if (c.previousFile) {
      ASSERT_TRUE(Files::Write(s.DataFile("logs.txt"), c.previousFile));
    }
    UserPrefs::DataToEmail.Replace(c.buffer);
    UserPrefs::Save();
    // Existence is checked separately so that an empty buffer is known to write a file and not
    // skip it.
    EXPECT_TRUE(Files::Exists(s.DataFile("logs.txt")));
    EXPECT_EQ(s.FileText("logs.txt"), c.buffer);
  }
  EXPECT_EQ(std::filesystem::file_size(s.DataFile("logs.txt")), 0u) << "an empty buffer leaves an empty file";
}

TEST(UserPrefs, LoadPutsTheSavedLogInPlaceOfTheBuffer) {
  const std::string saved = "\n12/31/2025 20:00:00,\tlast run \xD9\x85";
  struct Case {
    std::optional<std::string> file;
    std::string after;
    bool reported;
  };
  // A readable file replaces the buffer and a missing one leaves it without a word. The third text
  // starts with the byte FF, which never occurs in UTF-8, so it must be reported and the buffer
  // kept.
  for (const Case& c : {Case{saved, saved, false}, Case{std::nullopt, "\ncurrent", false},
                        Case{std::string("\xFF\xFE broken"), "\ncurrent", true}}) {
    Session s;
    if (c.file) {
      ASSERT_TRUE(Files::Write(s.DataFile("logs.txt"), *c.file));
    }
    UserPrefs::DataToEmail.Replace("\ncurrent");
    ConsoleCapture console;
    UserPrefs::Load();
    const std::string log = UserPrefs::DataToEmail.Text();
    // Only the beginning is compared, because the report about an unreadable file may itself be
    // added to the log. The rows without a report are then compared in full.
    EXPECT_EQ(log.substr(0, c.after.size()), c.after);
    EXPECT_EQ(console.Contains("\"logs.txt\" is not readable UTF-8 text"), c.reported);
    if (!c.reported) {
      EXPECT_EQ(log, c.after);
    }
  }
}

// Stores a complete signed-in state, signs out, and then launches again to see what is left. Keys
// tied to the member go, while the guest id, the switches and the shared catalogue answers stay.
TEST(UserPrefs, DeleteForgetsTheMemberAndKeepsTheDeviceSettings) {
  Session s;
  Prefs::SetInt("MemberId", 42);
  Prefs::SetInt("LogInApproved", 1);
  Prefs::SetInt("isGuest", 1);
  Prefs::SetInt("LangType", 1);
  Prefs::SetInt("GuestUserId", 42);
  Prefs::SetInt("AssociateId", 43);
  Prefs::SetInt("isDev", 1);
  Prefs::SetInt("isFriendsOpen", 1);
  Prefs::SetInt("Sound", 0);
  Prefs::SetInt("Music", 0);
  for (const char* key : {"MemberInfo", "FriendsInfo", "ClosetInfo", "NotificationIDs", "NotificationsInfo",
                          "GameData", "CategoriesInfo", "CoinsMemInfo", "RateAppInfo"}) {
    Prefs::SetString(key, std::string(key) + " text");
  }
  Restart();
  // The picture file is named after the member id alone, so Delete has to find it while that id is
  // still known.
  ASSERT_TRUE(Files::Write(s.DataFile("42"), PngBytes(2, 2)));
  UserPrefs::InitDefaultValues();
  // InitDefaultValues has just emptied the record, so the id is set by hand to have something in
  // memory that Delete could wrongly clear.
  UserPrefs::MemberInfo.Id = 42;

  // Sign-out clears the login flag first.
  UserPrefs::LogInApproved = 0;
  UserPrefs::Delete();

  EXPECT_EQ(UserPrefs::MemberId(), 0);
  EXPECT_EQ(UserPrefs::MemberInfo.Id, 42) << "the records in memory are untouched";
  EXPECT_FALSE(Files::Exists(s.DataFile("42")));
  Prefs::Reload();
  for (const char* key : {"MemberId", "MemberInfo", "FriendsInfo", "isGuest", "ClosetInfo", "NotificationIDs",
                          "NotificationsInfo", "AssociateId"}) {
    EXPECT_FALSE(Prefs::HasKey(key)) << key;
  }
  EXPECT_EQ(Prefs::GetInt("LangType"), -1);
  // The fallback of -99 shows that the key is still there and holds the 0 set just before Delete.
  EXPECT_EQ(Prefs::GetInt("LogInApproved", -99), 0);
  for (const char* key : {"GameData", "CategoriesInfo", "CoinsMemInfo", "RateAppInfo"}) {
    EXPECT_EQ(Prefs::GetString(key), std::string(key) + " text") << key;
  }

  // The next launch asks for the language again and starts signed out.
  s.replays.clear();
  UserPrefs::InitDefaultValues();
  UserPrefs::Load();
  EXPECT_EQ(UserPrefs::MemberId(), 0);
  EXPECT_EQ(UserPrefs::LogInApproved, 0);
  EXPECT_FALSE(UserPrefs::isGuest);
  EXPECT_EQ(UserPrefs::GuestUserId, 42);
  EXPECT_EQ(UserPrefs::isDev, 1);
  EXPECT_EQ(UserPrefs::isFriendsOpen, 1);
  EXPECT_EQ(UserPrefs::Sound, 0);
  EXPECT_EQ(UserPrefs::Music, 0);
  // Language 1 was stored before sign-out, so a last replay of "-1" shows that the choice was
  // forgotten.
  EXPECT_EQ(s.replays.back(), Replay("-1", 0));
  EXPECT_EQ(s.replays.front(), Replay("GameData text", 12)) << "no member answer is replayed";
}

TEST(UserPrefs, DeleteWithoutAPictureFileOnlyForgetsTheKeys) {
  Session s;
  UserPrefs::SetMemberId(42);
  UserPrefs::Save();
  ConsoleCapture console;
  // No file named 42 was written in this session, so Delete has to get past the missing picture
  // without logging an error.
  UserPrefs::Delete();
  Prefs::Reload();
  EXPECT_FALSE(Prefs::HasKey("MemberId"));
  EXPECT_FALSE(console.Contains(LogLevel::Error, ""));
}

TEST(UserPrefs, ResetValuesStartsTheNextGameFromFreshSettingsAndAFreshTable) {
  Session s;
  // Moves every checked field away from its fresh value. It runs again before each reset, since
  // the first reset already clears them.
  auto play = [] {
    UserPrefs::ActivateTimer = true;
    UserPrefs::TimesUp = true;
    UserPrefs::GameSettings.GameId = 9001;
    UserPrefs::GameSettings.WinScore = 31;
    UserPrefs::GameSettings.EntryFeeCoins = 500;
    UserPrefs::GameSettings.GameTypeSetting = 14;
    UserPrefs::GameSettings.gameType = GameSettingsBO::GAMETYPE::PREMIUM_PLAY;
    UserPrefs::CurrentGame.emplace();
    UserPrefs::CurrentGame->PlayerSeat = 3;
  };
  struct Case {
    const char* what;
    void (*reset)();
    bool keepsSettings;
  };
  // Both resets clear the timer flags and the game id and make a new table. They differ in the
  // settings: ResetValues returns them to fresh ones, while ResetPlayAgainValues keeps the win
  // score 31, the fee 500, the setting 14 and the premium type.
  for (const Case& c : {Case{"ResetValues", &UserPrefs::ResetValues, false},
                        Case{"ResetPlayAgainValues", &UserPrefs::ResetPlayAgainValues, true}}) {
    play();
    c.reset();
    EXPECT_FALSE(UserPrefs::ActivateTimer) << c.what;
    EXPECT_FALSE(UserPrefs::TimesUp) << c.what;
    // The table must exist after a reset, not merely lose its old content: seat 3 gives way to the
    // seat of a newly made record.
    ASSERT_TRUE(UserPrefs::CurrentGame) << c.what;
    EXPECT_EQ(UserPrefs::CurrentGame->PlayerSeat, CurrentGameBO{}.PlayerSeat) << c.what;
    EXPECT_EQ(UserPrefs::GameSettings.GameId, 0) << c.what;
    const GameSettingsBO fresh;
    EXPECT_EQ(UserPrefs::GameSettings.WinScore, c.keepsSettings ? 31 : fresh.WinScore) << c.what;
    EXPECT_EQ(UserPrefs::GameSettings.EntryFeeCoins, c.keepsSettings ? 500 : fresh.EntryFeeCoins) << c.what;
    EXPECT_EQ(UserPrefs::GameSettings.GameTypeSetting, c.keepsSettings ? 14 : fresh.GameTypeSetting)
        << c.what;
    EXPECT_EQ(UserPrefs::GameSettings.gameType,
              c.keepsSettings ? GameSettingsBO::GAMETYPE::PREMIUM_PLAY : fresh.gameType)
        << c.what;
  }
}

TEST(UserPrefs, ResetPlayerStateForgetsTheMembersOwnRecords) {
  Session s;
  UserPrefs::MemberInfo.Id = 42;
  UserPrefs::MemberInfo.profileTexture = std::make_shared<platform::Image>(2, 2);
  UserPrefs::FriendCollection = RecordJson::Read<FriendCollectionBO>(R"({"Status":1})");
  UserPrefs::generalNotifications.Total = 4;
  UserPrefs::Closet = RecordJson::Read<ClosetBO>(R"({"Status":1})");
  UserPrefs::DailyRewardShownForUser = true;
  UserPrefs::GameSettings.WinScore = 31;

  UserPrefs::ResetPlayerState();

  EXPECT_EQ(UserPrefs::MemberInfo.Id, 0);
  EXPECT_FALSE(UserPrefs::MemberInfo.profileTexture);
  // Comparing the JSON texts covers every field that is written out, without naming them one by
  // one.
  EXPECT_EQ(RecordJson::ToEngineJson(UserPrefs::FriendCollection),
            RecordJson::ToEngineJson(FriendCollectionBO{}));
  EXPECT_EQ(UserPrefs::generalNotifications.Total, GeneralNotificationsBO{}.Total);
  EXPECT_EQ(RecordJson::ToEngineJson(UserPrefs::Closet), RecordJson::ToEngineJson(ClosetBO{}));
  EXPECT_FALSE(UserPrefs::DailyRewardShownForUser);
  // The game settings do not belong to the member, so this reset must leave the score of 31 alone.
  EXPECT_EQ(UserPrefs::GameSettings.WinScore, 31);
}

TEST(UserPrefs, SaveAppRateInfoReachesTheDiskOnlyWithTheNextFlush) {
  Session s;
  UserPrefs::RateAppInfo.FiredConditions = {RateAppCondition::WinThreeGamesSinceInstalled};
  UserPrefs::RateAppInfo.LastRatedVersion = "2.3";
  UserPrefs::RateAppInfo.LastUserId = 42;
  UserPrefs::RateAppInfo.GamesWonSinceInstall = 3;
  // The fired condition is stored as its enum number, 2. Renumbering RateAppCondition would change
  // the meaning of values already on disk.
  const std::string json =
      R"({"FiredConditions":[2],"LastRatedVersion":"2.3","LastUserId":42,"GamesWonSinceInstall":3})";

  UserPrefs::SaveAppRateInfo();
  EXPECT_EQ(Prefs::GetString("RateAppInfo"), json);
  Prefs::Reload();  // the process ended abruptly
  EXPECT_FALSE(Prefs::HasKey("RateAppInfo"));

  struct Case {
    const char* what;
    std::function<void()> flush;
  };
  // Neither of these savers names RateAppInfo, yet either one brings it to disk, because a flush
  // writes the whole store and not just the saver's own key.
  for (const Case& c : {Case{"Save", [] { UserPrefs::Save(); }},
                        Case{"SaveGameDataInfo", [] { UserPrefs::SaveGameDataInfo("{}"); }}}) {
    // Clears memory and disk, so that the text found afterwards comes from this row's flush.
    Prefs::DeleteAll();
    Restart();
    UserPrefs::SaveAppRateInfo();
    c.flush();
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetString("RateAppInfo"), json) << c.what;
  }
}

// Runs a launch with an approved member 42 for each mix of account and picture file, and checks
// which image the record ends up with.
TEST(UserPrefs, LoadGivesAnOwnAccountItsStoredPictureAndNeverAFacebookOne) {
  struct Case {
    const char* what;
    long fbId;
    std::optional<std::string> file;
    bool picture;
    bool reported;
  };
  // A Facebook id of 0 or -1 counts as an own account, and 1234 as a Facebook one. The corrupt
  // file begins with the eight-byte PNG signature followed by six more characters, hence the
  // length 14, so it fails in decoding and not at the signature.
  const Case cases[] = {
      {"own account", 0, PngBytes(3, 2), true, false},
      {"no Facebook id", -1, PngBytes(3, 2), true, false},
      {"Facebook account", 1234, PngBytes(3, 2), false, false},
      {"no file", 0, std::nullopt, false, false},
      {"corrupt file", 0, std::string("\x89PNG\r\n\x1a\nbroken", 14), false, true},
      {"not a picture", 0, std::string("hello"), false, true},
  };
  for (const Case& c : cases) {
    Session s;
    Prefs::SetInt("MemberId", 42);
    Prefs::SetInt("LogInApproved", 1);
    Prefs::SetString("MemberInfo", R"({"Id":42,"FBId":)" + std::to_string(c.fbId) + "}");
    Restart();
    if (c.file) {
      ASSERT_TRUE(Files::Write(s.DataFile("42"), *c.file));
    }
    UserPrefs::InitDefaultValues();
    // The 1 by 1 image tells three results apart: replaced by the stored 3 by 2 picture, cleared
    // when an own account has no usable file, or left as it was for a Facebook account.
    UserPrefs::MemberInfo.profileTexture = std::make_shared<platform::Image>(1, 1);  // a stale one
    ConsoleCapture console;

    UserPrefs::Load();

    ASSERT_EQ(UserPrefs::MemberInfo.Id, 42) << c.what;
    if (c.picture) {
      ASSERT_TRUE(UserPrefs::MemberInfo.profileTexture) << c.what;
      EXPECT_EQ(UserPrefs::MemberInfo.profileTexture->width(), 3) << c.what;
      EXPECT_EQ(UserPrefs::MemberInfo.profileTexture->height(), 2) << c.what;
      EXPECT_EQ(UserPrefs::MemberInfo.profileTexture->Pixel(0, 0), (platform::Rgba{255, 0, 0, 255}))
          << c.what;
    } else if (c.fbId > 0) {
      ASSERT_TRUE(UserPrefs::MemberInfo.profileTexture) << "a Facebook member's picture is left alone";
      EXPECT_EQ(UserPrefs::MemberInfo.profileTexture->width(), 1);
    } else {
      EXPECT_FALSE(UserPrefs::MemberInfo.profileTexture) << c.what;
    }
    // A missing file is normal and gives no warning. Only a file that exists but cannot be decoded
    // is reported.
    EXPECT_EQ(console.Contains(LogLevel::Warning, "the profile picture \"42\" was not loaded"), c.reported)
        << c.what;
  }
}

TEST(UserPrefs, LoginPromoTimeIsTomorrowInTicksWithTheFloatsPrecision) {
  Session s;
  UserPrefs::MemberInfo.Id = 42;
  // 2026-01-01 12:00:00 UTC (the pinned wall clock) is 639028656000000000 ticks.
  EXPECT_EQ(UserPrefs::GetLoginPromoNextTime(), 639028656000000000L - 1) << "nothing stored";

  UserPrefs::SaveLoginPromoNextTime();

  // The key starts with the id from MemberInfo, here 42, which is why changing that id below finds
  // nothing stored.
  EXPECT_EQ(Prefs::KindOf("42LoginPromoNextTime"), Prefs::Kind::Float);
  // One day is 86400 seconds of 10,000,000 ticks each, or 864000000000. These counts need a 64-bit
  // long.
  const long tomorrow = 639028656000000000L + 864000000000L;
  // The same round trip through float is applied to the expected value, because the exact count
  // does not survive being stored.
  EXPECT_EQ(UserPrefs::GetLoginPromoNextTime(), static_cast<long>(static_cast<float>(tomorrow)));
  // A float holds 24 bits of the count: it is off by at most half a step of 2^36 ticks (about an hour).
  EXPECT_LE(std::abs(UserPrefs::GetLoginPromoNextTime() - tomorrow), 1L << 35);

  UserPrefs::MemberInfo.Id = 43;
  EXPECT_EQ(UserPrefs::GetLoginPromoNextTime(), 639028656000000000L - 1) << "the key is per member";
}

TEST(UserPrefs, ChangeLanguageSwitchesTheTextsWithoutSaving) {
  Session s;
  struct Case {
    Lang language;
    const char* texts;
  };
  // Switching back and forth shows that each call takes effect, whatever came before. None is kept
  // as the choice, yet the texts fall back to English.
  for (const Case& c : {Case{Lang::AR, "Arabic"}, Case{Lang::EN, "English"}, Case{Lang::AR, "Arabic"},
                        Case{Lang::None, "English"}}) {
    UserPrefs::ChangeLanguage(c.language);
    EXPECT_EQ(UserPrefs::LangType, c.language);
    EXPECT_EQ(Localization::CurrentLanguage(), c.texts);
  }
  EXPECT_FALSE(Prefs::HasKey("LangType"));
}

// Guards the isolation the other tests rely on: UserPrefs is shared static state, so a value left
// over from one test could decide the result of the next.
TEST(UserPrefs, EachTestStartsFromTheInitialStore) {
  {
    Session s;
    UserPrefs::SetMemberId(42);
    UserPrefs::MemberIdLoaded.Add([] {});
    UserPrefs::Sound = 0;
    UserPrefs::LangType = Lang::AR;
    UserPrefs::TopHoverNotification.push_back("banner");
    UserPrefs::NotificationDialogue.push_back("dialog");
    // The optional values are filled as well, since a reset that only emptied their content would
    // still leave them set.
    UserPrefs::WallOfFame.emplace()["Top"].emplace_back();
    UserPrefs::CurrentKeyValue.emplace()["k"] = "v";
    UserPrefs::chestPlacements.emplace();
    UserPrefs::LeagueLeaderboardCurrentMember.emplace();
    UserPrefs::LastRetryResponsed = true;
    UserPrefs::ChestTypeToShow = "normal";
    UserPrefs::DataToEmail.Replace("log");
  }
  // The first session has ended by now. Whether its teardown or this new engine does the resetting
  // does not matter here, only that the store is back at its initial values.
  TestEngine next;

  EXPECT_EQ(UserPrefs::MemberId(), 0);
  EXPECT_FALSE(UserPrefs::MemberIdLoaded.HasSubscribers());
  EXPECT_EQ(UserPrefs::Sound, 1);
  EXPECT_EQ(UserPrefs::LangType, Lang::None);
  EXPECT_TRUE(UserPrefs::TopHoverNotification.empty());
  EXPECT_TRUE(UserPrefs::NotificationDialogue.empty());
  EXPECT_FALSE(UserPrefs::WallOfFame);
  EXPECT_FALSE(UserPrefs::CurrentKeyValue);
  EXPECT_FALSE(UserPrefs::chestPlacements);
  EXPECT_FALSE(UserPrefs::LeagueLeaderboardCurrentMember);
  EXPECT_FALSE(UserPrefs::LastRetryResponsed);
  EXPECT_FALSE(UserPrefs::ChestTypeToShow);
  EXPECT_EQ(UserPrefs::DataToEmail.Text(), "");
}

}  // namespace
