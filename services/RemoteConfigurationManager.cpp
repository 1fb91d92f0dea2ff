#include "services/RemoteConfigurationManager.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "core/GameManager.h"
#include "core/IntegerText.h"
#include "core/UserPrefs.h"
#include "core/links/DialogsLink.h"
#include "core/links/Link.h"
#include "core/records/VoiceChatConfig.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/StaticResetHere.h"
#include "platform/storage/Prefs.h"

// The resets of the statics the header marks.
FRESH_PER_TEST_HERE(RemoteConfigurationManager, isInitialized);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, GDPR_POPUP_CONFIG);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, OPTIN_POPUP_CONFIG);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, LOADING_TIPS);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, CUSTOM_ROOM_CONFIG);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, WEAK_CONNECTION_TRESHOLD);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, MATCHING_FAST_MATCHING_LEVEL);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, ROOM_RESTRICTIONS);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, HOW_TO_PLAY_CONFIG);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, MIN_LEVEL_EVENTS);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, RV_REIMBURSE_CHANCE);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, RV_DOUBLE_REWARD_CHANCE);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, SHOW_ADS_CONFIG);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, GAME_FEATURES_CONFIG);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, CHEST_CHANCE);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, HIDE_PLAYERS_MATCHING);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, PROMO_PULSE_CONFIG);

namespace {

bool IsArabic() {
  return UserPrefs::LangType == UserPrefs::LangTypeEnum::AR;
}

PopupButton Button(const std::string& en, const std::string& ar, float size, int x, int y) {
  PopupButton button;
  button.text = GameManager::ArabicFix(IsArabic() ? ar : en);
  button.size = size;
  button.x = static_cast<float>(x);
  button.y = static_cast<float>(y);
  button.enabled = true;
  return button;
}

}  // namespace

std::string BaseConfig::Url() const {
  return IsArabic() ? url_ar : url_en;
}

PopupButton BaseConfig::Button1() const {
  return Button(btn1_text_en, btn1_text_ar, btn1_size, btn1_pos_x, btn1_pos_y);
}

PopupButton BaseConfig::Button2() const {
  return Button(btn2_text_en, btn2_text_ar, btn2_size, btn2_pos_x, btn2_pos_y);
}

bool GDPRConfig::CanShowDialog() const {
  return (enabled || GameManager::isDevMode()) &&
         platform::Prefs::GetInt("ACCEPTED_GDPR_VERSION_" + std::to_string(version)) == 0;
}

void GDPRConfig::CheckIfCanShowDialog() const {
  if (!CanShowDialog()) return;
  DisplayDialog();
}

void GDPRConfig::DisplayDialog() const {
  Link<DialogsLink>::Call("OpenBasePopup", "the consent popup", [this](DialogsLink& dialogs) {
    dialogs.OpenBasePopup("MenusPrefab/GDPRPopup", Url(), Button1(), Button2());
  });
}

platform::SceneObject* HowToPlayConfig::DisplayDialog() const {
  return Link<DialogsLink>::Ask<platform::SceneObject*>(
      "OpenBasePopup", "the how-to-play popup", nullptr, [this](DialogsLink& dialogs) {
        platform::SceneObject* popup =
            dialogs.OpenBasePopup("MenusPrefab/HowToPlayPopup", Url(), Button1(), Button2());
        if (popup) dialogs.ChangeHowToPlayButtonType(*popup, btn1_type, btn2_type);
        return popup;
      });
}

void RemoteConfigurationManager::ApplyVoiceChatConfig(std::string_view value) {
  const std::string tag = "[RemoteConfigurationManager] \"" + std::string(VOICE_CHAT_CONFIG_KEY) + "\": ";
  const nlohmann::json config = nlohmann::json::parse(value, nullptr, false);
  if (!config.is_object()) {
    platform::Console::Error(tag + "not a JSON object; the microphone offer keeps its values");
    return;
  }
  if (const auto cost = config.find("COST"); cost != config.end()) {
    std::optional<int> read;
    if (cost->is_number_integer() && cost->get<std::int64_t>() >= 0 &&
        cost->get<std::int64_t>() <= std::numeric_limits<int>::max())
      read = static_cast<int>(cost->get<std::int64_t>());
    else if (cost->is_string())
      read = IntegerText::Parse<int>(cost->get<std::string>());
    if (read && *read >= 0)
      VoiceChatConfig::MIC_CRYSTAL_COST = *read;
    else
      platform::Console::Error(tag + "COST " +
                               cost->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
                               " is no whole number of crystals; the cost stays " +
                               std::to_string(VoiceChatConfig::MIC_CRYSTAL_COST));
  }
  const auto text = [&](const char* field, std::string& target) {
    const auto found = config.find(field);
    if (found == config.end()) return;
    if (found->is_string())
      target = found->get<std::string>();
    else
      platform::Console::Error(tag + field + " is no text; the offer's text stays as it was");
  };
  text("EN", VoiceChatConfig::MIC_TEXT_EN);
  text("AR", VoiceChatConfig::MIC_TEXT_AR);
}

std::optional<std::string> RemoteConfigurationManager::HowToPlayVideoUrl(UserPrefs::LangTypeEnum language) {
  if (!HOW_TO_PLAY_CONFIG) return std::nullopt;
  const std::string& url = language == UserPrefs::LangTypeEnum::AR ? HOW_TO_PLAY_CONFIG->video_url_ar
                                                                   : HOW_TO_PLAY_CONFIG->video_url_en;
  if (url.empty()) return std::nullopt;
  return url;
}

REGISTER_COMPONENT(RemoteConfigurationManager);
