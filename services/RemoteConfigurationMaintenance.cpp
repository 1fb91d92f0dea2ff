// The maintenance gate of the remote key "maintenance_mode".
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/links/DialogsLink.h"
#include "core/links/Link.h"
#include "platform/engine/Console.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "platform/vendor/RemoteConfig.h"
#include "platform/vendor/Vendor.h"
#include "platform/widgets/tween/Tween.h"
#include "services/RemoteConfigurationManager.h"

namespace {

// Both fetches of one check use this age. The checks start every five seconds, and once more from
// ApplyAll.
constexpr double kMaintenanceCacheAgeSeconds = 10;
constexpr double kMaintenanceDialogDelaySeconds = 2;

void LogMaintenance(const std::string& text) {
  platform::Console::Error("[RemoteConfigurationManager] \"" +
                           std::string(RemoteConfigurationManager::MAINTENANCE_KEY) + "\": " + text);
}

// The record of a value; none, with a log line, when the value is no object of the three members.
std::optional<MaintenceMode> ReadMaintenance(const std::string& text) {
  // Operators clear the key to end maintenance.
  if (text.empty()) return MaintenceMode{};
  // With exceptions off, broken JSON gives a discarded value, which is no object, so the next test
  // catches it together with arrays, numbers and plain text.
  const nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (!value.is_object()) {
    LogMaintenance("not a JSON object; the maintenance state stays as it was");
    return std::nullopt;
  }
  // Built apart and returned whole: one member of the wrong type rejects the entire value, while a
  // missing one keeps its default. {"ACTIVATE":true,"EN":"Back soon"} gives true, "Back soon" and
  // an empty AR; {"ACTIVATE":"true"} gives nothing.
  MaintenceMode record;
  if (const auto activate = value.find("ACTIVATE"); activate != value.end()) {
    if (!activate->is_boolean()) {
      LogMaintenance("ACTIVATE is no true or false; the maintenance state stays as it was");
      return std::nullopt;
    }
    record.ACTIVATE = activate->get<bool>();
  }
  for (auto [field, target] : {std::pair{"EN", &record.EN}, std::pair{"AR", &record.AR}}) {
    const auto found = value.find(field);
    if (found == value.end()) continue;
    if (!found->is_string()) {
      LogMaintenance(std::string(field) + " is no text; the maintenance state stays as it was");
      return std::nullopt;
    }
    *target = found->get<std::string>();
  }
  return record;
}

}  // namespace

// Runs as a chain of callbacks: fetch, fetch and activate, then a post to the main thread, where
// the members are written. The callbacks hold a Ref to the manager rather than a raw pointer, and
// the outer one also holds the client for the second call.
void RemoteConfigurationManager::CheckMaintenceMode() {
  platform::Ref<RemoteConfigurationManager> self(this);
  std::shared_ptr<platform::RemoteConfig> config = platform::Vendor<platform::RemoteConfig>::Get();
  // A failed fetch changes nothing here: the fetch-and-activate follows whatever its outcome.
  config->Fetch(kMaintenanceCacheAgeSeconds, [self, config](const platform::RemoteConfigResult&) {
    config->FetchAndActivate(
        [self](const platform::RemoteConfigResult& result) {
          const bool activated = result.succeeded() && result.activated;
          platform::MainThread::Post(self, [activated](RemoteConfigurationManager& manager) {
            // Without a new activation the last record and flag stand, so a failed check neither
            // starts nor ends maintenance.
            if (!activated) return;
            const platform::RemoteConfigValue value =
                platform::Vendor<platform::RemoteConfig>::Get()->GetValue(std::string(MAINTENANCE_KEY));
            // An undefined key becomes a default record, so removing the key switches maintenance
            // off, just as clearing it does.
            const std::optional<MaintenceMode> record = value.source() == platform::RemoteConfigSource::None
                                                            ? MaintenceMode{}
                                                            : ReadMaintenance(value.AsText());
            if (!record) return;
            manager.maintenance = record;
            manager.isMaintainenceMode = record->ACTIVATE;
            if (!manager.isMaintainenceMode || !manager.canShowMaintenance) return;
            // Cleared before the delay starts, since another check can finish within those two
            // seconds and would schedule a second dialog.
            manager.canShowMaintenance = false;
            platform::Ref<RemoteConfigurationManager> later(&manager);
            platform::Tweens::DelayedCall(kMaintenanceDialogDelaySeconds, [later] {
              if (later) later->CreateMaintenanceDialog();
            }).SetIgnoreTimeScale();
          });
        },
        kMaintenanceCacheAgeSeconds);
  });
}

std::string RemoteConfigurationManager::GetMaintenanceLanguage() const {
  // No check has read a record yet, so there is no text to give.
  if (!maintenance) return std::string();
  return UserPrefs::LangType == UserPrefs::LangTypeEnum::AR ? maintenance->AR : maintenance->EN;
}

void RemoteConfigurationManager::CreateMaintenanceDialog() {
  platform::Ref<RemoteConfigurationManager> self(this);
  // The dialog is kept so that the retry button can close it later. Its button callbacks test
  // their Ref first, because the dialog may outlive the manager.
  maintenanceDialog = Link<DialogsLink>::Ask<platform::SceneObject*>(
      "ShowMaintenanceDialog", "the maintenance dialog", nullptr, [&](DialogsLink& dialogs) {
        return dialogs.ShowMaintenanceDialog(
            platform::Localization::Get("INFO"), GetMaintenanceLanguage(),
            [self] {
              if (self) self->OnRetyMaintenance();
            },
            [self] {
              if (self) self->OpenHelpDesk();
            });
      });
}

void RemoteConfigurationManager::OnRetyMaintenance() {
  if (platform::SceneObject* dialog = maintenanceDialog.get()) {
    Link<DialogsLink>::Call("CloseDialog", "the maintenance dialog's closing",
                            [dialog](DialogsLink& dialogs) { dialogs.CloseDialog(*dialog); });
  }
  // The old reference is dropped before CreateMaintenanceDialog stores the new one. The choice
  // below uses the flag of the last check and starts no fetch of its own.
  maintenanceDialog = nullptr;
  if (isMaintainenceMode)
    CreateMaintenanceDialog();
  else
    canShowMaintenance = true;
}

void RemoteConfigurationManager::OpenHelpDesk() {
  GameManager* manager = GameManager::Instance();
  if (!manager) {
    platform::Console::Warning(
        "[RemoteConfigurationManager] no game manager; the support conversation cannot open");
    return;
  }
  manager->OpenHelpDeskConversation();
}
