// Referral links: a player shares a link that names them and, from a friendly room, the room.
// This holds the sharing side only, without the short-link service: the share sheet gets the
// long link itself. Links opened on this device are not read.
#pragma once

#include <string>

#include "core/SingletonBase.h"

class ReferralManager : public SingletonBase<ReferralManager> {
 public:
  // The launch scene has none: the first share makes it.
  static constexpr bool kCreatedOnFirstUse = true;

  // The referral link of the signed-in member for `gameId` (0 outside a room), from the setting
  // ReferralLinkUrl, shared at the current UTC time.
  static std::string ReferralLink(int gameId);
  // Hands the translated "INVITE_SUBJECT", "INVITE_TEXT" and ReferralLink to the share sheet, and
  // reports how the sheet closed.
  void SendInvite(int gameId);
  void SendNativeInvite(const std::string& url);
};
