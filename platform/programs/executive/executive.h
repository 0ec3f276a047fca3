// What other programs may know of the MS-DOS Executive, the platform's file
// manager: the title of its window and the menu commands it takes as
// WM_COMMAND (sent or posted from another program).
#pragma once

#include "platform/types.h"

inline constexpr char kExecutiveTitle[] = "MS-DOS Executive";

constexpr WORD EXEC_RUN = 54;         // "Run...": a command line, started normally
constexpr WORD EXEC_LOAD = 74;        // "Load...": a command line, started as an icon
constexpr WORD EXEC_ENDSESSION = 56;  // "End Session": every program on the display asked, then ended
constexpr WORD EXEC_FORMAT = 72;      // "Format Data Disk..."
constexpr WORD EXEC_SYSDISK = 73;     // "Make System Disk..."
