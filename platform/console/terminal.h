// The console on the host's terminal (standard input and output).
//
// Over a terminal with a terminfo entry the screen is drawn full-screen
// from the first use of the video BIOS, through terminfo (cursor
// addressing, clear, attributes, the keypad's sequences), clipped to a
// terminal smaller than the screen. Keys are read in raw mode, which is
// given back on every way out: the program's end, SIGINT, SIGTERM, SIGHUP
// and SIGQUIT (after which the signal ends the program as it would have),
// SIGTSTP (raw again, and the screen drawn again, on SIGCONT). Code page
// 437 shows as Unicode in a UTF-8 locale, else as ASCII.
//
// Without a terminal or a terminfo entry (output to a pipe, TERM unknown),
// text written through DOS goes out as it is written, and once the video
// BIOS is used the screen's rows are printed whenever the program waits
// for a key and at its end; keys are the bytes of standard input.
#pragma once

#include <memory>

#include "platform/console/device.h"

namespace qel::console {

std::unique_ptr<ConsoleDevice> OpenTerminalConsole(int inFd, int outFd);

}  // namespace qel::console
