// DlgDirList and DlgDirSelect: a dialog's list box as a directory browser
// over the DOS layer.
#include <cctype>
#include <cstring>
#include <string>

#include "platform/dos/dos.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/user.h"

namespace {

// Lets a list box serve as a directory browser. DlgDirList splits a path into drive, directory and
// pattern, makes that drive and directory current in the DOS layer, and has the list box fill
// itself from the bare pattern. DlgDirSelectEx turns the selected entry back into path text. The
// listing and the path display both depend on the current drive and directory, so those must
// change first.
bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

std::string CurrentPath() {
    char dir[128] = {};
    int drive = DosGetCurrentDisk();
    // Drive 0 asks for the current drive. The answer has no leading backslash, so it is added
    // here, and an empty answer (the root) gives "C:\".
    DosGetCurrentDirEx(0, dir, sizeof dir);
    std::string out;
    out += static_cast<char>('A' + drive);
    out += ":\\";
    out += dir;
    return out;
}

bool IsDirectory(const std::string& path) {
    WORD attr = 0;
    return DosGetFileAttr(path.c_str(), &attr) == 0 && (attr & FA_DIREC);
}

}  // namespace

int DlgDirList(HWND hDlg, LPSTR lpPathSpec, int nIDListBox, int nIDStaticPath, WORD wFileType) {
    std::string path = lpPathSpec ? lpPathSpec : "";
    // Leading and trailing blanks are no part of a path.
    while (!path.empty() && path.front() == ' ') path.erase(path.begin());
    while (!path.empty() && path.back() == ' ') path.pop_back();

    int drive = -1;
    std::string rest = path;
    if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
        drive = std::toupper(static_cast<unsigned char>(rest[0])) - 'A';
        rest = rest.substr(2);
    }
    std::string dir, pattern;
    auto slash = rest.find_last_of("\\/");
    if (slash == std::string::npos) {
        pattern = rest;
    } else {
        // A slash at the very front means the root and must stay "\", since an empty dir means no
        // change of directory. "C:\WORK\*.TXT" gives drive 2, dir "\WORK" and pattern "*.TXT".
        dir = slash == 0 ? std::string("\\") : rest.substr(0, slash);
        pattern = rest.substr(slash + 1);
    }
    std::string drivePrefix = drive >= 0 ? std::string(1, static_cast<char>('A' + drive)) + ":" : "";
    // "C:\WORK" was split into dir "\" and pattern "WORK". If C:\WORK is a directory, dir becomes
    // "\WORK" and the pattern "*.*"; otherwise WORK stays a file name to look for.
    if (!pattern.empty() && !HasWildcard(pattern)) {
        // A name without wildcards that is a directory lists that directory.
        std::string candidate = drivePrefix + (dir.empty() ? "" : (dir == "\\" ? dir : dir + "\\")) + pattern;
        if (IsDirectory(candidate)) {
            dir = dir.empty() ? pattern : (dir == "\\" ? "\\" + pattern : dir + "\\" + pattern);
            pattern = "*.*";
        }
    }
    if (pattern.empty()) pattern = "*.*";

    // Change drive and directory; on failure put both back and change nothing.
    int oldDrive = DosGetCurrentDisk();
    char oldDir[128] = {};
    DosGetCurrentDirEx(0, oldDir, sizeof oldDir);
    auto restore = [&] {
        DosSelectDisk(oldDrive);
        std::string back = std::string(1, static_cast<char>('A' + oldDrive)) + ":\\" + oldDir;
        DosChangeDir(back.c_str());
    };
    if (drive >= 0) {
        char probe[128];
        // This call counts drives from 1, so C: (2 here) is asked for as 3. Nothing has changed
        // yet, so failure needs no restore.
        if (DosGetCurrentDirEx(drive + 1, probe, sizeof probe) != 0) return FALSE;
        DosSelectDisk(drive);
        // Reading the drive back shows whether the selection took effect.
        if (DosGetCurrentDisk() != drive) {
            restore();
            return FALSE;
        }
    }
    if (!dir.empty()) {
        std::string target = drivePrefix + dir;
        if (DosChangeDir(target.c_str()) != 0) {
            restore();
            return FALSE;
        }
    }
    // The pattern itself must be searchable (a bad name fails the listing).
    DOSDTA dta{};
    // The search writes its result to the current DTA. The program's own is put back before any
    // return, so that it never points at this local.
    DOSDTA* oldDta = DosGetDTA();
    DosSetDTA(&dta);
    WORD e = DosFindFirst(pattern.c_str(), 0);
    DosSetDTA(oldDta);
    // Finding no match is no error: the list just stays without files.
    if (e != 0 && e != DOSERR_FILE_NOT_FOUND && e != DOSERR_NO_MORE_FILES) {
        restore();
        return FALSE;
    }

    if (nIDListBox) {
        HWND list = GetDlgItem(hDlg, nIDListBox);
        if (!list) {
            restore();
            return FALSE;
        }
        SendMessage(list, WM_SETREDRAW, FALSE, 0);
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        // The pattern carries no path, so it is matched in the directory made current above.
        SendMessage(list, LB_DIR, static_cast<WORD>(wFileType & ~DDL_POSTMSGS), FarPtr(pattern.c_str()));
        SendMessage(list, WM_SETREDRAW, TRUE, 0);
    }
    if (nIDStaticPath) SetDlgItemText(hDlg, nIDStaticPath, CurrentPath().c_str());
    if (lpPathSpec) std::strcpy(lpPathSpec, pattern.c_str());  // never longer than the path it came from
    return TRUE;
}

BOOL DlgDirSelectEx(HWND hDlg, LPSTR lpString, int nCount, int nIDListBox) {
    if (!lpString || nCount <= 0) return FALSE;
    // Emptied first, so a failure leaves "" behind. FALSE with text in the buffer means a plain
    // file.
    lpString[0] = 0;
    HWND list = GetDlgItem(hDlg, nIDListBox);
    if (!list) return FALSE;
    LONG i = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (i < 0) return FALSE;
    LONG len = SendMessage(list, LB_GETTEXTLEN, static_cast<WORD>(i), 0);
    if (len < 0) return FALSE;
    // One extra byte takes the terminator that LB_GETTEXT writes; the resize below drops it again.
    std::string t(static_cast<size_t>(len) + 1, '\0');
    SendMessage(list, LB_GETTEXT, static_cast<WORD>(i), FarPtr(t.data()));
    t.resize(static_cast<size_t>(len));
    std::string out;
    BOOL isDir = FALSE;
    // Drives must be tested before directories: "[-C-]" gives "C:" here, but the next branch would
    // make it "-C-\".
    if (t.size() == 5 && t[0] == '[' && t[1] == '-' && t[3] == '-' && t[4] == ']') {
        out = std::string(1, t[2]) + ":";
        isDir = TRUE;
    } else if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
        out = t.substr(1, t.size() - 2) + "\\";
        isDir = TRUE;
    } else {
        out = t;
    }
    // The size leaves out the terminator: "WORK\" has 5 characters and needs nCount of at least 6.
    if (out.size() >= static_cast<size_t>(nCount)) return FALSE;
    std::memcpy(lpString, out.c_str(), out.size() + 1);
    return isDir;
}

BOOL DlgDirSelect(HWND hDlg, LPSTR lpString, int nIDListBox) {
    return DlgDirSelectEx(hDlg, lpString, 80, nIDListBox);
}
