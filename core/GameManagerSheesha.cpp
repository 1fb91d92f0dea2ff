// The worn sheesha: derived from the wardrobe and the closet, dropped once a game starts, and
// worn or taken off on the server.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/links/DialogsLink.h"
#include "core/links/Link.h"
#include "core/protocol/Rest.h"
#include "core/records/MemberRecords.h"
#include "core/records/ShopRecords.h"
#include "platform/engine/Console.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"

// Pairs wardrobe entries with closet entries by closet id and takes the product id of a paired
// item that is being worn. If several qualify, the last in wardrobe order wins.
void GameManager::EquipShesha() {
  const std::optional<std::vector<ItemsBO>>& worn = UserPrefs::MemberInfo.Wardrobe.Items;
  const std::optional<std::vector<ClosetItemsBO>>& closet = UserPrefs::Closet.ClosetItems;
  // Records that have not arrived, or an empty wardrobe, leave the current id as it is; they do
  // not count as wearing nothing.
  if (!worn || !closet || worn->empty()) return;
  bool matched = false;
  for (const ItemsBO& item : *worn) {
    for (const ClosetItemsBO& owned : *closet) {
      if (item.ClosetItemId != owned.Id) continue;
      matched = true;
      if (owned.IsWearing) UserPrefs::GameSettings.equipSheeshaID = owned.ProductId;
    }
  }
  // Zero is set only when no wardrobe entry has a closet entry. A pair that is not being worn
  // leaves the earlier id in place.
  if (!matched) UserPrefs::GameSettings.equipSheeshaID = 0;
}

// Clears the local choice at once in every case. The server is told only on request and only when
// the closet shows something worn.
void GameManager::UnEquipSheesha(bool tellServer) {
  // Must run before the id is cleared. A second call in a row would store 0 as the previous id.
  UserPrefs::GameSettings.previousEquipedSheeshaID = UserPrefs::GameSettings.equipSheeshaID;
  UserPrefs::GameSettings.equipSheeshaID = 0;
  // Holds copies, because the routine runs on after this call and the closet record may be
  // refreshed meanwhile.
  std::vector<ClosetItemsBO> wearing;
  if (UserPrefs::Closet.ClosetItems) {
    for (const ClosetItemsBO& owned : *UserPrefs::Closet.ClosetItems)
      if (owned.IsWearing) wearing.push_back(owned);
  }
  if (wearing.empty() || !tellServer) return;
  GameManager* manager = Instance();
  if (!manager) {
    platform::Console::Error("[GameManager] the sheesha is not taken off on the server: no game manager");
    return;
  }
  manager->StartRoutine(ProcessSheeshaQuipment(false, std::move(wearing)));
}

// Sends one request per item and waits for each before the next, since all the replies report
// through the single isSuccess flag. The items are held by value, so they last across the waits.
platform::Routine GameManager::ProcessSheeshaQuipment(bool equip, std::vector<ClosetItemsBO> items) {
  const Endpoint& endpoint = equip ? Constants::WEAR_ITEM : Constants::UNWEAR_ITEM;
  for (const ClosetItemsBO& item : items) {
    // An offline request reaches no parser: without this the last request's answer would show.
    UserPrefs::isSuccess = false;
    co_await Rest::RequestWithBody(endpoint, "PUT", UserPrefs::MemberInfo.Id, item.Id);
    if (UserPrefs::isSuccess) {
      const std::string& name = UserPrefs::LangType == UserPrefs::LangTypeEnum::EN ? item.Name : item.Name_AR;
      std::string message = platform::Format(platform::Localization::Get("REMOVE_SHESHA_SUCCESS"), name);
      Link<DialogsLink>::Call("ShowMessageDialog", "the sheesha's success dialog", [&](DialogsLink& dialogs) {
        dialogs.ShowMessageDialog(std::string(), std::move(message));
      });
    } else {
      Link<DialogsLink>::Call("ShowInfoDialog", "the sheesha's failure dialog", [](DialogsLink& dialogs) {
        dialogs.ShowInfoDialog("ERROR", "TXT_TRY_AGAIN_LATER");
      });
    }
  }
  // Reached once after the last item, whether the requests succeeded or not, so the records are
  // asked for again even after a failure.
  GameManager* manager = Instance();
  if (!manager) {
    platform::Console::Error("[GameManager] the member and closet are not refreshed: no game manager");
    co_return;
  }
  // Neither refresh is waited for: the screens read the records when the replies come.
  manager->StartRoutine(Rest::Request(Constants::GET_MEMBER_BY_ID, UserPrefs::MemberInfo.Id, "True", "True",
                                      "Private", "False", "True"));
  manager->StartRoutine(Rest::Request(Constants::GET_CLOSET_FOR_MEMBER, UserPrefs::MemberInfo.Id));
}
