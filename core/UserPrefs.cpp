/*
 * Holds the client's session state in statics and moves it to and from the preference store, a
 * picture file and a log file. InitDefaultValues empties the statics and reads the plain values;
 * Load must follow it, since it depends on LogInApproved and fills the records just emptied. Load
 * replays stored reply texts through the network link's parser, then reads the picture and the
 * log. Save writes a set of plain values and the log, while the narrower save methods store single
 * entries. Delete removes the member's stored data, and ResetPlayerState clears the matching
 * records in memory.
 */
#include "core/UserPrefs.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <ratio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/GameManager.h"
#include "core/links/Link.h"
#include "core/links/NetworkLink.h"
#include "core/protocol/ReplyKinds.h"
#include "core/records/RecordJson.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/StaticResetHere.h"
#include "platform/image/Image.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"
#include "platform/storage/Prefs.h"
#include "platform/text/Localization.h"

// The resets of the statics the header marks.
FRESH_PER_TEST_HERE(UserPrefs, MemberIdLoaded);
FRESH_PER_TEST_HERE(UserPrefs, MemberInfo);
FRESH_PER_TEST_HERE(UserPrefs, LogInApproved);
FRESH_PER_TEST_HERE(UserPrefs, LoggedIn);
FRESH_PER_TEST_HERE(UserPrefs, isGuest);
FRESH_PER_TEST_HERE(UserPrefs, GuestUserId);
FRESH_PER_TEST_HERE(UserPrefs, GuestUserExist);
FRESH_PER_TEST_HERE(UserPrefs, AssociateId);
FRESH_PER_TEST_HERE(UserPrefs, AssociateFB);
FRESH_PER_TEST_HERE(UserPrefs, AssocFB);
FRESH_PER_TEST_HERE(UserPrefs, facebook);
FRESH_PER_TEST_HERE(UserPrefs, SignUp);
FRESH_PER_TEST_HERE(UserPrefs, EmailExist);
FRESH_PER_TEST_HERE(UserPrefs, Error);
FRESH_PER_TEST_HERE(UserPrefs, isSuccess);
FRESH_PER_TEST_HERE(UserPrefs, ReLogged);
FRESH_PER_TEST_HERE(UserPrefs, UpdateProfile);
FRESH_PER_TEST_HERE(UserPrefs, Sendname);
FRESH_PER_TEST_HERE(UserPrefs, LangType);
FRESH_PER_TEST_HERE(UserPrefs, Sound);
FRESH_PER_TEST_HERE(UserPrefs, Music);
FRESH_PER_TEST_HERE(UserPrefs, Vibrate);
FRESH_PER_TEST_HERE(UserPrefs, Notification);
FRESH_PER_TEST_HERE(UserPrefs, isDev);
FRESH_PER_TEST_HERE(UserPrefs, isFriendsOpen);
FRESH_PER_TEST_HERE(UserPrefs, HelpDeskCount);
FRESH_PER_TEST_HERE(UserPrefs, NotificationIDs);
FRESH_PER_TEST_HERE(UserPrefs, LanguageIdSent);
FRESH_PER_TEST_HERE(UserPrefs, GameSettings);
FRESH_PER_TEST_HERE(UserPrefs, CurrentGame);
FRESH_PER_TEST_HERE(UserPrefs, ReconnectRequest);
FRESH_PER_TEST_HERE(UserPrefs, isInGame);
FRESH_PER_TEST_HERE(UserPrefs, ActivateTimer);
FRESH_PER_TEST_HERE(UserPrefs, TimesUp);
FRESH_PER_TEST_HERE(UserPrefs, lastHeartbeat);
FRESH_PER_TEST_HERE(UserPrefs, FriendlyGameId);
FRESH_PER_TEST_HERE(UserPrefs, lastSelectedRoomIndex);
FRESH_PER_TEST_HERE(UserPrefs, forceOpenVIP);
FRESH_PER_TEST_HERE(UserPrefs, forceOpenRoomSel);
FRESH_PER_TEST_HERE(UserPrefs, forceOpenRoomId);
FRESH_PER_TEST_HERE(UserPrefs, ShouldShowAdsAfterGame);
FRESH_PER_TEST_HERE(UserPrefs, ChestTypeToShow);
FRESH_PER_TEST_HERE(UserPrefs, LastRetryResponse);
FRESH_PER_TEST_HERE(UserPrefs, LastRetryResponsed);
FRESH_PER_TEST_HERE(UserPrefs, LastRetryFailed);
FRESH_PER_TEST_HERE(UserPrefs, GameData);
FRESH_PER_TEST_HERE(UserPrefs, LevelsInfo);
FRESH_PER_TEST_HERE(UserPrefs, AppVersion);
FRESH_PER_TEST_HERE(UserPrefs, PlayersOnline);
FRESH_PER_TEST_HERE(UserPrefs, RotatingLives);
FRESH_PER_TEST_HERE(UserPrefs, RateAppInfo);
FRESH_PER_TEST_HERE(UserPrefs, FriendCollection);
FRESH_PER_TEST_HERE(UserPrefs, InviteGame);
FRESH_PER_TEST_HERE(UserPrefs, generalNotifications);
FRESH_PER_TEST_HERE(UserPrefs, TopHoverNotification);
FRESH_PER_TEST_HERE(UserPrefs, NotificationDialogue);
FRESH_PER_TEST_HERE(UserPrefs, categories);
FRESH_PER_TEST_HERE(UserPrefs, categoriesItem);
FRESH_PER_TEST_HERE(UserPrefs, ShishaItems);
FRESH_PER_TEST_HERE(UserPrefs, TauntItems);
FRESH_PER_TEST_HERE(UserPrefs, GLItems);
FRESH_PER_TEST_HERE(UserPrefs, VIPItems);
FRESH_PER_TEST_HERE(UserPrefs, CrystalItems);
FRESH_PER_TEST_HERE(UserPrefs, Closet);
FRESH_PER_TEST_HERE(UserPrefs, storePurchase);
FRESH_PER_TEST_HERE(UserPrefs, IAPData);
FRESH_PER_TEST_HERE(UserPrefs, DailyBonus);
FRESH_PER_TEST_HERE(UserPrefs, VideoBonus);
FRESH_PER_TEST_HERE(UserPrefs, RandomReward);
FRESH_PER_TEST_HERE(UserPrefs, DailyDeals);
FRESH_PER_TEST_HERE(UserPrefs, DailyRewards);
FRESH_PER_TEST_HERE(UserPrefs, DailyRewardShownForUser);
FRESH_PER_TEST_HERE(UserPrefs, lastChestReward);
FRESH_PER_TEST_HERE(UserPrefs, chestPlacements);
FRESH_PER_TEST_HERE(UserPrefs, SubscriptionValidity);
FRESH_PER_TEST_HERE(UserPrefs, SubscriptionInfo);
FRESH_PER_TEST_HERE(UserPrefs, SkipRewards);
FRESH_PER_TEST_HERE(UserPrefs, CurrentKeyValue);
FRESH_PER_TEST_HERE(UserPrefs, LeaderBoardUser);
FRESH_PER_TEST_HERE(UserPrefs, MasterLeague);
FRESH_PER_TEST_HERE(UserPrefs, CountryLeague);
FRESH_PER_TEST_HERE(UserPrefs, CurrentLeague);
FRESH_PER_TEST_HERE(UserPrefs, LeaderBoardFriends);
FRESH_PER_TEST_HERE(UserPrefs, LeagueLeaderboard);
FRESH_PER_TEST_HERE(UserPrefs, LeagueLeaderboardCurrentMember);
FRESH_PER_TEST_HERE(UserPrefs, WallOfFame);
FRESH_PER_TEST_HERE(UserPrefs, memberId_);

namespace {

using platform::Prefs;

constexpr std::string_view kLogFile = "logs.txt";
constexpr std::string_view kLoginPromoSuffix = "LoginPromoNextTime";

// Problems the store reported before Load put the saved log in place; written again after it so
// the replaced buffer does not lose them.
std::vector<std::string> g_reportedBeforeLogLoad;
// True until Load has finished, and again from the start of each later Load.
bool g_collectingReports = true;

// Signed out: the language shown is not stored again.
bool g_languageForgotten = false;
FRESH_PER_TEST(g_languageForgotten);

// The log keeps its lock: it is emptied in place, never replaced.
const bool kResetsForEachTest = platform::StaticReset::Register("UserPrefs log", [] {
  UserPrefs::DataToEmail.Replace({});
  g_reportedBeforeLogLoad.clear();
  g_collectingReports = true;
});

// A console line and an in-app log entry.
void Report(platform::LogLevel level, const std::string& text) {
  platform::Console::Write(level, "UserPrefs: " + text);
  const std::string entry = "[UserPrefs]: " + text;
  GameManager::addDataToString(entry, false);
  // LoadSavedLog replaces the log's whole text, so entries made before that are kept here to be
  // added again.
  if (g_collectingReports) g_reportedBeforeLogLoad.push_back(entry);
}

const char* KindName(Prefs::Kind kind) {
  switch (kind) {
    case Prefs::Kind::Int:
      return "an int";
    case Prefs::Kind::Float:
      return "a float";
    case Prefs::Kind::Text:
      return "text";
  }
  return "an unknown kind";
}

// False, with a log line, when the key holds another kind than expected; the store then gives the
// default as for an absent key.
bool HoldsKind(std::string_view key, Prefs::Kind expected, std::string_view defaultShown) {
  // An absent key passes without a warning. A "Sound" key that holds text logs: stored "Sound" is
  // text, not an int; read as the default 1.
  const std::optional<Prefs::Kind> kind = Prefs::KindOf(key);
  if (!kind || *kind == expected) return true;
  Report(platform::LogLevel::Warning, "stored \"" + std::string(key) + "\" is " + KindName(*kind) + ", not " +
                                          KindName(expected) + "; read as the default " +
                                          std::string(defaultShown));
  return false;
}

// The fallback comes back both for an absent key and for one of the wrong kind; only the second is
// logged.
int StoredInt(std::string_view key, int fallback) {
  if (!HoldsKind(key, Prefs::Kind::Int, std::to_string(fallback))) return fallback;
  return Prefs::GetInt(key, fallback);
}

std::string StoredText(std::string_view key) {
  if (!HoldsKind(key, Prefs::Kind::Text, "(empty)")) return {};
  return Prefs::GetString(key);
}

// The setters and DeleteKey calls in this class rely on this to save the store. A failure is
// logged and the caller carries on.
void Flush() {
  if (!Prefs::Save()) Report(platform::LogLevel::Error, "the preference store could not be saved");
}

// Runs a stored text through ParseResponse, the kind telling the parser how to read it. Exceptions
// stop here, so one damaged entry does not keep Load from the ones after it. An absent key is
// replayed as an empty text.
void Replay(std::string_view key, const std::string& text, ParserType kind) {
  try {
    Link<NetworkLink>::Call("ParseResponse", "a reply of kind " + std::to_string(static_cast<int>(kind)),
                            [&](NetworkLink& network) { network.ParseResponse(text, kind); });
  } catch (const std::exception& failure) {
    Report(platform::LogLevel::Error,
           "replaying the stored \"" + std::string(key) + "\" failed: " + failure.what());
  } catch (...) {
    Report(platform::LogLevel::Error, "replaying the stored \"" + std::string(key) + "\" failed");
  }
}

std::optional<std::filesystem::path> PictureFile() {
  // The name is the current member id, so for member 42 it is "42". The path follows the id:
  // anything that needs a member's file must ask before the id changes.
  return platform::Paths::DataFile(std::to_string(UserPrefs::MemberId()));
}

std::filesystem::path LogFile() {
  return platform::Paths::PersistentData() / kLogFile;
}

void LoadProfilePicture() {
  const std::optional<std::filesystem::path> file = PictureFile();
  if (!file || !platform::Files::Exists(*file)) {
    // Each failing path clears the texture, so a picture from an earlier load does not stay on the
    // new record.
    UserPrefs::MemberInfo.profileTexture.reset();
    return;
  }
  const auto bytes = platform::Files::ReadBytes(*file);
  // The reason shown when the bytes could not be read; Decode gets the same string for its own
  // reason.
  std::string error = "not readable";
  std::optional<platform::Image> image;
  if (bytes) {
    image = platform::Image::Decode(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &error);
  }
  if (!image) {
    Report(platform::LogLevel::Warning,
           "the profile picture \"" + file->filename().string() + "\" was not loaded: " + error);
    UserPrefs::MemberInfo.profileTexture.reset();
    return;
  }
  UserPrefs::MemberInfo.profileTexture = std::make_shared<platform::Image>(std::move(*image));
}

void LoadSavedLog() {
  const std::filesystem::path file = LogFile();
  if (!platform::Files::Exists(file)) return;
  std::optional<std::string> text = platform::Files::ReadText(file);
  if (!text) {
    Report(platform::LogLevel::Warning, "\"logs.txt\" is not readable UTF-8 text; the log keeps its content");
    return;
  }
  // Drops what the log gathered in this run so far; the loop then puts the kept reports after the
  // saved text, in the order they were made.
  UserPrefs::DataToEmail.Replace(std::move(*text));
  // Calls addDataToString and not Report: collecting is still on, so Report would append to the
  // very vector this loop walks and invalidate its iterators.
  for (const std::string& entry : g_reportedBeforeLogLoad) GameManager::addDataToString(entry, false);
}

// 100-nanosecond units since 0001-01-01 00:00.
long TicksOf(platform::Clock::TimePoint when) {
  constexpr long kUnixEpochTicks = 621355968000000000L;
  using Ticks = std::chrono::duration<long, std::ratio<1, 10'000'000>>;
  // One second after the start of 1970 gives 621355968010000000. Parts finer than 100 nanoseconds
  // are cut off.
  return kUnixEpochTicks + std::chrono::duration_cast<Ticks>(when.time_since_epoch()).count();
}

std::string LoginPromoKey() {
  // Each member has an own key, such as "42LoginPromoNextTime". The number comes from the
  // MemberInfo record and not from MemberId(), so the record must be filled first.
  return std::to_string(UserPrefs::MemberInfo.Id) + std::string(kLoginPromoSuffix);
}

}  // namespace

// The id is stored before the event is raised, so subscribers can read it through MemberId(). A
// value of zero or less raises nothing, and only a positive one lets the language be stored again.
void UserPrefs::SetMemberId(int value) {
  memberId_ = value;
  if (value > 0) g_languageForgotten = false;
  if (value > 0 && MemberIdLoaded.HasSubscribers()) MemberIdLoaded.Raise();
}

// None shows English but stays None in LangType, and it does not lift the ban on storing the
// language that Delete sets.
void UserPrefs::ChangeLanguage(LangTypeEnum language) {
  LangType = language;
  if (language != LangTypeEnum::None) g_languageForgotten = false;
  platform::Localization::SetLanguage(language == LangTypeEnum::AR ? "Arabic" : "English");
}

void UserPrefs::InitDefaultValues() {
  HelpDeskCount = StoredInt("HelpShiftCount", 0);
  UpdateProfile = false;
  AppVersion = {};
  ReLogged = false;

  isDev = StoredInt("isDev", 0);
  isFriendsOpen = StoredInt("isFriendsOpen", 0);
  GuestUserExist = false;
  isInGame = false;
  isSuccess = false;
  Sendname.clear();

  // The language stays undecided until Load replays the stored one.
  ChangeLanguage(LangTypeEnum::None);

  memberId_ = 0;
  AssociateFB = false;
  ActivateTimer = false;
  LoggedIn = false;

  MemberInfo = {};
  GameSettings = {};
  FriendCollection = {};
  GameData = {};
  generalNotifications = {};
  InviteGame.clear();
  Closet = {};
  storePurchase = {};
  IAPData = {};
  EmailExist = {};
  RotatingLives = {};
  ReconnectRequest = {};
  RateAppInfo = {};
  PlayersOnline = {};
  SubscriptionValidity = {};
  SubscriptionInfo = {};

  // Must come after the records are emptied: a stored positive id raises MemberIdLoaded at once,
  // and its subscribers should not meet a former member's data. The values read below are not yet
  // loaded at that moment.
  SetMemberId(StoredInt("MemberId", 0));
  platform::Console::Log("Loaded member id as: " + std::to_string(MemberId()));

  LogInApproved = StoredInt("LogInApproved", 0);
  // With nothing stored, as on a first run, these four switches start as on, while the ids and
  // flags around them start as 0.
  Sound = StoredInt("Sound", 1);
  Music = StoredInt("Music", 1);
  Vibrate = StoredInt("Vibrate", 1);
  Notification = StoredInt("Notification", 1);
  GuestUserId = StoredInt("GuestUserId", 0);
  AssociateId = StoredInt("AssociateId", 0);
  // Stored as a number, since the store has no bool kind; only 1 counts as true.
  isGuest = StoredInt("isGuest", 0) == 1;
  NotificationIDs = StoredText("NotificationIDs");
}

void UserPrefs::Load() {
  g_collectingReports = true;
  // Without an approved login the member record stays empty, which also skips the picture below.
  if (LogInApproved == 1) Replay("MemberInfo", StoredText("MemberInfo"), ParserType::MEMBER_INFO);
  Replay("GameData", StoredText("GameData"), ParserType::GAMEDATA_URL);
  Replay("CategoriesInfo", StoredText("CategoriesInfo"), ParserType::CATEGORIES);
  Replay("CoinsMemInfo", StoredText("CoinsMemInfo"), ParserType::LIST_ITEM);
  Replay("FriendsInfo", StoredText("FriendsInfo"), ParserType::FRIEND_LIST);
  Replay("NotificationsInfo", StoredText("NotificationsInfo"), ParserType::GENERAL_NOTIFICATIONS);
  Replay("ClosetInfo", StoredText("ClosetInfo"), ParserType::CLOSET);
  Replay("RateAppInfo", StoredText("RateAppInfo"), ParserType::RATE_APP_INFO);
  // Stored as an int, but the parser takes text, so it is converted; an absent key goes in as
  // "-1".
  Replay("LangType", std::to_string(StoredInt("LangType", -1)), ParserType::LANG_TYPE);

  // A Facebook account shows its Facebook picture, never the stored file.
  if (MemberInfo.Id != 0 && MemberInfo.FBId <= 0) LoadProfilePicture();

  // Comes last, so that problems met by the replays and the picture are in the kept list and
  // survive the log's replacement. Only then can collecting stop and the list be emptied.
  LoadSavedLog();
  g_collectingReports = false;
  g_reportedBeforeLogLoad.clear();
}

void UserPrefs::Save() {
  Prefs::SetInt("isGuest", isGuest ? 1 : 0);
  Prefs::SetInt("MemberId", MemberId());
  Prefs::SetInt("LogInApproved", LogInApproved);
  // After Delete, LangType still holds the language on screen; writing it here would undo the None
  // that Delete stored.
  Prefs::SetInt("LangType", static_cast<int>(g_languageForgotten ? LangTypeEnum::None : LangType));
  Prefs::SetInt("Sound", Sound);
  Prefs::SetInt("Music", Music);
  Prefs::SetInt("Vibrate", Vibrate);
  Prefs::SetInt("Notification", Notification);
  Flush();

  // Read after Flush, so a failed store save is already in the text that goes to the file. A
  // failure to write the file itself can only reach the log in memory.
  const std::string log = DataToEmail.Text();
  if (!platform::Files::Write(LogFile(), log))
    Report(platform::LogLevel::Error, "\"logs.txt\" could not be written");
}

void UserPrefs::Delete() {
  // Before SetMemberId(0), because the file's name is made from the id.
  if (const std::optional<std::filesystem::path> file = PictureFile()) platform::Files::Delete(*file);
  SetMemberId(0);
  // Keys not tied to the member, such as GameData and the sound switches, stay.
  for (std::string_view key : {"MemberId", "MemberInfo", "FriendsInfo", "isGuest", "ClosetInfo",
                               "NotificationIDs", "NotificationsInfo"}) {
    Prefs::DeleteKey(key);
  }
  DelAssociateId();
  // Only the stored language changes. LangType is left as it is, and the flag keeps the next Save
  // from writing it back.
  Prefs::SetInt("LangType", static_cast<int>(LangTypeEnum::None));
  g_languageForgotten = true;
  // Written as it stands and not cleared here: a caller that signs out sets it to 0 first, as
  // SplashScreen::isDevClicked does.
  Prefs::SetInt("LogInApproved", LogInApproved);
  Flush();
}

void UserPrefs::ResetValues() {
  ActivateTimer = false;
  TimesUp = false;
  GameSettings = {};
  // Builds a fresh game in place of the old one, so CurrentGame holds a value afterwards and is
  // not empty.
  CurrentGame.emplace();
}

// Unlike ResetValues, it keeps the game settings for another round and clears just the id of the
// finished game.
void UserPrefs::ResetPlayAgainValues() {
  ActivateTimer = false;
  TimesUp = false;
  CurrentGame.emplace();
  GameSettings.GameId = 0;
}

// Touches memory only; the stored copies are removed by Delete.
void UserPrefs::ResetPlayerState() {
  MemberInfo = {};
  FriendCollection = {};
  generalNotifications = {};
  Closet = {};
  DailyRewardShownForUser = false;
}

// The text is stored unchanged, because Load later gives it to the parser. The other reply texts
// below follow the same rule.
void UserPrefs::SaveMemberInfo(const std::string& text) {
  Prefs::SetString("MemberInfo", text);
  Flush();
}

// The kind is tested before the text, so a key that holds another kind counts as different and is
// overwritten.
void UserPrefs::SaveGameDataInfo(const std::string& text) {
  // The periodic sync brings the same catalogue again and again: rewriting the whole store for
  // it was most of the cost of reading the reply.
  if (Prefs::KindOf("GameData") == Prefs::Kind::Text && Prefs::GetString("GameData") == text) {
    Prefs::SaveIfChanged();
    return;
  }
  Prefs::SetString("GameData", text);
  Flush();
}

void UserPrefs::SaveCategoriesInfo(const std::string& text) {
  Prefs::SetString("CategoriesInfo", text);
  Flush();
}

void UserPrefs::SaveCoinMemInfo(const std::string& text) {
  Prefs::SetString("CoinsMemInfo", text);
  Flush();
}

void UserPrefs::SaveFriendsInfo(const std::string& text) {
  Prefs::SetString("FriendsInfo", text);
  Flush();
}

void UserPrefs::SaveClosetInfo(const std::string& text) {
  Prefs::SetString("ClosetInfo", text);
  Flush();
}

void UserPrefs::SaveNotificationsInfo(const std::string& text) {
  Prefs::SetString("NotificationsInfo", text);
  Flush();
}

// Takes its text from the static, not from a caller, so NotificationIDs must be up to date before
// the call.
void UserPrefs::SaveNotificationIDs() {
  Prefs::SetString("NotificationIDs", NotificationIDs);
  Flush();
}

void UserPrefs::SaveId() {
  Prefs::SetInt("GuestUserId", GuestUserId);
  Prefs::SetInt("MemberId", MemberId());
  Flush();
}

void UserPrefs::SaveAssociateId() {
  Prefs::SetInt("AssociateId", AssociateId);
  Flush();
}

// Removes the stored key only; the AssociateId static keeps its value.
void UserPrefs::DelAssociateId() {
  Prefs::DeleteKey("AssociateId");
  Flush();
}

// Save does not write isDev itself, so it is set first and goes out with the flush inside Save.
// SaveFriendModeState does the same for isFriendsOpen.
void UserPrefs::SaveState() {
  Prefs::SetInt("isDev", isDev);
  Save();
}

void UserPrefs::SaveFriendModeState() {
  Prefs::SetInt("isFriendsOpen", isFriendsOpen);
  Save();
}

void UserPrefs::SaveAppRateInfo() {
  // The record is turned back into JSON because Load replays this key through the parser like a
  // server reply.
  Prefs::SetString("RateAppInfo", RecordJson::ToEngineJson(RateAppInfo));
}

void UserPrefs::SaveLoginPromoNextTime() {
  // 24 hours are 864,000,000,000 of these units.
  const long next = TicksOf(platform::Clock::UtcNow() + std::chrono::hours(24));
  Prefs::SetFloat(LoginPromoKey(), static_cast<float>(next));
}

long UserPrefs::GetLoginPromoNextTime() {
  const std::string key = LoginPromoKey();
  // HasKey is needed as well, since HoldsKind also answers true for an absent key.
  if (!Prefs::HasKey(key) || !HoldsKind(key, Prefs::Kind::Float, "(absent)")) {
    // One unit before now, so a caller comparing it with the current time finds the moment already
    // past.
    return TicksOf(platform::Clock::UtcNow()) - 1;
  }
  return static_cast<long>(static_cast<double>(Prefs::GetFloat(key)));
}
