// What `corvane-setup --help` says.
#include "platform/entry/entry.h"

// Holds the texts of the --help output as one constant. They repeat facts kept elsewhere: the
// default directory is szInitialTargetDir and the six file names are those of aszSetupFiles, both
// in setup/startup.cpp, while the exit status is the message loop's result handed on by WinMain. A
// change to one of these has to be made here by hand as well.
const qel::ProgramUsage kProgramUsage{
    "corvane-setup",
    "the set-up program of the Corvane shell (SETUP.EXE of its disk).",
    "",
    "Shows the product's title screen, then asks whether to go on and into\n"
    "which directory (C:\\WINDOWS\\CORVANE unless another is typed; the\n"
    "directory above it must exist), and copies the six files of the program\n"
    "disk there from the root of drive A:: CORVANE.EXE, CORVANE.CFG,\n"
    "TESSMAR.EXE, SAMPLE.TXT, CONGRATS.TXT and -README-.WRI, each with its date.\n"
    "A file already there is replaced only when you say so. It writes no\n"
    "other file, WIN.INI neither.\n"
    "\n"
    "Drive A:: when the program lies in a directory that holds CORVANE.EXE (the\n"
    "disk as a directory: installed, the disk comes with it) and neither\n"
    "WIN.INI's [Qel] DriveA= nor QEL_DRIVE_A names drive A:, A: is that\n"
    "directory; otherwise A: is what they name.\n"
    "\n"
    "Exit status: 0 the files are installed; 1 nothing was installed, as you\n"
    "chose (Quit, Cancel); 2 the installation failed (the directory, the\n"
    "memory, a file that could not be read or written).\n"};
