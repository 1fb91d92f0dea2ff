/*
 * Builds the table's four avatars and refills them whenever seats or members change. Two seat
 * numberings meet here: avatars are stored by local seat, while ids, member records and reply
 * kinds go by absolute seat, with localSeats translating between them. PlayersStateAction starts
 * one routine per absolute seat; each gathers the announced data and the seat's record, fetches
 * the member if that record holds someone else, and binds the avatar last. The routines share the
 * live table in UserPrefs, which can change during a fetch, so pointers taken before a wait are
 * looked up again after it.
 */
#include "table_room/PlayerProfileUI.h"

#include <cstddef>
#include <optional>
#include <string>

#include "core/UserPrefs.h"
#include "core/records/GameRecords.h"
#include "core/records/MemberRecords.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "table/GamePlay.h"
#include "ui/widgets/PlayerProfile.h"

REGISTER_COMPONENT(PlayerProfileUI, profilePrefab, profilesPivots, gamePlay);

namespace {

// Goes down the whole tree by recursion, so nested parts of an avatar end up on the same layer as
// its root.
void SetLayerRecursively(platform::SceneObject& object, int layer) {
  object.SetLayer(layer);
  for (platform::SceneObject* child : object.children()) SetLayerRecursively(*child, layer);
}

}  // namespace

// A seat that fails is logged and skipped with its slot left null. The other seats still get their
// avatars, and readers of the array have to check for null.
void PlayerProfileUI::Awake() {
  platform::SceneObject* front = platform::Scene::FindWithTag("FrontUIRoot");
  const auto layout = profilePrefab.Get();
  for (int seat = 0; seat < 4; ++seat) {
    const auto index = static_cast<std::size_t>(seat);
    // The layout may list fewer than four pivots; a missing entry and an empty reference both come
    // out as null.
    platform::SceneObject* pivot = index < profilesPivots.size() ? profilesPivots[index].get() : nullptr;
    if (!pivot) {
      platform::Console::Error("PlayerProfileUI: no avatar pivot for local seat " + std::to_string(seat) +
                               " on " + object().name() + "; that seat has no avatar");
      continue;
    }
    platform::SceneObject* made = layout ? platform::Resources::Instantiate(layout, pivot) : nullptr;
    PlayerProfile* profile = made ? made->GetComponent<PlayerProfile>() : nullptr;
    if (!profile) {
      platform::Console::Error("PlayerProfileUI: the avatar \"" + profilePrefab.path() + "\" of local seat " +
                               std::to_string(seat) + " did not build");
      continue;
    }
    SetLayerRecursively(*made, pivot->layer());
    made->transform().SetLocalPosition({0, 0, 0});
    profile->SetParentUI(front);
    profile->haveMic = true;
    // Local seats 0 and 2 are always the player's partnership.
    profile->SetTeam(seat % 2 == 0 ? PlayerProfile::Team::Blue : PlayerProfile::Team::Red);
    // The partner sits at the top: the volume slider opens below the avatar.
    if (seat == 2) profile->InvertVolumeManager();
    // Stored only after the setup above, so a slot that is not null holds an avatar with its team
    // and parent already set.
    _playersProfiles[index] = profile;
  }
}

void PlayerProfileUI::OnEnable() {
  GamePlay* play = gamePlay.get();
  // A token other than 0 means the handler is already registered. A second Add would overwrite
  // that token, and the first handler could no longer be removed.
  if (!play || roundToken_ != 0) return;
  platform::Ref<PlayerProfileUI> self(this);
  roundToken_ = play->OnRoundComplete.Add([self] {
    if (PlayerProfileUI* avatars = self.get()) avatars->GamePlay_OnRoundComplete();
  });
  // Remembered apart from gamePlay, so that OnDisable removes the token from the controller that
  // issued it even if the field has changed since.
  subscribedTo_ = play;
}

void PlayerProfileUI::OnDisable() {
  if (GamePlay* play = subscribedTo_.get(); play && roundToken_ != 0)
    play->OnRoundComplete.Remove(roundToken_);
  // Cleared even when the controller is already gone; otherwise the next OnEnable would take the
  // old token for a live subscription.
  roundToken_ = 0;
  subscribedTo_ = {};
}

PlayerProfile* PlayerProfileUI::GetProfileAt(int index) const {
  if (index < 0 || index > 3) return nullptr;
  return _playersProfiles[static_cast<std::size_t>(index)];
}

void PlayerProfileUI::GamePlay_OnRoundComplete() {
  for (PlayerProfile* profile : _playersProfiles)
    if (profile) profile->SetKolvisa("");
}

void PlayerProfileUI::SetSeatInfoToLocalPlayer(int seatNo) {
  if (seatNo < 0 || seatNo > 3) return;
  if (MemberBO* seat = UserPrefs::LiveGame().CurrentMembersDetail.GetMemberForSeat(seatNo))
    *seat = UserPrefs::MemberInfo.DeepClone();
}

// The member passed in may itself be the seat's record, as in the refresh routine below; the
// address test then skips a pointless self-copy. Both records are filled before the range check,
// so a seat outside 0 to 3 only skips the copy onto the table.
void PlayerProfileUI::SetupKivra(MemberBO& member, int seatNo, MinMemberDataBO& minMem) {
  seat_members::ApplyKivra(member, minMem);
  if (seatNo < 0 || seatNo > 3) return;
  if (MemberBO* seat = UserPrefs::LiveGame().CurrentMembersDetail.GetMemberForSeat(seatNo);
      seat && seat != &member)
    *seat = member;
}

std::array<int, 4> PlayerProfileUI::GetPlayerIDs() {
  return UserPrefs::CurrentGame ? UserPrefs::CurrentGame->PlayerState.GetPlayersIds() : std::array<int, 4>{};
}

std::array<int, 4> PlayerProfileUI::GetPrevPlayerIDs() {
  return UserPrefs::CurrentGame ? UserPrefs::CurrentGame->PlayerState.GetPreviousPlayersIds()
                                : std::array<int, 4>{};
}

// The pointers lead into the live table's own records, so they must not be kept across a wait in
// which that table could be replaced.
std::array<MemberBO*, 4> PlayerProfileUI::GetMemberInfos() {
  std::array<MemberBO*, 4> members{};
  if (!UserPrefs::CurrentGame) return members;
  for (int seat = 0; seat < 4; ++seat)
    members[static_cast<std::size_t>(seat)] =
        UserPrefs::CurrentGame->CurrentMembersDetail.GetMemberForSeat(seat);
  return members;
}

std::array<ParserType, 4> PlayerProfileUI::GetParserTypes() {
  std::array<ParserType, 4> kinds{};
  for (int seat = 0; seat < 4; ++seat)
    kinds[static_cast<std::size_t>(seat)] = *seat_members::ParserTypeForSeat(seat);
  return kinds;
}

// The player's own record is written first, before any routine reads it. The ids are then read
// once, so the four routines start from the same picture of the table.
void PlayerProfileUI::PlayersStateAction(bool /*forceUpdate*/) {
  CurrentGameBO& game = UserPrefs::LiveGame();
  if (game.PlayerSit) SetSeatInfoToLocalPlayer(game.PlayerSeat);
  const std::array<int, 4> ids = GetPlayerIDs();
  for (int seat = 0; seat < 4; ++seat) {
    // Example: with localSeats[2] equal to 0, the member on absolute seat 2 goes to the avatar at
    // the first pivot.
    const int local = game.CurrentMembersDetail.localSeats[static_cast<std::size_t>(seat)];
    StartRoutine(DoPlayerStateChangedRoutine(ids[static_cast<std::size_t>(seat)], GetProfileAt(local), seat));
  }
  if (!game.PlayerSit) game.PlayerReady = false;
}

platform::Routine PlayerProfileUI::DoPlayerStateChangedRoutine(int playerID,
                                                               platform::Ref<PlayerProfile> playerProfile,
                                                               int localSeatIndex) {
  // The parameter holds an absolute seat, which is what the records are indexed by; the avatar was
  // already picked by local seat.
  const int seat = localSeatIndex;
  PlayerProfile* profile = playerProfile.get();
  if (playerID == 0 || !profile || !UserPrefs::CurrentGame) co_return;
  // Only the signed-in player's own avatar is refilled while it shows the same member.
  if (profile->Member() && profile->Member()->Id == playerID && playerID != UserPrefs::MemberInfo.Id)
    co_return;
  MemberBO* member = UserPrefs::CurrentGame->CurrentMembersDetail.GetMemberForSeat(seat);
  if (!member) co_return;

  MinMemberDataBO minimal;
  if (playerID == kKivraId) {
    SetupKivra(*member, seat, minimal);
  } else {
    // A member who is not announced yet ends the routine before the avatar is renamed or a request
    // sent; a later refresh looks again.
    std::optional<MinMemberDataBO> announced = seat_members::Announced(playerID);
    if (!announced) co_return;
    minimal = *announced;
  }
  profile->object().SetName(std::to_string(playerID));

  std::optional<MemberBO> own;
  if (playerID == UserPrefs::MemberId()) {
    own = UserPrefs::MemberInfo.DeepClone();
  } else if (member->Id != playerID) {
    // Other code runs during this wait: the avatar may be destroyed, the table replaced or the
    // seat given away. That is why both pointers are renewed and tested before the seat's player
    // is compared.
    co_await seat_members::FetchSeatMember(playerID, seat);
    // The fetch wrote into the seat's record of whatever live table there is now.
    profile = playerProfile.get();
    member = UserPrefs::CurrentGame ? UserPrefs::CurrentGame->CurrentMembersDetail.GetMemberForSeat(seat)
                                    : nullptr;
    if (!profile || !member) co_return;
    if (seat_members::PlayerOnSeat(seat) != playerID) {
      // Another player took the seat meanwhile. The late reply went into the seat's record: give
      // it back the member the avatar shows when that is the seat's player.
      const int now = seat_members::PlayerOnSeat(seat);
      // Example: the fetch was for 51 but 77 sits here now. If the avatar shows 77 and the record
      // holds 51, the record gets the avatar's 77 back; if the avatar shows somebody else, the
      // record is left as it is.
      if (profile->Member() && profile->Member()->Id == now && member->Id != now)
        *member = *profile->Member();
      co_return;
    }
  }

  // This has to follow the fetch, which writes into the same record and would replace these
  // values. For the signed-in player they reach only the seat's record, since the avatar is bound
  // to the clone.
  minimal.CopyToMember(*member);
  profile->Setup(own ? *own : *member, nullptr, true);
}

void PlayerProfileUI::CheckVolumeStatus() {
  for (PlayerProfile* profile : _playersProfiles)
    if (profile) profile->CheckVolumeStatus();
}
