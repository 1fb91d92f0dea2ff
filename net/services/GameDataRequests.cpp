/*
 * Requests go out from two places: FullSync, run on each connect and at Start if the socket is
 * already welcomed, and the two repeating timers it sets up. The slower timer asks for the online
 * count; the faster one runs SyncGameData, which works out one `force` flag and passes it down to
 * most of the Refresh methods. Those compare the flag with what UserPrefs already holds and return
 * without a request when nothing is missing or stale. Update compares the current ClientManager
 * with the one subscribed to and moves the handlers when they differ.
 */
#include "net/services/GameDataRequests.h"

#include <algorithm>
#include <utility>

#include "core/Extensions.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/links/SocialLink.h"
#include "core/protocol/Constants.h"
#include "core/records/RoomRecords.h"
#include "core/records/ShopRecords.h"
#include "net/rest/NetworkManager.h"
#include "net/socket/ClientManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Registry.h"
#include "platform/text/Format.h"

REGISTER_COMPONENT(GameDataRequests);

namespace {

using Kind = ParseManager::ParserType;

constexpr std::string_view kCurrentEvent = "Current";

bool IsCurrentEvent(const GameDataBO& room) {
  return room.GameFor == kCurrentEvent;
}

// A list that arrived empty counts the same as one never loaded, so the checks built on this ask
// for it again on the next pass.
template <typename T>
bool Missing(const std::optional<std::vector<T>>& list) {
  return !list || list->empty();
}

}  // namespace

// --- Lifecycle

void GameDataRequests::Start() {
  if (IsDuplicate()) return;
  // Asked whatever the connection: the screens need rooms before the lobby welcomes the client.
  StartRoutine(NetworkManager::Request(Constants::GAME_DATA_URL));
  // The client may still be null here; Subscribe then warns once, and Update keeps looking for one
  // each frame.
  Subscribe(ClientManager::instance.load());
  // If the welcome came before the subscription, its connect event has already passed, so the
  // first sync has to be started by hand.
  if (ClientManager::SocketWelcomed()) FullSync();
}

void GameDataRequests::Update() {
  if (IsDuplicate()) return;
  // The game socket may be made after this manager, or replaced.
  ClientManager* current = ClientManager::instance.load();
  if (current != client_.get()) Subscribe(current);
}

void GameDataRequests::OnDestroy() {
  Unsubscribe();
  SingletonBase<GameDataRequests>::OnDestroy();
}

void GameDataRequests::Subscribe(ClientManager* client) {
  // Dropping the old handlers first means a replaced client cannot go on triggering syncs here,
  // and a null `client` leaves no subscription at all.
  Unsubscribe();
  if (!client) {
    if (!warnedNoClient_) {
      warnedNoClient_ = true;
      platform::Console::Warning("[GameDataRequests] no game socket yet; the periodic syncs wait for one");
    }
    return;
  }
  client_ = client;
  // The handlers hold this reference instead of `this`, because a socket event can arrive after
  // the manager is destroyed.
  const platform::Ref<GameDataRequests> self(this);
  // Raised on the socket's I/O thread: the refresh runs on the main thread, unless this manager
  // is gone by then.
  connectedToken_ = client->OnSocketConnected.Add("GameDataRequests", [self] {
    platform::MainThread::Post(self, [](GameDataRequests& live) { live.FullSync(); });
  });
  disconnectedToken_ = client->OnSocketDisconnected.Add("GameDataRequests", [self] {
    if (GameDataRequests* live = self.get()) live->StopTimers();
  });
}

void GameDataRequests::Unsubscribe() {
  // The client can be gone before this manager; then there is nothing to remove from, and the
  // tokens are only reset.
  if (ClientManager* client = client_.get()) {
    client->OnSocketConnected.Remove(connectedToken_);
    client->OnSocketDisconnected.Remove(disconnectedToken_);
  }
  client_.Reset();
  connectedToken_ = 0;
  disconnectedToken_ = 0;
}

// Zero is the resting value of both handles. FullSync calls this on the first connect too, when
// neither timer has been made.
void GameDataRequests::StopTimers() {
  CancelInvoke(playersOnlineTimer_);
  CancelInvoke(gameDataTimer_);
  playersOnlineTimer_ = 0;
  gameDataTimer_ = 0;
}

// --- Gates and requests

bool GameDataRequests::MemberSyncAllowed() {
  return ClientManager::SocketWelcomed() && UserPrefs::MemberId() > 0 && UserPrefs::LogInApproved == 1;
}

// Returns the handle so that SyncMemberDataRoutine can wait for the request; SyncMemberData
// ignores it.
platform::RoutineHandle GameDataRequests::StartMemberRequest() {
  return StartRoutine(NetworkManager::Request(Constants::GET_MEMBER_BY_ID, UserPrefs::MemberId(), true, true,
                                              "Private", true, true));
}

void GameDataRequests::StartClosetRequest() {
  StartRoutine(NetworkManager::Request(Constants::GET_CLOSET_FOR_MEMBER, UserPrefs::MemberId()));
}

void GameDataRequests::SyncMemberData(bool includeCloset, bool includeProfile) {
  if (!MemberSyncAllowed()) return;
  // Neither request waits for the other, so the replies may come in either order. Use
  // SyncMemberDataRoutine where the closet must come second.
  if (includeProfile) StartMemberRequest();
  if (includeCloset) StartClosetRequest();
}

platform::Routine GameDataRequests::SyncMemberDataRoutine(bool includeCloset, bool includeProfile) {
  if (!MemberSyncAllowed()) co_return;
  // The routine runs on the caller's component, so this manager may be destroyed during the wait
  // below. After it, members are reached only through `self`.
  const platform::Ref<GameDataRequests> self(this);
  if (includeProfile) {
    const platform::RoutineHandle member = StartMemberRequest();
    co_await member;
  }
  if (!includeCloset) co_return;
  if (GameDataRequests* live = self.get()) live->StartClosetRequest();
}

platform::RoutineHandle GameDataRequests::UpdateOnlineStatistics() {
  return StartRoutine(NetworkManager::Request(Constants::GET_ONLINE_PLAYERS_COUNT));
}

// --- Periodic work

void GameDataRequests::FullSync() {
  // Has its own gate, so a connect before sign-in skips just the member part and the rest of the
  // sync still runs.
  SyncMemberData(true, true);
  // A connect while the timers still run (no disconnect between) must not double them.
  StopTimers();
  // The timer's first tick comes only after a full period, so this call covers the start: requests
  // go out at 0, 20, 40 seconds and so on.
  SyncPlayersOnline();
  playersOnlineTimer_ =
      InvokeRepeating([this] { SyncPlayersOnline(); }, kPlayersOnlineSeconds, kPlayersOnlineSeconds);
  Link<SocialLink>::Call("SyncNotifications", "the unread notifications' poll",
                         [](SocialLink& social) { social.SyncNotifications(); });
  SyncGameData();
  gameDataTimer_ = InvokeRepeating([this] { SyncGameData(); }, kGameDataSeconds, kGameDataSeconds);
}

void GameDataRequests::SyncPlayersOnline() {
  if (!ClientManager::SocketWelcomed()) return;
  StartRoutine(NetworkManager::Request(Constants::PLAYERS_ONLINE));
}

void GameDataRequests::SyncGameData() {
  if (!ClientManager::SocketWelcomed()) return;
  const platform::Clock::TimePoint now = platform::Clock::LocalNow();
  // The stamp starts at the clock's minimum, so the first pass is forced. After a forced pass at
  // 10:00:00, passes up to and including 12:00:00 are unforced, and the first one later than that
  // is forced again.
  const bool force = now > gameDataSyncTimestamp + kForcedSyncInterval;
  // The stamp moves when the forced pass begins, not when replies arrive. A failed reply is
  // therefore retried before the next forced pass only if its own check still finds the data
  // missing.
  if (force) gameDataSyncTimestamp = now;
  RefreshRoomCatalogue(force);
  RefreshCategories(force);
  RefreshPriceLists(force);
  RefreshLevelTable();
  RefreshChestPlacements(force);
  RefreshArenaLives(force);
}

void GameDataRequests::RefreshRoomCatalogue(bool force) {
  const GameDataTypeBO& data = UserPrefs::GameData;
  const platform::DateTime now = DateTimeExt::UtcNow();
  // One current room past its end date makes the whole catalogue stale, even with both lists
  // filled. The request repeats on each pass until UserPrefs no longer holds such a room.
  const bool eventEnded =
      data.Rotating && std::any_of(data.Rotating->begin(), data.Rotating->end(), [&](const GameDataBO& room) {
        return IsCurrentEvent(room) && room.EndDate < now;
      });
  if (!force && !Missing(data.Rotating) && !eventEnded && !Missing(data.FFA)) return;
  StartRoutine(NetworkManager::Request(Constants::GAME_DATA_URL));
  UpdateOnlineStatistics();
}

void GameDataRequests::RefreshCategories(bool force) {
  const auto& categories = UserPrefs::categories;
  // This one category serves as the sign of a complete list: categories that loaded without it are
  // asked for again.
  const bool hasTaunts =
      categories && std::any_of(categories->begin(), categories->end(),
                                [](const CategoriesBO& c) { return c.Name == "quorinTaunts"; });
  if (!force && hasTaunts) return;
  StartRoutine(NetworkManager::Request(Constants::GET_CATEGORIES, true));
}

void GameDataRequests::RefreshPriceLists(bool force) {
  // The state of `categoriesItem` alone decides for both price lists, which are requested
  // together.
  if (!force && !Missing(UserPrefs::categoriesItem)) return;
  StartRoutine(NetworkManager::Request(Constants::GET_LIST_COINS_MEM));
  StartRoutine(NetworkManager::Request(Constants::GET_LIST_CRYSTALS));
}

void GameDataRequests::RefreshLevelTable() {
  // The table does not change between releases: fetched only while missing.
  if (!ClientManager::SocketWelcomed() || !Missing(UserPrefs::LevelsInfo)) return;
  StartRoutine(NetworkManager::Request(Constants::GET_QUORIN_LEVELS));
}

void GameDataRequests::RefreshChestPlacements(bool force) {
  if (!force && !Missing(UserPrefs::chestPlacements)) return;
  StartRoutine(NetworkManager::Request(Constants::CHEST_PLACEMENTS));
}

void GameDataRequests::LivesUpdate(bool force) {
  RefreshArenaLives(force);
}

void GameDataRequests::RefreshArenaLives(bool force) {
  const auto& events = UserPrefs::GameData.Rotating;
  if (!events) return;
  // Zero stands both for lives not yet loaded and for lives used up, so at zero the server is
  // asked on every pass.
  if (!force && UserPrefs::RotatingLives.Lives != 0) return;
  // If several rooms are current, the last one's id is sent; if none is, the id stays 0.
  int eventId = 0;
  for (const GameDataBO& room : *events)
    if (IsCurrentEvent(room)) eventId = room.KolvisaGameTypeSettingsId;
  StartRoutine(
      NetworkManager::Request(Constants::ROTATING_GAME_DATA_LIVES, eventId, UserPrefs::MemberInfo.Id));
}
