// What the core and the dialogs ask of the REST client, the reply parser, the game socket and the
// auth-service session built above them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/protocol/ReplyKinds.h"
#include "platform/engine/Event.h"
#include "platform/engine/Routine.h"

struct Endpoint;
struct MemberBO;

class NetworkLink {
 public:
  static constexpr std::string_view kName = "NetworkLink";
  virtual ~NetworkLink() = default;

  // One request of the REST client by its endpoint to the whole address, with its body; the
  // routine ends when the request has ended and its reply was parsed. Callers go through
  // Rest::Request (core/protocol/Rest.h).
  virtual platform::Routine Request(Endpoint endpoint, std::string url, std::string body) = 0;
  // Hands one reply to the reply parser with its kind. A reply the parser cannot use may throw;
  // callers that replay stored replies catch it.
  virtual void ParseResponse(const std::string& reply, ParserType kind) = 0;
  // Subscribes to the full member records the reply parser reads; the token removes the
  // subscription again.
  virtual platform::EventToken AddMemberUpdated(std::function<void(const MemberBO&)> handler) = 0;
  virtual void RemoveMemberUpdated(platform::EventToken token) = 0;
  // Sign-out's end of the game connection: the connection report and the socket closed with the
  // reason "Signing out", no reconnection, and no half frame kept for the next connection.
  virtual void SignOutGameSocket() = 0;
  // The connection statistics' round-trip samples as text (ConnectionHealthStatistics::
  // GetPingDataAsString); empty without the statistics.
  virtual std::string PingData() = 0;
  // Sign-out's end of the auth-service session: the services websocket shut and the token
  // forgotten, in memory and in the stored "ServiceToken".
  virtual void SignOutServices() = 0;
  // Sign-out's end of the promotions: no promotion list until the next promotion reply; its
  // popups go once they are closed.
  virtual void ClearPromoDeals() = 0;
  // Whether the promotion list is there and holds the store package id.
  virtual bool HasPromoDeal(std::string_view storePackageId) = 0;
  // Every promotion of the list offered again: the registry of shown ones reset, then the next
  // one shown.
  virtual void ShowPromoDeals() = 0;
  // ClientManager::HostAddress: the game server of the next connection; an open one stays.
  virtual void SetGameHost(std::string host) = 0;
};
