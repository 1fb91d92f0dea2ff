// The worn sheesha: derived from the wardrobe and the closet, dropped once a game starts, and
// worn or taken off on the server.
#include <utility>
#include <vector>

#include "core/GameManager.h"
#include "core/records/ShopRecords.h"

void GameManager::EquipShesha() {}

void GameManager::UnEquipSheesha(bool tellServer) {
  (void)tellServer;
}

platform::Routine GameManager::ProcessSheeshaQuipment(bool equip, std::vector<ClosetItemsBO> items) {
  (void)equip;
  (void)items;
  co_return;
}
