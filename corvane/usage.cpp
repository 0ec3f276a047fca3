// What `corvane --help` says.
#include "platform/entry/entry.h"

// Holds the program's help as constant data with no logic: four strings fill one record in order,
// first the name, then a short description, the argument pattern and the long text. The long text
// is a run of adjacent literals that the language joins into one, so a comma slipped between two
// of them would split it into separate initializers.
const qel::ProgramUsage kProgramUsage{
    "corvane",
    "the menu shell.",
    "[MENU[.CFG]]",
    "Shows the menu of one configuration file and starts its programs.\n"
    "\n"
    "MENU is the menu file (a configuration file the menu editor or corvane-cfg\n"
    "wrote), as a DOS name (C:\\MENUS\\WORK) or a host path (./work.cfg); \".CFG\"\n"
    "is added to a name without an extension. Without MENU: CORVANE.CFG beside\n"
    "the program. Only a first argument of exactly --help or --version is an\n"
    "option: a menu file of such a name is given by its path, ./--help for\n"
    "--help.CFG, ./--help. for a file named --help.\n"
    "\n"
    "The shell writes nothing but its WIN.INI setting [Corvane] Minimize=yes|no\n"
    "(the Run dialog's \"Minimize Corvane\"), read at start and written back at\n"
    "exit. It reads [intl] iDate, iTime, s1159, s2359 and sTime for its clock\n"
    "line, and, for File Run... and Load..., [extensions] (a document's program:\n"
    "txt=xdg-open ^.txt) and PATH.\n"
    "\n"
    "What the screen does not show (a program that did not start, a menu file\n"
    "that did not open) is told on standard error.\n"};
