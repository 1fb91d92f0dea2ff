/*
 * Static helpers over the state in UserPrefs: text and fonts by language, seats, server dates,
 * input checks, notification ids, the collected log text, widget anchors and the tutorial video.
 * The chosen language steers the text helpers, and the current game steers the seat mapping and
 * the profile button. LoadingTemp carries the loading object from ShowTutorialVideo to
 * OnVideoPrepared. Screens and dialogs are reached through links, so this code does not call them
 * directly.
 */
#include "core/GameManager.h"

#include <chrono>
#include <optional>
#include <stdexcept>

#include "core/IntegerText.h"
#include "core/UserPrefs.h"
#include "core/links/DialogsLink.h"
#include "core/links/Link.h"
#include "core/links/ScreensLink.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/StaticResetHere.h"
#include "platform/text/ArabicShaper.h"
#include "platform/text/Idn.h"
#include "platform/text/Regex.h"
#include "platform/text/Utf8.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Widget.h"

// The resets of the statics the header marks.
FRESH_PER_TEST_HERE(GameManager, OnEnterDebugMode);
FRESH_PER_TEST_HERE(GameManager, LoadingTemp);
FRESH_PER_TEST_HERE(GameManager, BuildVersion);
FRESH_PER_TEST_HERE(GameManager, _isDevMode);
FRESH_PER_TEST_HERE(GameManager, isEmail);

namespace {

platform::DateTime ToDateTime(platform::Clock::TimePoint point) {
  return std::chrono::time_point_cast<std::chrono::milliseconds>(point);
}

void RemoveAll(std::string& text, std::string_view what) {
  // The search resumes at the place of the removal, so a second copy that moved up into the gap is
  // found as well.
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at))
    text.erase(at, what.size());
}

// The address rules work on ASCII; a letter of another script counts as a word character, as
// the rules intend, so it stands in as "_" (a word character that is neither letter nor digit).
std::string AsciiShape(std::string_view text) {
  std::string shaped;
  shaped.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // DecodeUtf8 moves i past the character, which is why the loop has no step of its own. Each
    // character, however many bytes long, becomes one character of the result.
    const std::uint32_t codepoint = platform::DecodeUtf8(text, i);
    shaped.push_back(codepoint < 0x80 ? static_cast<char>(codepoint) : '_');
  }
  return shaped;
}

const platform::Regex& AddressPattern() {
  // Local part: a quoted string whose closing quote follows no backslash, or a run that starts
  // and ends with a letter or digit, with single dots only. Domain: an IPv4 literal in brackets,
  // or labels ending in dots and a top-level label of 2 to 24 characters.
  static const platform::Regex pattern(
      R"(^(?:".*[^\\]"|[0-9a-z](?:(?:\.(?!\.)|[-!#$%&'*+/=?^`{}|~\w])*[0-9a-z])?)@)"
      R"((?:\[(?:\d{1,3}\.){3}\d{1,3}\]|(?:[0-9a-z][-\w]*\.)+[0-9a-z](?:[-0-9a-z]{0,22}[0-9a-z]))$)",
      true);
  // The pattern is built on the first check and then reused, as building it for each address would
  // be wasted work.
  return pattern;
}

}  // namespace

std::string GameManager::ArabicFix(std::string_view text) {
  // Shaping applies to Arabic only; with another language chosen the text is copied unchanged.
  if (UserPrefs::LangType != UserPrefs::LangTypeEnum::AR) return std::string(text);
  return platform::ArabicShaper::Shape(text);
}

int GameManager::GetLanguageId() {
  switch (UserPrefs::LangType) {
    case UserPrefs::LangTypeEnum::AR:
      return 2;
    case UserPrefs::LangTypeEnum::EN:
      return 1;
    default:
      return -1;
  }
}

std::string GameManager::LanguageFont(FontType type) {
  // Arabic has a single font here, so the requested weight is ignored.
  if (UserPrefs::LangType == UserPrefs::LangTypeEnum::AR) return "Fonts/BElham";
  switch (type) {
    case FontType::BOLD:
      return "Fonts/Josefin_Sans/JosefinSans-Bold";
    case FontType::SEMI_BOLD:
      return "Fonts/Josefin_Sans/JosefinSans-SemiBold";
    default:
      return "Fonts/Josefin_Sans/JosefinSans-Regular";
  }
}

// Reads the player's place from the current game and leaves the arithmetic to the other overload,
// which depends on its arguments alone.
int GameManager::seatSetting(int SeatNoTemp) {
  // Before the home screen has made a table there is no seat to be relative to.
  if (!UserPrefs::CurrentGame) return SeatNoTemp;
  return seatSetting(SeatNoTemp, UserPrefs::CurrentGame->PlayerSit, UserPrefs::CurrentGame->PlayerSeat);
}

int GameManager::seatSetting(int SeatNoTemp, bool sitting, int ownSeat) {
  // A player who is not sitting has no seat to turn the table around, so the numbers stay as they
  // are.
  if (!sitting) return SeatNoTemp;
  // Either seat outside 0 to 3 gives 0, which keeps the result in range for a player who sits.
  if (ownSeat < 0 || ownSeat > 3 || SeatNoTemp < 0 || SeatNoTemp > 3) return 0;
  // Turns the table so that the player's own seat becomes 0. Adding 4 keeps the remainder from
  // going negative: with own seat 3, seat 1 becomes (1 - 3 + 4) % 4 = 2.
  return (SeatNoTemp - ownSeat + 4) % 4;
}

// Reads a millisecond count from text such as "/Date(1500+0300)/": the wrapping goes first, then
// everything from the zone sign on, leaving 1500, which is 1.5 seconds after the start of 1970.
// Throws when what is left is not a whole number.
platform::DateTime GameManager::ConvertStringToDate(std::optional<std::string_view> Date) {
  if (!Date) return ToDateTime(platform::Clock::LocalNow());
  std::string rest(*Date);
  RemoveAll(rest, "/Date(");
  RemoveAll(rest, ")/");
  // "/Date()/" leaves nothing and counts as no date, like a missing text.
  if (rest.empty()) return ToDateTime(platform::Clock::LocalNow());
  // A leading minus is the sign of a date before 1970, not a zone suffix.
  std::size_t sign = rest.find('+');
  // Starting at position 1 passes over the sign of the count, so "-5000-0300" is cut to "-5000".
  // With no suffix the position is npos and the whole text is the count.
  if (sign == std::string::npos) sign = rest.find('-', 1);
  const std::string count = rest.substr(0, sign);
  const std::optional<std::int64_t> milliseconds = IntegerText::Parse<std::int64_t>(count);
  if (!milliseconds) {
    // A number too large for 64 bits gets its own exception type, so a caller can tell it from
    // text that is no number.
    if (IntegerText::StartsOutOfRange<std::int64_t>(count))
      throw std::overflow_error("server date out of range: " + count);
    throw std::invalid_argument("not a server date: " + std::string(*Date));
  }
  // The suffix names the server's zone; the count is already UTC.
  return platform::DateTime{std::chrono::milliseconds{*milliseconds}};
}

platform::DateTime GameManager::CurrentBadgeReference() {
  const auto now = ToDateTime(platform::Clock::UtcNow());
  const std::chrono::weekday day{std::chrono::floor<std::chrono::days>(now)};
  // c_encoding counts Sunday as 0, so the result is a Monday at the present time of day: 6 days
  // back on a Sunday, 7 on a Monday, 12 on a Saturday. The reference therefore moves on by a week
  // when Sunday begins in UTC.
  return now - std::chrono::days{day.c_encoding() + 6};
}

bool GameManager::IsValidEmail(std::string_view strIn) {
  // Raised below when the domain has no ASCII form, and then the address is refused. It is shared
  // static state, so it must be lowered before each check or one bad domain would affect the next
  // address.
  isEmail = false;
  if (strIn.empty()) return false;
  try {
    const std::size_t at = strIn.find('@');
    if (at == std::string_view::npos || at + 1 == strIn.size()) return false;
    std::string domain(strIn.substr(at + 1));
    if (const auto ascii = platform::IdnToAscii(domain)) {
      domain = *ascii;
    } else {
      isEmail = true;
    }
    if (isEmail) return false;
    // The domain is ASCII already; only the local part needs AsciiShape. The "_" it puts in is
    // allowed inside an unquoted local part but not at its ends: "aéb" is matched as "a_b".
    return AddressPattern().Matches(AsciiShape(strIn.substr(0, at)) + "@" + domain);
  } catch (const std::exception&) {
    return false;
  }
}

bool GameManager::isValidUserName(std::string_view stri) {
  // The star also accepts the empty name, so a caller that requires one has to test for that
  // itself.
  static const platform::Regex pattern("^[a-zA-Z0-9_]*$", true);
  try {
    return pattern.Matches(stri);
  } catch (const std::exception&) {
    return false;
  }
}

bool GameManager::ContainsID(int Id) {
  const std::string& list = UserPrefs::NotificationIDs;
  if (list.empty()) return false;
  const std::string wanted = std::to_string(Id);
  std::size_t start = 0;
  // Compares whole entries between commas, so 12 is not found in "112,120". After the last entry
  // start becomes size + 1, which ends the loop; empty entries are passed over.
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    if (comma > start && std::string_view(list).substr(start, comma - start) == wanted) return true;
    start = comma + 1;
  }
  return false;
}

bool GameManager::addNotificationID(int Id) {
  // Looked up before the list changes, because the result tells whether the id was there before
  // this call.
  const bool known = ContainsID(Id);
  if (UserPrefs::NotificationIDs.empty()) {
    UserPrefs::NotificationIDs = std::to_string(Id);
  } else if (!known) {
    UserPrefs::NotificationIDs += "," + std::to_string(Id);
  }
  // Saves even when the id was known and the list is unchanged.
  UserPrefs::SaveNotificationIDs();
  return known;
}

void GameManager::addDataToString(std::optional<std::string_view> data, bool showInConsole) {
  if (!data) return;
  const bool added =
      UserPrefs::DataToEmail.Append(*data, [] { return "App loaded. Version: " + BuildVersion; });
  // An entry that did not fit is only reported; its console copy below does not depend on it.
  if (!added) platform::Console::Log("GameManager:addDataToString - string is too big!");
  if (showInConsole) platform::Console::Log(*data);
}

void GameManager::AddTaggedEntry(std::string_view tag, std::string_view message) {
  addDataToString(platform::Format(EMAIL_LOG_FORMAT, tag, message), false);
}

void GameManager::EnableColliders(platform::SceneObject* go, bool state) {
  if (!go) return;
  // The home screen's root as a layout or a copy of one, or its panel.
  const std::string& name = go->name();
  if (name == "GameSelectionScreen" || name == "GameSelectionScreen(Clone)" || name == "GameSelectionPanel") {
    // The refresh runs whether the colliders are being switched on or off.
    Link<ScreensLink>::Call("HomeScreenUpdateMemberData", "the home screen's member refresh",
                            [&](ScreensLink& screens) { screens.HomeScreenUpdateMemberData(*go); });
  }
  for (platform::Collider* collider : go->GetComponentsInChildren<platform::Collider>(false)) {
    // Matches "Card" anywhere in the name, with this case. Such colliders keep the state they had,
    // so switching the rest does not touch them.
    if (collider->object().name().find("Card") != std::string::npos) continue;
    collider->SetEnabled(state);
  }
}

// Gives exactly one button. One's own profile and any profile outside the game view give NONE. In
// the game view a player missing from the friend list gives ADD_FRIEND, and a friend gives
// INVITE_TO_GAME unless already at this table.
std::vector<ProfileButtonType> GameManager::ProfileButton(int Id, bool InGameView) {
  if (Id == UserPrefs::MemberInfo.Id) return {ProfileButtonType::NONE};
  const FriendDataContract* friendData = nullptr;
  if (const auto& friends = UserPrefs::FriendCollection.FriendDataContract) {
    for (const FriendDataContract& candidate : *friends) {
      if (candidate.Member.Id == Id) {
        friendData = &candidate;
        break;
      }
    }
  }
  if (!InGameView) return {ProfileButtonType::NONE};
  if (!friendData) return {ProfileButtonType::ADD_FRIEND};
  // Without a table there is no game to share and no seat to sit on.
  const int gameId = UserPrefs::CurrentGame ? UserPrefs::CurrentGame->GameId : 0;
  bool seated = false;
  if (UserPrefs::CurrentGame) {
    for (const MemberBO* member : UserPrefs::CurrentGame->CurrentMembersDetail.GetMembersSeatsInfo()) {
      // A seat entry may be null, so it is tested before its id is read.
      if (member && member->Id == Id) seated = true;
    }
  }
  // Either sign of being at this table, the same game id or a seat, is enough to withhold the
  // invitation. With no table gameId is 0, so a friend whose GameId is 0 gets NONE.
  if (friendData->GameId != gameId && !seated) {
    platform::Console::Log(std::string(friendData->InGame ? "True" : "False") + "\t\tingame");
    return {ProfileButtonType::INVITE_TO_GAME};
  }
  return {ProfileButtonType::NONE};
}

namespace {

// A null object and an object without a widget end alike: a warning that names the operation, and
// null, on which the callers return without changing anything.
platform::Widget* AnchoredWidget(platform::SceneObject* uiItem, std::string_view operation) {
  platform::Widget* widget = uiItem ? uiItem->GetComponent<platform::Widget>() : nullptr;
  if (!widget)
    platform::Console::Warning("[GameManager] " + std::string(operation) + ": no widget to anchor");
  return widget;
}

platform::Anchor SideOf(platform::SceneObject* parent, GameManager::AnchorSide side) {
  platform::Anchor anchor;
  anchor.target = parent;
  anchor.relative = side.first;
  anchor.absolute = side.second;
  return anchor;
}

}  // namespace

void GameManager::setAnchors(platform::SceneObject* uiItem, platform::SceneObject* parent, AnchorSide left,
                             AnchorSide right, AnchorSide top, AnchorSide bottom) {
  platform::Widget* widget = AnchoredWidget(uiItem, "setAnchors");
  if (!widget) return;
  widget->topAnchor = SideOf(parent, top);
  widget->rightAnchor = SideOf(parent, right);
  widget->leftAnchor = SideOf(parent, left);
  widget->bottomAnchor = SideOf(parent, bottom);
  // Runs after all four sides are set, so the widget is never updated from a mix of old and new
  // anchors.
  widget->UpdateAnchors();
}

void GameManager::setAnchorsRightLeft(platform::SceneObject* uiItem, platform::SceneObject* parent,
                                      AnchorSide left, AnchorSide right) {
  platform::Widget* widget = AnchoredWidget(uiItem, "setAnchorsRightLeft");
  if (!widget) return;
  // Top and bottom are replaced by default anchors, so sides set earlier through setAnchors do not
  // survive this call.
  widget->topAnchor = platform::Anchor{};
  widget->rightAnchor = SideOf(parent, right);
  widget->leftAnchor = SideOf(parent, left);
  widget->bottomAnchor = platform::Anchor{};
  widget->UpdateAnchors();
}

void GameManager::RemoveScrollerChild(platform::SceneObject* Parent) {
  if (!Parent) return;
  // A copy: destroying detaches children while the list is walked.
  const std::vector<platform::SceneObject*> children = Parent->children();
  for (platform::SceneObject* child : children) platform::Scene::Destroy(child);
}

void GameManager::ShowTutorialVideo(platform::SceneObject* go, std::string_view clip,
                                    std::function<void()> OnComplete, std::string_view FTUE) {
  if (!go) {
    platform::Console::Warning("[GameManager] ShowTutorialVideo without an object for " + std::string(clip));
    return;
  }
  if (platform::SceneObject* loading = platform::Resources::Instantiate("GamePlay/Loading", go)) {
    loading->SetName("Loading");
    if (auto* panel = loading->GetComponent<platform::Panel>()) panel->SetDepth(2000);
    // Stored before the video is requested, so OnVideoPrepared finds the loading object however
    // early it is called. If the object could not be made, the video is requested all the same.
    LoadingTemp = loading;
  }
  // The lambda captures by reference and moves OnComplete away, so it must run during this call
  // and only once.
  Link<DialogsLink>::Call("PlayTutorialVideo", "the video " + std::string(clip), [&](DialogsLink& dialogs) {
    dialogs.PlayTutorialVideo(
        *go, clip, FTUE, [] { OnVideoPrepared(); }, std::move(OnComplete));
  });
}

// Takes down the loading object and empties LoadingTemp, so a repeated call, or one without a
// loading object, does nothing.
void GameManager::OnVideoPrepared() {
  if (LoadingTemp) platform::Scene::Destroy(LoadingTemp.get());
  LoadingTemp.Reset();
}
