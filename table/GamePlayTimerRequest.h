// What a running turn at the table waits for.
#pragma once

enum class GamePlayTimerRequest { CHOOSE_BET = 0, CHOOSE_SUIT = 1, PLAYING_STATE = 2, NONE = 3 };
