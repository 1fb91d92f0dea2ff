// The report of one game-socket connection: when it started and ended, why it ended, the game that
// was on and every application pause in between. Dates are UTC in the general invariant form
// "MM/dd/yyyy HH:mm:ss"; a text never set stays empty.
#pragma once

#include <string>
#include <vector>

#include "core/records/JsonFields.h"

struct PauseLogInterval {
  std::string pause;
  std::string resume;
  std::string pauseTotalSeconds;

  JSON_FIELDS(PauseLogInterval, pause, resume, pauseTotalSeconds)
};

struct ConnectionDataLog {
  std::string gameSessionID;
  int gameSessionConnectionCounter = 0;
  // The live table's game id when the connection closed, -1 outside a game.
  int gameID = -1;
  std::string startConnection;
  std::string endConnection;
  std::string endConnectionReason;
  // Whole seconds between the two date texts.
  std::string connectionTotalSeconds;
  std::vector<PauseLogInterval> pauses;

  JSON_FIELDS(ConnectionDataLog, gameSessionID, gameSessionConnectionCounter, gameID, startConnection,
              endConnection, endConnectionReason, connectionTotalSeconds, pauses)
};
