/*
 * Builds the waiting room's four avatars and keeps each in step with the member on its seat.
 * PlayersStateAction starts a SeatRefresh per seat that has an avatar; it compares the member id
 * with the avatar's object name, claims the avatar by writing that name, completes the member's
 * data and shows him openly or anonymously as ShowsPlayer decides. The name is the state that
 * overlapping refreshes share. Replies land in the live table's seat records, where a late one can
 * replace a newer member, and the routine then starts a new refresh for whoever sits there.
 */
#include "table_room/PlayerProfileUIMatchingScreen.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/records/GameRecords.h"
#include "core/records/MemberRecords.h"
#include "modes/SheeshaColorsUtils.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/image/Image.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "services/RemoteConfigurationManager.h"
#include "table_room/MatchingScreen.h"
#include "table_room/SeatMembers.h"
#include "ui/widgets/PlayerProfile.h"

namespace {

constexpr std::string_view kWho = "PlayerProfileUIMatchingScreen";

// The computer player's picture cropped round; null (with the resources' own line) without it.
std::shared_ptr<platform::Image> KivraPicture() {
  const std::shared_ptr<const platform::Image> picture =
      platform::Resources::Load<platform::Image>("Images/KivraAvatar@2x");
  if (!picture) return nullptr;
  const int width = picture->width();
  // Whole pixels: the halving is an integer one.
  const int centre = width / 2;
  // Converted after the division, so a width of 129 gives 64 and not 64.5; the same value is
  // passed for all three float arguments.
  const auto half = static_cast<float>(centre);
  return GameManager::CircularTextureCrop(picture->height(), width, half, half, half, *picture);
}

// Looked up afresh after a wait rather than kept, because the record belongs to a live table that
// may have been replaced.
MemberBO* SeatRecord(int absoluteSeat) {
  if (!UserPrefs::CurrentGame) return nullptr;
  return UserPrefs::CurrentGame->CurrentMembersDetail.GetMemberForSeat(absoluteSeat);
}

}  // namespace

// Example: 1920 by 1080 is about 1.78 and gives 0.86, while 1024 by 768 is about 1.33 and gives
// 0.65. A height of zero or less cannot be divided by and takes the wide screen's scale.
float PlayerProfileUIMatchingScreen::AvatarScale(int width, int height) {
  if (height <= 0) return 0.86f;
  return static_cast<float>(width) / static_cast<float>(height) >= 1.5f ? 0.86f : 0.65f;
}

// The tests run from general to special: with the option off everybody is shown, and the player
// himself is shown in any case. For the others only the casual and VIP modes go on to the colour
// of the last selected room; other modes keep them anonymous.
bool PlayerProfileUIMatchingScreen::ShowsPlayer(int playerId) {
  if (!RemoteConfigurationManager::HIDE_PLAYERS_MATCHING) return true;
  if (playerId == UserPrefs::MemberId()) return true;
  using Mode = GameSettingsBO::GAME_MODE;
  const Mode mode = UserPrefs::GameSettings.gameMode;
  if (mode != Mode::CASUAL && mode != Mode::VIP) return false;
  const int room = UserPrefs::lastSelectedRoomIndex;
  // The negative test comes before the cast, which would turn -1 into a huge number. An index
  // without a colour name counts as not blue.
  if (room < 0 || static_cast<std::size_t>(room) >= SheeshaColorsUtils::COLOR_NAMES2.size()) return false;
  return SheeshaColorsUtils::COLOR_NAMES2[static_cast<std::size_t>(room)] == "blue";
}

void PlayerProfileUIMatchingScreen::Awake() {
  matchingScreen = object().GetComponentInParent<MatchingScreen>();
  const float scale = AvatarScale(platform::Screen::width(), platform::Screen::height());
  for (std::size_t i = 0; i < _playersProfiles.size(); ++i) {
    platform::SceneObject* pivot = i < profilesPivots.size() ? profilesPivots[i].get() : nullptr;
    if (!pivot || profilePrefab.empty()) {
      platform::Console::Error(std::string(kWho) + ": no pivot or template for local seat " +
                               std::to_string(i) + "; that seat has no avatar");
      continue;
    }
    platform::SceneObject* made = platform::Resources::Instantiate(profilePrefab.Get(), pivot);
    PlayerProfile* profile = made ? made->GetComponent<PlayerProfile>() : nullptr;
    if (!profile) {
      platform::Console::Error(std::string(kWho) + ": the avatar of local seat " + std::to_string(i) +
                               " did not build");
      continue;
    }
    made->transform().SetLocalPosition({0, 0, 0});
    made->transform().SetLocalScale({scale, scale, scale});
    // An avatar starts in the searching state, the look of an empty seat, until a refresh finds a
    // player for it.
    profile->SetFindingPlayerState();
    _playersProfiles[i] = profile;
  }
  // Local seats 0 and 2 are always the player's partnership.
  for (std::size_t i = 0; i < _playersProfiles.size(); ++i)
    if (PlayerProfile* profile = _playersProfiles[i].get())
      profile->SetTeam(i % 2 == 0 ? PlayerProfile::Team::Blue : PlayerProfile::Team::Red);
}

PlayerProfile* PlayerProfileUIMatchingScreen::GetProfile(int index) const {
  if (index < 0 || index > 3) return nullptr;
  return _playersProfiles[static_cast<std::size_t>(index)].get();
}

// The player's own seat record is filled before the refreshes start, so the one for his seat finds
// complete data there. Seats whose avatar did not build are passed over, which also saves their
// fetch.
void PlayerProfileUIMatchingScreen::PlayersStateAction() {
  CurrentGameBO& game = UserPrefs::LiveGame();
  if (game.PlayerSit)
    if (MemberBO* own = game.CurrentMembersDetail.GetMemberForSeat(game.PlayerSeat))
      *own = UserPrefs::MemberInfo.DeepClone();
  for (int seat = 0; seat < 4; ++seat) {
    const int local = game.CurrentMembersDetail.localSeats[static_cast<std::size_t>(seat)];
    PlayerProfile* avatar = GetProfile(local);
    if (!avatar) continue;
    StartRoutine(SeatRefresh(seat_members::PlayerOnSeat(seat), seat, avatar));
  }
  if (!game.PlayerSit) game.PlayerReady = false;
}

platform::Routine PlayerProfileUIMatchingScreen::SeatRefresh(int playerId, int absoluteSeat,
                                                             platform::Ref<PlayerProfile> avatar) {
  PlayerProfile* profile = avatar.get();
  if (!profile) co_return;
  const std::string name = std::to_string(playerId);
  // Example: an avatar named 51 ends a further refresh for member 51 here, even while the first
  // one is still waiting for its reply.
  if (profile->object().name() == name) co_return;
  if (playerId == 0) {
    profile->SetFindingPlayerState();
    co_return;
  }
  MemberBO* record = SeatRecord(absoluteSeat);
  if (!record) co_return;
  MinMemberDataBO minimal;
  if (playerId == seat_members::kKivraId) {
    // The record now carries the computer player's id, so the comparison with record->Id further
    // down finds them equal and no fetch is made.
    seat_members::ApplyKivra(*record, minimal);
    record->profileTexture = KivraPicture();
  } else {
    const std::optional<MinMemberDataBO> announced = seat_members::Announced(playerId);
    // Not announced yet: the next seat list or member frame tries again.
    if (!announced) co_return;
    minimal = *announced;
  }
  // Written before the wait, so a second refresh for the same member stops at the name test
  // instead of fetching again. It comes after the announced lookup, so that a member not announced
  // yet leaves the name alone and can be tried later.
  profile->object().SetName(name);

  MemberBO shown;
  if (playerId == UserPrefs::MemberId()) {
    shown = UserPrefs::MemberInfo.DeepClone();
  } else if (record->Id != playerId) {
    co_await seat_members::FetchSeatMember(playerId, absoluteSeat);
    profile = avatar.get();
    if (!profile) co_return;
    // A slow answer for a player who has left the seat binds nothing: the seat's newer refresh
    // wins. The answer was written into the seat's record all the same, so a record that no longer
    // holds the seated player is filled again.
    if (seat_members::PlayerOnSeat(absoluteSeat) != playerId) {
      const int seated = seat_members::PlayerOnSeat(absoluteSeat);
      const MemberBO* now = SeatRecord(absoluteSeat);
      // Example: the fetch was for 51 and 77 sits here now. With 51 in the record, the name is
      // cleared first, because a name of 77 would stop the new refresh at once. With 77 already in
      // the record nothing is left to repair.
      if (seated != 0 && now && now->Id != seated) {
        profile->object().SetName("");
        StartRoutine(SeatRefresh(seated, absoluteSeat, avatar));
      }
      co_return;
    }
    record = SeatRecord(absoluteSeat);
    if (!record) co_return;
    shown = *record;
  } else {
    shown = *record;
  }
  // The announced values go into both the table's record and the avatar's own copy, since a change
  // to one does not reach the other.
  minimal.CopyToMember(*record);
  minimal.CopyToMember(shown);

  const MatchingScreen* screen = matchingScreen.get();
  // Without a screen the sparkles play as well; only a screen that is there and marked
  // AfterGameOver holds them back.
  if (!screen || !screen->AfterGameOver) profile->PlaySparkles();
  // Set ahead of the branch, so that an anonymous player, for whom Setup is not called, gets a
  // text too.
  if (profile->nameLabel)
    profile->nameLabel->SetText(GameManager::ArabicFix(platform::Localization::Get("joining")));

  if (ShowsPlayer(playerId)) {
    platform::SceneObject* front = platform::Scene::FindWithTag("FrontUIRoot");
    profile->Setup(shown, front, false);
    if (UserPrefs::GameSettings.gameType != GameSettingsBO::GAMETYPE::PLAY_GAME) profile->UpdateEntryCost();
    profile->ShowLevel();
    profile->UpdateFire(false);
  } else {
    // Setup is left out here, so the member's data does not reach the avatar; its parts are put
    // into their neutral state one by one.
    profile->SetSearching(false);
    profile->SetDefaultProfileImage();
    profile->HideLevel();
    profile->HideBadge();
  }
}

REGISTER_COMPONENT(PlayerProfileUIMatchingScreen, profilePrefab, profilesPivots);
