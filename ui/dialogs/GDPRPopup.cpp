/*
 * Reports the popup's opening and both button presses as events, and stores an accepted consent
 * under a preference key that contains its version. Both buttons read the same remote
 * configuration; when it is missing they log a warning and still report their event, but no
 * article opens and no acceptance is stored.
 */
#include "ui/dialogs/GDPRPopup.h"

#include <string>

#include "core/GameManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/storage/Prefs.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Texture.h"
#include "services/AppEventsManager.h"
#include "services/RemoteConfigurationManager.h"

std::string GDPRPopup::AcceptedKey(int version) {
  // Version 3 gives "ACCEPTED_GDPR_VERSION_3", so accepting it leaves version 4 unmarked.
  return "ACCEPTED_GDPR_VERSION_" + std::to_string(version);
}

void GDPRPopup::FirstFrame() {
  Report("gdpr_open");
}

void GDPRPopup::Button1Action() {
  const auto& config = RemoteConfigurationManager::GDPR_POPUP_CONFIG;
  if (!config) {
    platform::Console::Warning("[GDPRPopup] no consent configuration; no help-desk article to open");
  } else if (GameManager* manager = GameManager::Instance()) {
    manager->OpenHelpDeskSection(config->helpshift_section);
  }
  Report("gdpr_helpshift");
}

void GDPRPopup::Button2Action() {
  ClosePopup();
  Report("gdpr_accepted");
  const auto& config = RemoteConfigurationManager::GDPR_POPUP_CONFIG;
  if (!config) {
    platform::Console::Warning("[GDPRPopup] no consent configuration; the accepted version is not stored");
    return;
  }
  platform::Prefs::SetInt(AcceptedKey(config->version), 1);
  if (!platform::Prefs::Save())
    platform::Console::Error(
        "[GDPRPopup] the accepted consent version was not saved; it is kept for this run");
}

void GDPRPopup::Report(std::string_view name) {
  AppEventsManager::SendDesignAndNamedEvent(name);
}

REGISTER_COMPONENT(GDPRPopup, Btn1, Btn2, PopupImage, FadeBG);
