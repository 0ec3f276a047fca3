// What `tessmar --help` says.
#include "platform/entry/entry.h"

// Supplies fixed help text as four strings: program name, purpose, argument pattern and
// description. They are matched to fields by position, so their order matters. The description's
// adjacent literals join into one string, so each line needs its own \n, and a DOS path's
// backslash is written twice.
const qel::ProgramUsage kProgramUsage{
    "tessmar",
    "the menu editor of the Corvane shell.",
    "[FILE[.CFG]]",
    "Shows a menu of the shell as something to edit: an insertion caret\n"
    "between the items, or a range of selected items. Items are made, cut,\n"
    "copied, pasted and removed, and the menu is saved as a whole new\n"
    "configuration file that the shell reads.\n"
    "\n"
    "FILE is the configuration file to edit, as a DOS name (C:\\MENUS\\WORK) or a\n"
    "host path (./work.cfg); \".CFG\" is added to a name without an extension.\n"
    "Without FILE: CORVANE.CFG beside the program. A file that cannot be\n"
    "opened leaves the editor on a new, empty menu. Only a first argument of\n"
    "exactly --help or --version is an option: a file of such a name is given\n"
    "by its path, ./--help for --help.CFG.\n"
    "\n"
    "The editor reads WIN.INI's [intl] iDate, iTime, s1159, s2359 and sTime\n"
    "for its clock line.\n"};
