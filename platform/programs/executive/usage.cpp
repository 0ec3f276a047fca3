// What `qel-executive --help` says.
#include "platform/entry/entry.h"

const qel::ProgramUsage kProgramUsage{
    "qel-executive",
    "the MS-DOS Executive, the platform's own file manager.",
    "",
    "Lists the current directory and starts programs through DOS; its menus\n"
    "hold Run..., Load..., End Session and the disk commands. One runs on\n"
    "each display: the platform starts it as an icon beside the shell or the\n"
    "editor where none runs, and the shell hands it the Special menu's\n"
    "commands. It takes no arguments.\n"};
