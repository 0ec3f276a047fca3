// The set-up program's dialogs: 2 asks for the directory, 3 introduces the
// set-up and names the files, 4 shows what is being copied.
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/window.h"
#include "resources/setup/setup_resources.h"

namespace {

const DialogItem kCopyItems[] = {
    {"static", IDC_COPYPROMPT, "Enter name of directory to use for Corvane files", 8, 7, 208, 10, SS_CENTER},
    {"edit", IDC_TARGETDIR, "", 8, 21, 208, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"button", IDOK, "OK", 54, 41, 44, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"button", IDCANCEL, "Cancel", 132, 41, 48, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

// The file names are 52 units wide in the original layout; the system
// font here is wider for capitals than the period's, so each name takes
// the room up to the next column or the group box's edge.
const DialogItem kHelpItems[] = {
    {"static", IDC_HELPTEXT,
     "This program prepares Qel Corvane to run on your computer.  It copies the necessary files to the "
     "directory you specify.",
     7, 9, 148, 39, SS_LEFT},
    {"button", IDC_FILESGROUP, "Files Copied", 11, 51, 142, 44, BS_GROUPBOX},
    {"static", IDC_FILEREADME, "-README-.WRI", 21, 63, 66, 8, SS_LEFT | SS_NOPREFIX},
    {"static", IDC_FILECORVANECFG, "CORVANE.CFG", 90, 63, 62, 8, SS_LEFT | SS_NOPREFIX},
    {"static", IDC_FILECORVANEEXE, "CORVANE.EXE", 21, 73, 66, 8, SS_LEFT | SS_NOPREFIX},
    {"static", IDC_FILESAMPLE, "SAMPLE.TXT", 90, 73, 62, 8, SS_LEFT | SS_NOPREFIX},
    {"static", IDC_FILETESSMAREXE, "TESSMAR.EXE", 21, 83, 66, 8, SS_LEFT | SS_NOPREFIX},
    {"static", IDC_FILECONGRATS, "CONGRATS.TXT", 90, 83, 62, 8, SS_LEFT | SS_NOPREFIX},
    {"button", IDOK, "Continue", 30, 105, 42, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"button", IDCANCEL, "Quit", 92, 105, 42, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

const DialogItem kStatusItems[] = {
    {"static", IDC_STATUSTEXT, "", 1, 3, 228, 26, SS_CENTER | SS_NOPREFIX},
    {"button", IDCANCEL, "Cancel", 98, 31, 36, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
};

template <std::size_t N>
constexpr int Count(const DialogItem (&)[N]) {
    return static_cast<int>(N);
}

}  // namespace

const DialogTemplate dlgSetupCopy = {WS_POPUP | WS_DLGFRAME, 45, 37, 228, 63, nullptr, kCopyItems, Count(kCopyItems)};
const DialogTemplate dlgSetupHelp = {WS_POPUP | WS_CAPTION | WS_SYSMENU, 75, 42, 164, 129, "Setup",
                                     kHelpItems, Count(kHelpItems)};
const DialogTemplate dlgSetupStatus = {WS_POPUP | WS_CAPTION, 43, 49, 231, 49, "Setup", kStatusItems,
                                       Count(kStatusItems)};
