// Format Data Disk... and Make System Disk...: the drive (A: or B:) asked,
// then the host command that WIN.INI's [Qel] section names for the job
// (FormatCommand=, SystemDiskCommand=) run with the drive's host directory
// as its last argument. Without such a command nothing is done: this
// program never erases anything by itself.
#include "platform/programs/executive/executive_internal.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/dos/cmdline.h"
#include "platform/dos/drives.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/strings.h"
#include "platform/user/controls/controls.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox/msgbox.h"
#include "platform/user/window.h"

extern char** environ;

namespace {

struct DiskJob {
    WORD wCmd;
    const char* szCaption;
    const char* szKey;   // the [Qel] key naming the host command
    const char* szWhat;  // "format a disk", in the messages
};
constexpr DiskJob kJobs[] = {
    {EXEC_FORMAT, "Format Data Disk", "FormatCommand", "format a disk"},
    {EXEC_SYSDISK, "Make System Disk", "SystemDiskCommand", "make a system disk"},
};

char chDrive;

BOOL DRIVEDLGPROC(HWND hDlg, WORD message, WORD wParam, LONG lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowText(hDlg, NearPtr<const DiskJob>(lParam)->szCaption);
        CheckRadioButton(hDlg, ID_DRIVEA, ID_DRIVEB, ID_DRIVEA);
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK) {
            chDrive = IsDlgButtonChecked(hDlg, ID_DRIVEB) ? 'B' : 'A';
            EndDialog(hDlg, 1);
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            EndDialog(hDlg, 0);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// Runs the command and waits for it; its exit status, or -1 when it could
// not be started.
int RunHostCommand(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

void DiskCommand(WORD wCmd) {
    const DiskJob* job = wCmd == EXEC_FORMAT ? &kJobs[0] : &kJobs[1];
    if (DialogBoxParam(hInstExec, MAKEINTRESOURCE(DLG_DRIVE), IsIconic(hwndExec) ? 0 : hwndExec, DRIVEDLGPROC,
                       FarPtr(job)) != 1)
        return;
    char szText[400];
    const std::string command = qel::profile::HostString(job->szKey, "");
    std::vector<std::string> args = qel::dos::SplitCommandTail(command);
    if (args.empty()) {
        wsprintf(szText,
                 "This computer has no command set up to %s in drive %c:.\n\n"
                 "Name one in WIN.INI, section [Qel], as %s=.",
                 job->szWhat, chDrive, job->szKey);
        ExecMessage(szText, MB_OK | MB_ICONINFORMATION);
        return;
    }
    const auto drive = qel::dos::GetDrive(chDrive);
    if (!drive || !drive->assigned) {
        wsprintf(szText,
                 "Drive %c: is not set up on this computer.\n\n"
                 "Name its directory in WIN.INI, section [Qel], as Drive%c=.",
                 chDrive, chDrive);
        ExecMessage(szText, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    args.push_back(drive->root);
    HCURSOR hcurOld = SetCursor(LoadCursor(0, IDC_WAIT));
    const int status = RunHostCommand(args);
    SetCursor(hcurOld);
    if (status == 0) {
        wsprintf(szText, "Drive %c: is done.", chDrive);
        ExecMessage(szText, MB_OK | MB_ICONINFORMATION);
    } else if (status < 0) {
        wsprintf(szText, "Cannot start %s, the command for drive %c:.", static_cast<LPCSTR>(args[0].c_str()),
                 chDrive);
        ExecMessage(szText, MB_OK | MB_ICONEXCLAMATION);
    } else {
        wsprintf(szText, "The command for drive %c: failed (status %d).", chDrive, status);
        ExecMessage(szText, MB_OK | MB_ICONEXCLAMATION);
    }
}
