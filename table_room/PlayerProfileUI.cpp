#include "table_room/PlayerProfileUI.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "core/UserPrefs.h"
#include "core/records/GameRecords.h"
#include "core/records/MemberRecords.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "ui/widgets/PlayerProfile.h"

void PlayerProfileUI::Awake() {
  platform::SceneObject* front = platform::Scene::FindWithTag("FrontUIRoot");
  for (int seat = 0; seat < 4; ++seat) {
    const std::string pivotName = "Seat" + std::to_string(seat);
    platform::SceneObject* pivot = object().Find(pivotName);
    if (!pivot) {
      platform::Console::Error("PlayerProfileUI: no pivot \"" + pivotName + "\" on " + object().name() +
                               "; that seat has no avatar");
      continue;
    }
    platform::SceneObject* made = platform::Resources::Instantiate("MenusPrefab/PlayerProfile", pivot);
    PlayerProfile* profile = made ? made->GetComponent<PlayerProfile>() : nullptr;
    if (!profile) {
      platform::Console::Error("PlayerProfileUI: the avatar of seat " + std::to_string(seat) +
                               " did not build");
      continue;
    }
    made->transform().SetLocalPosition({0, 0, 0});
    profile->SetParentUI(front);
    profile->haveMic = true;
    // Local seats 0 and 2 are always the player's partnership.
    profile->SetTeam(seat % 2 == 0 ? PlayerProfile::Team::Blue : PlayerProfile::Team::Red);
    if (seat == 2) profile->InvertVolumeManager();
    _playersProfiles[static_cast<std::size_t>(seat)] = profile;
  }
}

PlayerProfile* PlayerProfileUI::GetProfileAt(int index) const {
  if (index < 0 || index > 3) return nullptr;
  return _playersProfiles[static_cast<std::size_t>(index)];
}

void PlayerProfileUI::SetSeatInfoToLocalPlayer(int seatNo) {
  if (seatNo < 0 || seatNo > 3) return;
  if (MemberBO* seat = UserPrefs::LiveGame().CurrentMembersDetail.GetMemberForSeat(seatNo))
    *seat = UserPrefs::MemberInfo.DeepClone();
}

void PlayerProfileUI::SetupKivra(MemberBO& member, int seatNo, MinMemberDataBO& minMem) {
  member.Location = "Jupiter";
  member.Level = 999;
  member.Id = kKivraId;
  member.ScreenName = "Kivra";
  minMem.displayName = "Kivra";
  minMem.imageURL = "";
  minMem.level = 999;
  minMem.isVIP = true;
  minMem.memberID = kKivraId;
  if (seatNo < 0 || seatNo > 3) return;
  if (MemberBO* seat = UserPrefs::LiveGame().CurrentMembersDetail.GetMemberForSeat(seatNo)) *seat = member;
}

void PlayerProfileUI::PlayersStateAction(bool /*forceUpdate*/) {
  CurrentGameBO& game = UserPrefs::LiveGame();
  if (game.PlayerSit) SetSeatInfoToLocalPlayer(game.PlayerSeat);
  const std::array<int, 4> ids = game.PlayerState.GetPlayersIds();
  for (int seat = 0; seat < 4; ++seat) FillSeat(seat, ids[static_cast<std::size_t>(seat)]);
  if (!game.PlayerSit) game.PlayerReady = false;
}

void PlayerProfileUI::FillSeat(int absoluteSeat, int playerId) {
  if (playerId == 0) return;
  CurrentGameBO& game = UserPrefs::LiveGame();
  const int local = game.CurrentMembersDetail.localSeats[static_cast<std::size_t>(absoluteSeat)];
  PlayerProfile* profile = GetProfileAt(local);
  MemberBO* seatMember = game.CurrentMembersDetail.GetMemberForSeat(absoluteSeat);
  if (!profile || !seatMember) return;
  // Only the signed-in player's own avatar is refilled while it shows the same member.
  if (profile->Member() && profile->Member()->Id == playerId && playerId != UserPrefs::MemberInfo.Id) return;

  MinMemberDataBO minimal;
  if (playerId == kKivraId) {
    SetupKivra(*seatMember, absoluteSeat, minimal);
  } else {
    const auto& announced = game.MinimumMemebersDetail;
    const auto found = std::find_if(announced.begin(), announced.end(),
                                    [playerId](const MinMemberDataBO& m) { return m.memberID == playerId; });
    if (found == announced.end()) return;
    minimal = *found;
  }
  profile->object().SetName(std::to_string(playerId));

  MemberBO shown = playerId == UserPrefs::MemberId() ? UserPrefs::MemberInfo.DeepClone() : *seatMember;
  minimal.CopyToMember(*seatMember);
  minimal.CopyToMember(shown);
  profile->Setup(shown, nullptr, true);
}

void PlayerProfileUI::CheckVolumeStatus() {
  for (PlayerProfile* profile : _playersProfiles)
    if (profile) profile->CheckVolumeStatus();
}

REGISTER_COMPONENT(PlayerProfileUI);
