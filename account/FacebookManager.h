// The one manager that talks to Facebook. There is no Facebook SDK on this machine, so every
// Facebook login ends in the failure exit at once; the referral report of an account creation
// goes to the game's service as it would with the SDK.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/SingletonBase.h"

namespace platform {
class SceneObject;
}

class FacebookManager : public SingletonBase<FacebookManager> {
 public:
  // The first access makes it; the account screens ask for it before any scene would.
  static constexpr bool kCreatedOnFirstUse = true;

  // The failure of a login result that carries an error text; without the SDK that error is the
  // SDK's absence.
  static constexpr int kLoginResultErrorCode = 5;

  // The deferred app link was fetched in this run, or a fetch is running.
  bool deferredAppLinkFetched = false;
  bool deferredAppLinkFetching = false;
  // The member whose friends are uploaded and whose record is refreshed at the end of a road.
  std::int32_t memberID = 0;
  // UserPrefs::isGuest as it was when the verified login was handed to the service.
  bool isGuest = false;

  // Starts a Facebook login; the caller has set UserPrefs::AssociateFB and shown the loading
  // overlay (tagged "Loading"), which this removes. Without the SDK it ends in the failure exit.
  void ConnectViaFacbook();
  // Reports the stored deferred app link ("fb_deferredapplink") for the current member without
  // waiting; the service's answer deletes the link, so it is reported once.
  void SendFBCampaingDeepLink();

  // The end of every failed road: the log line with the code, the overlay removed, the "FAILED"
  // dialog and, unless the player is on the home screen, the login screen.
  void ErrorAndExit(int code, std::string_view context);

 private:
  void ShowDialogue(std::string_view titleKey, std::string_view textKey);
  void okClick();
};
