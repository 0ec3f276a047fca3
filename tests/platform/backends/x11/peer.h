// What the message tests' other program does with the commands it is sent.
#pragma once

#include "platform/types.h"

constexpr WORD PEER_DOUBLE = 1;    // answers lParam * 2
constexpr WORD PEER_HANG = 2;      // stops reading its events for good
constexpr WORD PEER_DIE = 3;       // ends at once, without an answer
constexpr WORD PEER_ASK_BACK = 4;  // sends PEER_TESTER_CMD to the window PEER_TESTER; answers its answer + 1
constexpr WORD PEER_TESTER_CMD = 10;
inline constexpr char PEER_TESTER[] = "Tester";
