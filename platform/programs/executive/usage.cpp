// What `qel-executive --help` says.
#include "platform/entry/entry.h"

// Constant help record for the Executive: its name, a one-line summary, the argument pattern and
// the body. The body's adjacent literals join into one string, so line breaks come only from the
// written \n.
const qel::ProgramUsage kProgramUsage{
    "qel-executive",
    "the MS-DOS Executive, the platform's own file manager.",
    "[PROGRAM [ARGUMENT...]]",
    "Lists the current directory and starts programs through DOS; its menus\n"
    "hold Run..., Load..., End Session and the disk commands. One runs on\n"
    "each display: the platform starts it as an icon beside the shell or the\n"
    "editor where none runs, and the shell hands it the Special menu's\n"
    "commands. PROGRAM, when given, is started beside it once its window\n"
    "shows, with the ARGUMENTs as its command tail (WIN.COM's session starts\n"
    "it so).\n"};
