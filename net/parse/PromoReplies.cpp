// The promotion registry: the promotions of the promotion reply, one popup each, shown once per
// device one after another, and the home screen's promotion button that replays them.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "core/JsonConvert.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/links/ScreensLink.h"
#include "core/links/ServicesLink.h"
#include "core/protocol/Constants.h"
#include "net/parse/ParseManager.h"
#include "net/parse/PromoDealView.h"
#include "net/parse/ReplyReading.h"
#include "net/rest/NetworkManager.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/storage/Prefs.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/tween/Tween.h"

namespace {

namespace rr = reply_reading;
using nlohmann::json;
using PromoData = ParseManager::PromoData;

constexpr std::string_view kLayout = "MenusPrefab/PromoDealPopup";
constexpr std::string_view kShownPrefix = "PROMO_SHOW_";
constexpr std::string_view kRatio = "16x9";

// Keyed by the promotion's Id, not its store package: Id 42 is remembered under "PROMO_SHOW_42",
// so a newer promotion for the same package counts as not yet shown.
std::string ShownKey(std::int32_t promoId) {
  return std::string(kShownPrefix) + std::to_string(promoId);
}

void Note(std::string_view line) {
  platform::Console::Log("[ParseManager] " + std::string(line));
}

// The live home screen's promotion button; null without a home screen.
platform::Button* HomeButton() {
  return Link<ScreensLink>::Ask("PromoDealButton", "the home screen's promotion button",
                                static_cast<platform::Button*>(nullptr),
                                [](ScreensLink& screens) { return screens.PromoDealButton(); });
}

// Runs `call` after one second of real time, whatever the time scale: on the parser when there is
// one, else on a tween that ignores the time scale.
void AfterOneRealSecond(std::function<void()> call) {
  if (ParseManager* parser = ParseManager::Instance()) {
    parser->Invoke(std::move(call), 1.0, platform::TimeBase::Real);
    return;
  }
  platform::Tweens::DelayedCall(1.0, std::move(call)).SetIgnoreTimeScale();
}

// Gives the text that an image's "Language" must equal exactly. Every language setting other than
// AR reads the English pictures.
std::string LanguageName() {
  return UserPrefs::LangType == UserPrefs::LangTypeEnum::AR ? "ar" : "en";
}

// Every promotion starts from the defaults: a key it lacks never takes the previous promotion's
// value.
PromoData ReadPromotion(const json& element, const std::string& language) {
  std::int32_t id = 0;
  std::string bundle;
  std::string url;
  std::string packageId;
  PromoData::Rect button;
  // Without an "End" the promotion keeps this year 1 date, so its TimeSpan comes out far below
  // zero, like that of a promotion long over.
  platform::DateTime end{std::chrono::sys_days{std::chrono::year{1} / 1 / 1}};

  if (const json* value = rr::Find(element, "Id")) id = rr::Int(*value);
  rr::DateIfPresent(element, "End", end);
  if (const json* value = rr::Find(element, "StorePackageId")) packageId = rr::Text(*value);
  // The value is written back as JSON, so a plain string keeps its quotes. A null counts as no
  // bundle.
  if (const json* value = rr::Find(element, "Bundle"); value && !value->is_null()) bundle = value->dump();
  if (const json* images = rr::Find(element, "Images"); images && images->is_array()) {
    for (const json& image : *images) {
      const json* ratio = rr::Find(image, "Ratio");
      const json* imageLanguage = rr::Find(image, "Language");
      // Only a picture that names both the 16x9 ratio and the player's language is read. If
      // several match, each later one overwrites the keys it carries; if none does, the URL stays
      // empty and the button area zero.
      if (!ratio || !imageLanguage || rr::Text(*ratio) != kRatio || rr::Text(*imageLanguage) != language)
        continue;
      if (const json* value = rr::Find(image, "Url")) url = rr::Text(*value);
      if (const json* value = rr::Find(image, "ButtonX")) button.x = static_cast<float>(rr::Int(*value));
      if (const json* value = rr::Find(image, "ButtonY")) button.y = static_cast<float>(rr::Int(*value));
      if (const json* value = rr::Find(image, "ButtonW")) button.width = static_cast<float>(rr::Int(*value));
      if (const json* value = rr::Find(image, "ButtonH")) button.height = static_cast<float>(rr::Int(*value));
    }
  }
  const auto now = std::chrono::floor<std::chrono::milliseconds>(platform::Clock::UtcNow());
  // A span, not a date: it is fixed at the moment of reading and does not shrink afterwards. It is
  // negative once the end has passed.
  return PromoData(id, std::move(bundle), std::move(url), std::move(packageId), button,
                   std::chrono::duration_cast<std::chrono::milliseconds>(end - now));
}

// The old list's popups go: at once when closed, else once they close.
void ReleasePopups(std::optional<std::vector<platform::Ref<PromoDealView>>> old) {
  if (!old) return;
  // The references may read as empty, since a popup can be destroyed while its list still holds
  // it.
  for (const auto& popup : *old)
    if (PromoDealView* view = popup.get()) view->DestroyWhenClosed();
}

// Without a UI root the list comes back empty, and a promotion whose layout cannot be built is
// left out. The result can therefore be shorter than the promotions, so a position in it must not
// be used as a position in them.
std::vector<platform::Ref<PromoDealView>> BuildPopups(const ParseManager::PromoDataMap& promotions) {
  std::vector<platform::Ref<PromoDealView>> popups;
  if (promotions.empty()) return popups;
  platform::SceneObject* root = platform::Scene::FindWithTag("DialogueUI");
  if (!root) {
    platform::Console::Warning(
        "[ParseManager] no UI root tagged \"DialogueUI\"; the promotions get no popups");
    return popups;
  }
  for (const PromoData& promotion : promotions) {
    platform::SceneObject* instance = platform::Resources::Instantiate(kLayout, root);
    if (!instance) continue;
    auto* view = instance->GetComponent<PromoDealView>();
    if (!view) {
      platform::Console::Error("[ParseManager] the layout \"" + std::string(kLayout) +
                               "\" has no promotion popup");
      // The object was already placed under the UI root, so it has to be removed when it turns out
      // to have no popup.
      platform::Destroy(instance);
      continue;
    }
    view->SetData(promotion);
    popups.emplace_back(view);
  }
  return popups;
}

void PulseButton(platform::Button& button) {
  platform::Transform& transform = button.transform();
  // A scale tween still running on the button would work against the pulse, so it is stopped
  // first.
  platform::Tweens::Kill(transform);
  // The button can vanish with its screen before the first tween ends, so the callback holds a
  // reference it can test instead of a plain pointer.
  const platform::Ref<platform::Transform> target(&transform);
  platform::Tweens::Scale(transform, 0.9f, 0.1).OnComplete([target] {
    if (target) platform::Tweens::Scale(*target, 1.0f, 0.1);
  });
}

}  // namespace

ParseManager::PromoData::PromoData(std::int32_t id, std::string bundle, std::string url,
                                   std::string storePackageId, Rect button,
                                   std::chrono::milliseconds timeSpan)
    : Id(id),
      Bundle(std::move(bundle)),
      Url(std::move(url)),
      StorePackageId(std::move(storePackageId)),
      Button(button),
      TimeSpan(timeSpan) {}

// The pointer leads into the vector, so use it only until the next InsertOrAssign, which may move
// the entries.
const ParseManager::PromoData* ParseManager::PromoDataMap::Find(std::string_view storePackageId) const {
  for (const PromoData& entry : entries_)
    if (entry.StorePackageId == storePackageId) return &entry;
  return nullptr;
}

void ParseManager::PromoDataMap::InsertOrAssign(PromoData data) {
  for (PromoData& entry : entries_) {
    if (entry.StorePackageId == data.StorePackageId) {
      entry = std::move(data);
      return;
    }
  }
  entries_.push_back(std::move(data));
}

void ParseManager::UpdatePromoDealData(const std::string& response) {
  // From here on both lists are present but empty, and every early return below leaves them so: a
  // reply that cannot be read means no promotions, not the previous ones.
  PROMO_DATA.emplace();
  // The old list is taken out before its popups are told to go, so a CheckNextPromo called by one
  // of them as it closes works on the current list and not on the one being dropped.
  ReleasePopups(std::exchange(PROMO_DEALS, std::vector<platform::Ref<PromoDealView>>()));
  if (response.empty()) return;

  // This runs outside RunGuarded, so whatever it throws reaches the caller, with the lists already
  // emptied.
  const json reply = rr::Parse(JsonConvert::XmlToJSON(response));
  if (!reply.is_object()) {
    Note("PROMO_DEAL: the reply is not an object; no promotions: \"" + rr::LineExcerpt(response) + "\"");
    return;
  }
  const json* data = rr::Find(reply, "Data");
  if (!data || !data->is_array()) {
    Note("PROMO_DEAL: no list under \"Data\"; no promotions");
    return;
  }
  const std::string language = LanguageName();
  // Filled locally and stored only after a full read, so a failure halfway never publishes part of
  // a list.
  PromoDataMap promotions;
  const bool read = RunGuarded([&] {
    for (const json& element : *data) {
      if (!element.is_object()) {
        Note(std::string("PROMO_DEAL: skipped a promotion that is a ") + element.type_name());
        continue;
      }
      PromoData promotion = ReadPromotion(element, language);
      const PromoData* known = promotions.Find(promotion.StorePackageId);
      // One promotion stays per store package, the one with the highest Id; on equal Ids the first
      // wins. With Ids 3, 7 and 5 for one package, 7 takes the place of 3 and 5 is dropped.
      if (!known || promotion.Id > known->Id) promotions.InsertOrAssign(std::move(promotion));
    }
  });
  if (!read) return;
  PROMO_DATA = std::move(promotions);
  PROMO_DEALS = BuildPopups(*PROMO_DATA);
}

void ParseManager::OnPromoDeal(const std::string& response) {
  // Must be read before the update, which replaces the popups.
  const bool hadPopups = PROMO_DEALS && !PROMO_DEALS->empty();
  UpdatePromoDealData(response);
  platform::Button* button = HomeButton();
  // A later home screen's button has not been bound yet: it is handled as the first reply.
  const bool unboundButton = button && !(promoButtonBound == button);
  // The button is bound and a list was already in use, so no new pass is started. The new popups
  // come up at the next CheckNextPromo, from a closing popup or a click.
  if (hadPopups && !unboundButton) return;
  if (!button) {
    Note("PROMO_DEAL: no home screen; the promotion button is not bound");
  } else if (unboundButton) {
    button->onClick.Add([] { OnNextPromoClicked(); });
    promoButtonBound = button;
  }
  if (PROMO_DEALS && !PROMO_DEALS->empty()) AfterOneRealSecond([] { CheckNextPromo(); });
}

// Shows at most one popup per call and chains through the closing callback. With popups 5, 6 and
// 7, of which 6 was shown before, the first call opens 5; closing it skips 6 and opens 7; closing
// that runs off the end and brings in the button.
void ParseManager::CheckNextPromo() {
  if (!PROMO_DEALS) {
    Note("no promotion list yet; no promotion shown");
    return;
  }
  if (PROMO_INDEX < 0) PROMO_INDEX = 0;
  while (static_cast<std::size_t>(PROMO_INDEX) < PROMO_DEALS->size()) {
    PromoDealView* popup = (*PROMO_DEALS)[static_cast<std::size_t>(PROMO_INDEX)].get();
    // Moved on before the popup opens, so the call made when it closes starts at the one after it.
    ++PROMO_INDEX;
    if (!popup) continue;
    const std::string key = ShownKey(popup->PromoId());
    if (platform::Prefs::GetInt(key) != 0) continue;
    // Marked and saved before opening, so a promotion counts as shown even if its picture then
    // fails to load.
    platform::Prefs::SetInt(key, 1);
    platform::Prefs::Save();
    if (popup->IsInitialized())
      popup->OnOpen();
    else
      popup->InitializePopup([] { CheckNextPromo(); });
    return;
  }
  ShowPromoButton();
}

void ParseManager::ShowPromoButton() {
  // Reset even when there is no button to show, so the next pass starts again at the first popup.
  PROMO_INDEX = 0;
  platform::Button* button = HomeButton();
  if (!button) {
    Note("no home screen; the promotion button is not shown");
    return;
  }
  platform::SceneObject& object = button->object();
  if (object.activeInHierarchy()) return;
  platform::Transform& transform = object.transform();
  platform::Tweens::Kill(transform);
  object.SetActive(true);
  // The button is active but has no size during the 0.3 delay; it then grows past its size to 1.25
  // and settles at 1.
  transform.SetLocalScale({0, 0, 0});
  const platform::Ref<platform::Transform> target(&transform);
  platform::Tweens::Scale(transform, 1.25f, 0.4).SetDelay(0.3).OnComplete([target] {
    if (target) platform::Tweens::Scale(*target, 1.0f, 0.2);
  });
}

void ParseManager::ResetPromoRegistry() {
  if (!PROMO_DEALS) {
    Note("no promotion list yet; nothing to reset");
    return;
  }
  for (const auto& popup : *PROMO_DEALS)
    if (PromoDealView* view = popup.get()) platform::Prefs::SetInt(ShownKey(view->PromoId()), 0);
}

void ParseManager::OnNextPromoClicked() {
  if (!_canClick) return;
  platform::Button* button = promoButtonBound.get();
  if (!button) button = HomeButton();
  if (button) button->SetIsEnabled(false);
  GameManager::PlayClickSound();
  SendDesignEvent("GUI:PromoDealButtonPressed");
  // Must come before CheckNextPromo, which would otherwise skip every promotion already marked as
  // shown.
  ResetPromoRegistry();
  // Asks for a fresh list without waiting for it; CheckNextPromo below uses whatever list is
  // stored when it runs.
  StartOnParser(NetworkManager::Request(Constants::PROMO_DEAL, UserPrefs::MemberId()),
                "the promotion request");
  if (button) PulseButton(*button);
  CheckNextPromo();
  _canClick = false;
  const platform::Ref<platform::Button> pressed(button);
  // The button may be gone by then, but presses are allowed again either way, so a later home
  // screen's button is not left blocked.
  AfterOneRealSecond([pressed] {
    if (pressed) pressed->SetIsEnabled(true);
    _canClick = true;
  });
}

void ParseManager::ClearPromoDeals() {
  // Absent rather than empty: a popup still open at sign-out calls CheckNextPromo when it closes,
  // which then stops at the missing list instead of bringing in the button.
  ReleasePopups(std::exchange(PROMO_DEALS, std::nullopt));
  // The next reply starts the list from its first promotion, as the first reply of a run does.
  PROMO_INDEX = 0;
}
