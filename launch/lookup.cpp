// Program lookup for Run... and Load...: the typed text split into
// commands, documents replaced by the programs WIN.INI associates with
// their extensions, and program names completed along the current
// directory and the PATH.
#include "launch/launch_internal.h"
#include "launch/runload.h"
#include "platform/dos/dos.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/strings.h"
#include "platform/user/msgbox/msgbox.h"
#include "resources/launch/runload_resources.h"
#include "store/store.h"

#include <cstring>

namespace {

// The program's own transfer area for its searches, so that nobody else's
// search is disturbed.
DOSDTA dtaLookup;

BOOL HasWildcard(LPCSTR lpName) { return std::strpbrk(lpName, "*?") != nullptr; }

// A document's name goes to its program as one argument. A character no
// DOS name holds (a control character, a double quote) would be taken
// apart by the split of the tail, so such a word is no document.
BOOL CanBeDocument(LPCSTR lpWord) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(lpWord); *p; ++p)
        if (*p < 0x20 || *p == '"') return FALSE;
    return TRUE;
}

// Copies at most CMD_FIELD - 1 characters of lpFrom after lpTo's text.
void AppendField(LPSTR lpTo, LPCSTR lpFrom) {
    const int cch = lstrlen(lpTo);
    lstrcpyn(lpTo + cch, lpFrom, CMD_FIELD - cch);
}

// A typed name probed as it stands: with an extension only under that name.
BOOL Probe(LPSTR lpName, BOOL fExtension) {
    return fExtension ? FileExists(lpName) != 0 : FindProgramExt(lpName) != 0;
}

void ReportNotFound(LPCSTR lpTyped) {
    LaunchMessageCaptioned(IDS_CANTFIND, lpTyped, MB_OK | MB_ICONEXCLAMATION, szProduct);
}

}  // namespace

WORD ParseCommands(LPCSTR lpText, CmdEntry* lpEntries, int n) {
    LPCSTR p = lpText ? lpText : "";
    for (int i = 0; i < n; ++i) {
        CmdEntry* e = &lpEntries[i];
        while (*p == ' ') ++p;
        // The first word in capitals; the extension starts after its last
        // "." that no "\" follows.
        int cch = 0, iExt = -1;
        for (; *p && *p != ' ' && *p != ','; ++p) {
            if (cch >= CMD_FIELD - 1) continue;
            const char c = *p >= 'a' && *p <= 'z' ? static_cast<char>(*p - 'a' + 'A') : *p;
            e->szProgram[cch++] = c;
            if (c == '.') iExt = cch;
            else if (c == '\\') iExt = -1;
        }
        e->szProgram[cch] = 0;

        char szAssoc[128] = "";
        if (iExt >= 0 && e->szProgram[iExt] && CanBeDocument(e->szProgram) &&
            GetProfileString("extensions", e->szProgram + iExt, "", szAssoc, sizeof szAssoc) > 0) {
            // A document: its program from the association, its name (with
            // the extension the association writes after "^") the parameters.
            lstrcpyn(e->szParams, e->szProgram, iExt);  // up to its last "."
            int j = 0;
            for (; szAssoc[j] && szAssoc[j] != '^' && szAssoc[j] != ' ' && j < CMD_FIELD - 1; ++j)
                e->szProgram[j] = szAssoc[j];
            e->szProgram[j] = 0;
            const char* lpCaret = std::strchr(szAssoc, '^');
            AppendField(e->szParams, lpCaret ? lpCaret + 1 : "");
            // The rest of the command is not the program's.
            while (*p && *p != ',') ++p;
        } else {
            // Parameters as typed, with the blank that ended the word.
            int k = 0;
            for (; *p && *p != ','; ++p)
                if (k < CMD_FIELD - 1) e->szParams[k++] = *p;
            e->szParams[k] = 0;
        }
        if (*p == ',') ++p;
    }
    return 1;
}

WORD FindCommands(CmdEntry* lpEntries, int n) {
    LPCSTR lpPath = DosGetEnv("PATH");
    return FindCommandsOnPath(lpEntries, n, lpPath ? lpPath : "");
}

WORD FindCommandsOnPath(CmdEntry* lpEntries, int n, LPCSTR lpPath) {
    for (int i = 0; i < n; ++i) {
        CmdEntry* e = &lpEntries[i];
        char szTyped[CMD_FIELD];
        lstrcpyn(szTyped, e->szProgram, sizeof szTyped);
        LPCSTR lpBase = szTyped;
        for (LPCSTR q = szTyped; *q; ++q)
            if (*q == '\\' || *q == ':') lpBase = q + 1;
        const BOOL fPath = lpBase != szTyped;
        const BOOL fExtension = std::strchr(lpBase, '.') != nullptr;

        // An empty command names nothing anywhere.
        BOOL fFound = szTyped[0] && Probe(e->szProgram, fExtension);
        // Along the PATH. An empty element is passed over: the current
        // directory has been searched already, and "\" and the name would
        // be the root instead.
        for (LPCSTR d = lpPath; szTyped[0] && !fFound && !fPath && *d;) {
            LPCSTR lpEnd = std::strchr(d, ';');
            if (!lpEnd) lpEnd = d + lstrlen(d);
            const int cchDir = static_cast<int>(lpEnd - d);
            const int cchName = lstrlen(szTyped);
            const BOOL fSlash = cchDir > 0 && d[cchDir - 1] == '\\';
            // A directory too long for the field is passed over rather than
            // probed under a name cut short.
            if (cchDir > 0 && cchDir + (fSlash ? 0 : 1) + cchName < CMD_FIELD) {
                std::memcpy(e->szProgram, d, cchDir);
                int k = cchDir;
                if (!fSlash) e->szProgram[k++] = '\\';
                lstrcpy(e->szProgram + k, szTyped);
                fFound = Probe(e->szProgram, fExtension);
            }
            d = *lpEnd ? lpEnd + 1 : lpEnd;
        }
        if (!fFound) {
            lstrcpyn(e->szProgram, szTyped, CMD_FIELD);
            ReportNotFound(szTyped);
            return 0;
        }
    }
    return 1;
}

WORD FindProgramExt(LPSTR lpName) {
    const int cch = lstrlen(lpName);
    // Room for ".EXE" in the field; a wildcard would find other names.
    if (cch + 4 >= CMD_FIELD || HasWildcard(lpName)) return 0;
    LPCSTR lpBase = lpName;
    for (LPCSTR q = lpName; *q; ++q)
        if (*q == '\\' || *q == ':') lpBase = q + 1;
    const int cchBase = lstrlen(lpBase);

    DOSDTA* lpSaved = DosGetDTA();
    DosSetDTA(&dtaLookup);
    lstrcpy(lpName + cch, ".*");
    enum { PIF = 1, COM = 2, EXE = 4, BAT = 8 };
    WORD wKinds = 0;
    BOOL fBare = FALSE;
    for (WORD wErr = DosFindFirst(lpName, 0); wErr == 0; wErr = DosFindNext()) {
        // "NAME.*" finds NAME with one extension, or NAME alone.
        if (lstrlen(dtaLookup.name) < cchBase) continue;
        LPCSTR lpExt = dtaLookup.name + cchBase;
        if (!*lpExt) fBare = TRUE;
        else if (lstrcmp(lpExt, ".PIF") == 0) wKinds |= PIF;
        else if (lstrcmp(lpExt, ".COM") == 0) wKinds |= COM;
        else if (lstrcmp(lpExt, ".EXE") == 0) wKinds |= EXE;
        else if (lstrcmp(lpExt, ".BAT") == 0) wKinds |= BAT;
    }
    DosSetDTA(lpSaved);
    LPCSTR lpKind = wKinds & PIF   ? "PIF"
                    : wKinds & COM ? "COM"
                    : wKinds & EXE ? "EXE"
                    : wKinds & BAT ? "BAT"
                                   : nullptr;
    if (lpKind) {
        lstrcpy(lpName + cch + 1, lpKind);
        return 1;
    }
    // A host program without extension, if it would run.
    lpName[cch] = 0;
    if (fBare && DosCanExecute(lpName) == 0) return 1;
    lpName[cch] = '.';
    return 0;
}

BOOL FileExists(LPCSTR lpName) {
    if (!lpName || HasWildcard(lpName)) return 0;
    DOSDTA* lpSaved = DosGetDTA();
    DosSetDTA(&dtaLookup);
    const WORD wErr = DosFindFirst(lpName, 0);
    DosSetDTA(lpSaved);
    return wErr == 0 ? -1 : 0;
}
