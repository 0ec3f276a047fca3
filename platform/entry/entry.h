// The program entry: main() picks the backend from the environment, prepares
// the platform and calls the program's WinMain.
//
//   QEL_BACKEND=headless|x11   default x11 when a display opens
//   QEL_SCREEN=WxH             headless screen size (default 640x480)
//   QEL_TRUECOLOR=1            headless display in true colour, not 16 colours
//   QEL_SCRIPT=FILE            automation script (headless; implies it)
//   QEL_BLTCOST=US             under a script, virtual microseconds per block transfer (100)
//   QEL_CMDSHOW=N              the show command WinMain gets (0..9; default SW_SHOWNORMAL),
//                              as a starting program passes it; not handed on
//
// On a shared display (X11) a first copy starts the MS-DOS Executive where
// none runs ([Qel] Executive=, executive.h).
//
// The DOS face: every program is also the DOS program that runs when it is
// started at the DOS prompt. main() calls DosMain instead of WinMain with
// QEL_BACKEND=dos (under QEL_SCRIPT on the headless console, else on the
// terminal), or when no QEL_BACKEND or QEL_SCRIPT is set, no display opens
// and standard input and output are a terminal. A program without a DOS
// face of its own gets the platform's (dosface.cpp), which says that it
// runs under the window system only.
//
// Exit status: WinMain's answer; 0 when the script ends; 3 when a script line
// fails; 1 when no backend can be opened. "--help" or "--version" as the
// first argument prints kProgramUsage or the version and ends with 0
// before anything else, without a display.
#pragma once

#include "platform/entry/usage.h"
#include "platform/types.h"

// Each program provides them.
int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
extern const qel::ProgramUsage kProgramUsage;
// The DOS face, a DOS program's main: argv[0] the program's own file as a
// DOS path (as DOS 3 gives it), then its arguments in DOS form. Answers the
// exit status. A program that defines it in its own sources replaces the
// platform's.
int DosMain(int argc, char** argv);
