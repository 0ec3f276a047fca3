// The installer's texts, in code page 437: the picture of the Enter key is
// 11h C4h D9h. Screen texts start at the top left, so their first rows are
// empty lines; their lines stand five columns in, as the status line does.
#include "setup/dos/dossetup.h"

// Kept as a macro so that the literal joins its neighbours at compile time. A hex escape ends with
// its own literal, so no character after the picture can be drawn into it.
#define ENTER_KEY "\x11\xC4\xD9"

const char szLoading[] = "\nLoading, please wait...";

const char szIntro[] =
    "\n\n"
    "     SETUP prepares Qel Corvane to run on your computer.\n"
    "     It also helps you set up your disks in the most efficient way for:\n"
    "\n"
    "          - starting Qel Corvane\n"
    "          - running Windows applications\n"
    "\n"
    "     You should setup Windows first if you haven't already done so.\n"
    "\n\n";

const char szDiskTypeText[] =
    "\n\n"
    "     You can set up Qel Corvane to run from a floppy disk or\n"
    "     from a hard disk.  Please indicate the type of disk you want.\n"
    "\n\n";

// The default directory is spelled out in the wording, so a change of default has to be made here
// as well.
const char szDirectoryText[] =
    "\n\n"
    "     SETUP will now copy the Corvane files to your hard disk.\n"
    "     Please type below the full pathname of the directory\n"
    "     where you would like SETUP to put the Corvane files.\n"
    "\n"
    "     To accept \\WINDOWS\\CORVANE as the directory:\n"
    "          - press the " ENTER_KEY " key.\n"
    "\n"
    "     To specify a different directory:\n"
    "          - Use the Backspace key to delete characters\n"
    "          - Type the new directory name (for example: C:\\PROGRAMS)\n"
    "          - press the " ENTER_KEY " key.\n";

const char szNoDirectoryText[] =
    "\n\n"
    "     Setup is not able to create the directory you specified.  Please\n"
    "     specify another directory.\n"
    "\n"
    "     Please type the full pathname of a directory in which you would\n"
    "     like Setup to put the Corvane files (for example: C:\\WINDOWS\\CORVANE)\n"
    "     Then press the " ENTER_KEY " key.\n";

// No empty rows lead this text, because DiskPrompt sets the cursor to row 2 itself. Two lines fill
// rows 2 and 3; the drive's frame starts at row 5 and is drawn first, so a fourth line would
// overwrite it.
const char szReadDiskText[] =
    "     SETUP needs to read the Corvane program disk.\n"
    "     Please insert your Corvane Program disk into drive A:\n";
// CentredColumn places a title by its length: 21 characters give column 39 - 10 = 29.
const char szReadDiskTitle[] = "Put your Program disk";
const char szReadDiskSubtitle[] = "into drive A:";
// Without indentation or newline, since StatusLine already puts the cursor on column 5.
const char szNotProgramDisk[] = "The disk in drive A: is not the Corvane Program disk.";

const char szFormatText[] =
    "     The format procedure works by running your copy of the DOS utility\n"
    "     FORMAT.COM.  Please insert your DOS disk into drive A:\n";
const char szFormatTitle[] = "Put your DOS disk";
const char szFormatSubtitle[] = "into drive A:";
// The leading newline moves the text one row below the cursor. Through Report it would stand on
// row 23 and the key prompt on row 24, the last row StatusLine clears.
const char szNotDosDisk[] = "\n    The disk in A: isn't the DOS disk.";

const char szBlankDiskText[] =
    "     The SETUP program will write the Corvane files onto a blank\n"
    "     formatted disk.  Please insert a blank formatted disk into drive B:\n";
const char szBlankDiskTitle[] = "Insert a blank formatted disk";
const char szBlankDiskSubtitle[] = "into drive B:";
const char szDiskReady[] =
    "\n\n"
    "     Your new Corvane/Tessmar program disk is ready.  Please remove it\n"
    "     from drive B: and label it\n"
    "               \"Corvane/Tessmar Program disk\"\n"
    "\n\n";

// Centred by its own blanks; CentredColumn is local to screens.cpp.
const char szSetupMenuTitle[] = "\n\n                                   Setup Menu\n";
// Eight blanks line the note up with the left edge of the menu's frame (MENU_LEFT).
const char szSetupMenuNote[] = "        If this is the first time you have used Setup, do these in order.\n";

const char szNoMemory[] = "SETUP requires more memory";
const char szCopyingTo[] = "SETUP is copying files to %s";
const char szExists[] = "\"%s\" exists already - Replace?";
const char szSkipping[] = "Skipping file...";
// The source comes first, then the target; wsprintf takes its arguments in that order.
const char szCopying[] = "Copying %s to %s";
const char szCantOpen[] = "Couldn't open %s file.";
const char szCantCreate[] = "Couldn't create %s file.";
const char szCantWrite[] = "Couldn't write %s file.";
// Of this program's own: a read that fails, and a FORMAT.COM that does not
// start, are told too.
const char szCantRead[] = "Couldn't read %s file.";
const char szCantRun[] = "Couldn't run %s.";

// Report writes this straight after the message, so the newline is what puts it on a row of its
// own.
const char szPressAnyKey[] = "\n     Press any key to continue...";
// The longest reason has 28 characters, which makes 58 with this wording, well within
// ReportCriticalError's 128 bytes.
const char szDosError[] = "Sorry; a DOS error occurred: %s.";
// Indexed by the DOS critical error code, so the order is fixed: code 2 gives "Disk drive not
// ready". ReportCriticalError turns codes of 13 and above into 12, the general failure, which must
// stay last.
const char* const aszCriticalErrors[13] = {
    "Write protected diskette", "Unknown unit",     "Disk drive not ready",
    "Unknown command",          "Data read",        "Bad request structure length",
    "Seek error",               "Unknown media type", "Sector not found",
    "Printer out of paper",     "Write fault",      "Read fault",
    "General failure",
};

const char szSetUp[] = "\n\n     Corvane is set up to operate on your computer.\n\n";
const char szHardDiskDone[] =
    "     To start Microsoft Windows and run Corvane and Tessmar:\n"
    "          - From the Corvane directory, type CORVANE or TESSMAR\n"
    "          - Press the " ENTER_KEY " key\n";
// Of this program's own: the host's shell stays in its own directory, so
// the directory is named instead.
const char szInstalledIn[] = "\n     The Corvane directory: %s\n";
const char szFloppyDone[] =
    "     You can now start Windows and run Corvane and Tessmar.\n"
    "\n"
    "     To start Microsoft Windows:\n"
    "          - Put the Windows Startup disk in drive A:\n"
    "          - Put the Windows System disk in drive B:\n"
    "          - Type WIN\n"
    "          - Press the " ENTER_KEY " key\n"
    "          - When the Windows desktop appears, insert the Corvane Program disk\n"
    "            into drive A:\n"
    "          - Select the CORVANE.EXE or TESSMAR.EXE file from the MS-DOS\n"
    "            Executive window and run it.\n";
const char szNotSetUp[] =
    "\n\n"
    "     Qel Corvane is not set up yet.\n"
    "     Run Setup again before trying to execute Corvane.\n";

// The list ends with a null pointer, not with an empty name.
const char* const aszDosSetupFiles[] = {"-README-.WRI", "CORVANE.EXE", "CORVANE.CFG", "TESSMAR.EXE",
                                        "SAMPLE.TXT",   "CONGRATS.TXT", nullptr};

namespace {
// Keys must be capitals: KeyChoice raises a typed letter to upper case before comparing, so a
// small letter here would never match. Null lines are skipped when the table is drawn.
const KeyRow aDiskTypeRows[] = {
    {"Setup on a floppy disk", 'F', nullptr, nullptr},
    {"Setup on a hard disk", 'H', nullptr, nullptr},
    {"Quit", 'Q', nullptr, nullptr},
};
// DiskPrompt answers TRUE for 'C' alone, so the row that goes on must keep that key.
const KeyRow aContinueQuitRows[] = {{"Continue", 'C', nullptr, nullptr}, {"Quit", 'Q', nullptr, nullptr}};
const KeyRow aContinueMenuRows[] = {{"Continue", 'C', nullptr, nullptr},
                                    {"Return to Setup menu", 'M', nullptr, nullptr}};
// A line below a choice is indented by three and has 49 columns before the frame's edge. "Corvane
// disk." stands apart because the whole sentence would need 58; longer text isn't cut but pushes
// the border out.
const KeyRow aSetupMenuRows[] = {
    {"Format blank disk", 'F', "Allows you to prepare new disks for use.", nullptr},
    {"Set up Corvane disks", 'S', "Allows you to make a working copy of your", "Corvane disk."},
    {"Quit", 'Q', nullptr, nullptr},
};
}  // namespace

// The row count is written by hand and must match the array, as KeysOf and AppendKeyTable trust
// it. The default must be the key of one of the rows: Enter returns it unchecked, and the cursor
// marker goes into the row whose key equals it.
const KeyTable ktDiskType = {aDiskTypeRows, 3, 'H', FALSE};
const KeyTable ktContinueQuit = {aContinueQuitRows, 2, 'C', FALSE};
const KeyTable ktContinueMenu = {aContinueMenuRows, 2, 'C', FALSE};
// TRUE selects the menu's layout: wider, further left, an empty row between choices and no "When
// you're ready:" beside it.
const KeyTable ktSetupMenu = {aSetupMenuRows, 3, 'S', TRUE};
