/*
 * Copies member records, derives values from their stored fields and ranks friends by status.
 * Plain assignment of a member shares its picture, so a table is cloned member by member, and each
 * member clones its picture and wardrobe in turn. The suspension methods form a pair:
 * CalculateSuspendDueTo stores the end time that SuspendedTimeLeft later measures against the
 * clock.
 */
#include "core/records/MemberRecords.h"

#include <algorithm>

#include "core/GameManager.h"
#include "platform/engine/Clock.h"
#include "platform/image/Image.h"
#include "platform/text/Localization.h"

ItemsBO ItemsBO::DeepClone() const {
  return *this;
}

WaderobeBO WaderobeBO::DeepClone() const {
  WaderobeBO copy;
  copy.Id = Id;
  copy.Items.emplace();
  if (Items) {
    copy.Items->reserve(Items->size());
    for (const ItemsBO& item : *Items) copy.Items->push_back(item.DeepClone());
  }
  return copy;
}

void MemberBO::CalculateSuspendDueTo() {
  if (!IsSuspended) return;
  // A start of 12:00 with 90 minutes gives 13:30. The result is stored, so a changed start or
  // length needs another call.
  SuspendedDueTo = SuspendedStartTime + std::chrono::minutes(SuspendedMinutes);
}

std::chrono::milliseconds MemberBO::SuspendedTimeLeft() const {
  const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(platform::Clock::UtcNow());
  return SuspendedDueTo - now;
}

float MemberBO::ExperienceFraction() const {
  const long span = XPToNextLevel - XPInCurrentLevel;
  if (span <= 0) return 1;
  // Both bounds are totals on the same scale as TotalXP: bounds 1000 and 1500 with a total of 1200
  // give 200 / 500 = 0.4.
  const double fraction = static_cast<double>(TotalXP - XPInCurrentLevel) / static_cast<double>(span);
  return static_cast<float>(std::clamp(fraction, 0.0, 1.0));
}

MemberBO MemberBO::DeepClone() const {
  MemberBO copy = *this;
  // The assignment above copied only the shared pointer, so without this step both members would
  // hold one image. A null picture stays null.
  if (profileTexture) copy.profileTexture = std::make_shared<platform::Image>(*profileTexture);
  copy.Wardrobe = Wardrobe.DeepClone();
  return copy;
}

bool MemberBO::IsGuestScreenName(std::string_view screenName) {
  constexpr std::string_view guest = "guest";
  // Resuming one character on lets a later match count: in "guestguest5" the first match is
  // followed by g, the second by 5.
  for (auto at = screenName.find(guest); at != std::string_view::npos; at = screenName.find(guest, at + 1)) {
    const auto next = at + guest.size();
    if (next < screenName.size() && screenName[next] >= '0' && screenName[next] <= '9') return true;
  }
  return false;
}

void MinMemberDataBO::CopyToMember(MemberBO& member) const {
  member.Id = memberID;
  member.ScreenName = displayName.value_or(std::string());
  member.Level = level;
  member.isPremium = isVIP;
}

GameMemberInfoBO GameMemberInfoBO::Clone() const {
  GameMemberInfoBO copy;
  copy.Seat0MemberInfo = Seat0MemberInfo.DeepClone();
  copy.Seat1MemberInfo = Seat1MemberInfo.DeepClone();
  copy.Seat2MemberInfo = Seat2MemberInfo.DeepClone();
  copy.Seat3MemberInfo = Seat3MemberInfo.DeepClone();
  return copy;
}

std::array<MemberBO*, 4> GameMemberInfoBO::GetMembersSeatsInfo() {
  return {&Seat0MemberInfo, &Seat1MemberInfo, &Seat2MemberInfo, &Seat3MemberInfo};
}

std::array<const MemberBO*, 4> GameMemberInfoBO::GetMembersSeatsInfo() const {
  return {&Seat0MemberInfo, &Seat1MemberInfo, &Seat2MemberInfo, &Seat3MemberInfo};
}

MemberBO* GameMemberInfoBO::GetMemberForSeat(int seat) {
  // Casting const away is valid because this object is not const here, and the seat switch stays
  // in one place.
  return const_cast<MemberBO*>(static_cast<const GameMemberInfoBO&>(*this).GetMemberForSeat(seat));
}

const MemberBO* GameMemberInfoBO::GetMemberForSeat(int seat) const {
  switch (seat) {
    case 0:
      return &Seat0MemberInfo;
    case 1:
      return &Seat1MemberInfo;
    case 2:
      return &Seat2MemberInfo;
    case 3:
      return &Seat3MemberInfo;
    default:
      return nullptr;
  }
}

int FriendDataContract::OnlineOrder(OnlineStatus status) {
  const auto index = static_cast<int>(status);
  // The enum can hold an integer without a name: 7 takes the position of Offline, which is 3,
  // while CreatingGame gives 0.
  if (index < 0 || index >= static_cast<int>(ONLINE_ORDER_MAP.size())) {
    return ONLINE_ORDER_MAP[static_cast<std::size_t>(OnlineStatus::Offline)];
  }
  return ONLINE_ORDER_MAP[static_cast<std::size_t>(index)];
}

std::string FriendDataContract::GetOnlineStatusDisplayString() const {
  std::string_view term;
  switch (onlineStatus) {
    case OnlineStatus::Online:
      term = "online";
      break;
    case OnlineStatus::Offline:
      term = "offline";
      break;
    case OnlineStatus::CreatingGame:
      term = "starting_game";
      break;
    case OnlineStatus::PlayingGame:
      term = "in_game";
      break;
    default:
      return "(Offline)";
  }
  return GameManager::ArabicFix("(" + platform::Localization::Get(term) + ")");
}
