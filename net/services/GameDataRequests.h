// Keeps the back end's shared catalogues fresh while the game socket is connected: the room
// catalogue, the store categories and price lists, the level table, the chest placements, the
// arena lives, the online counts, and the signed-in member's record and closet. It only starts
// requests; their replies reach UserPrefs through the reply parser. The periodic work starts at
// every connection of the game socket and stops at every disconnect. Main thread, except the
// connect handler, which only posts the refresh to the main thread.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/SingletonBase.h"
#include "net/parse/ParseManager.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class ClientManager;

class GameDataRequests : public SingletonBase<GameDataRequests> {
 public:
  static constexpr double kPlayersOnlineSeconds = 20;
  static constexpr double kGameDataSeconds = 15;
  // Local-clock time after which a game-data pass refreshes everything again.
  static constexpr std::chrono::hours kForcedSyncInterval{2};

  // When the last forced refresh began; survives reconnections.
  platform::Clock::TimePoint gameDataSyncTimestamp = platform::Clock::TimePoint::min();

  // The member record and/or the closet, started at once when the socket is welcomed, a member
  // is signed in and the login was approved; otherwise nothing.
  void SyncMemberData(bool includeCloset, bool includeProfile);
  // The same gate and requests, the closet only after the member request has ended. The caller
  // runs it on its own component.
  platform::Routine SyncMemberDataRoutine(bool includeCloset, bool includeProfile);
  // The arena lives of the running event, asked when arena rooms exist; without `force` only while
  // no lives are known.
  void LivesUpdate(bool force);
  // The players and games per game type, with no gate; the caller may wait for the handle.
  platform::RoutineHandle UpdateOnlineStatistics();

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  static bool MemberSyncAllowed();

  void Subscribe(ClientManager* client);
  void Unsubscribe();
  void StopTimers();

  void FullSync();
  void SyncPlayersOnline();
  void SyncGameData();
  void RefreshRoomCatalogue(bool force);
  void RefreshCategories(bool force);
  void RefreshPriceLists(bool force);
  void RefreshLevelTable();
  void RefreshChestPlacements(bool force);
  void RefreshArenaLives(bool force);

  platform::RoutineHandle StartMemberRequest();
  void StartClosetRequest();

  platform::Ref<ClientManager> client_;
  platform::EventToken connectedToken_ = 0;
  platform::EventToken disconnectedToken_ = 0;
  bool warnedNoClient_ = false;
  platform::InvokeHandle playersOnlineTimer_ = 0;
  platform::InvokeHandle gameDataTimer_ = 0;
};
