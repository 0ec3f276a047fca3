// Host file-system details of saving (see hostfile.h), through the DOS
// layer's services.
#include "store/hostfile.h"

#include "platform/dos/dos.h"
#include "platform/dos/file.h"
#include "platform/dos/paths.h"
#include "platform/kernel/diag.h"
#include "platform/kernel/strings.h"

BOOL IsSameFile(LPCSTR szPathA, LPCSTR szPathB) {
    BOOL fSame = FALSE;
    return DosSameFile(szPathA, szPathB, &fSame) == 0 && fSame;
}

BOOL CommitFile(HFILE hFile) {
    // The data and the directory it lies in, before it replaces anything; a
    // failed flush must be seen, and the duplicate's close alone would hide
    // it.
    if (DosCommitWithEntry(hFile) != 0) return FALSE;
    // Closing a duplicate handle commits the file, as DOS does it.
    HFILE hDup = DosDupHandle(hFile);
    if (hDup == HFILE_ERROR) return FALSE;
    return _lclose(hDup) != HFILE_ERROR;
}

HFILE OpenCfgFile(LPCSTR szName, OFSTRUCT* lpOf, WORD wFlags) {
    HFILE h = OpenFile(szName, lpOf, static_cast<WORD>(wFlags | OF_READWRITE));
    if (h == HFILE_ERROR && lpOf->nErrCode == DOSERR_ACCESS_DENIED)
        h = OpenFile(szName, lpOf, static_cast<WORD>((wFlags & ~OF_PROMPT) | OF_READ));
    return h;
}

const char* ConfigOpenFailure(LPCSTR szName, WORD wDosError) {
    WORD wAttr = 0;
    if (szName && DosGetFileAttr(szName, &wAttr) == 0 && (wAttr & FA_DIREC)) return "a directory, not a file";
    return qel::dos::ErrorText(wDosError ? wDosError : DOSERR_FILE_NOT_FOUND);
}

void ReportConfigProblem(LPCSTR szName, LPCSTR szWhy) {
    std::string full = szName && *szName ? szName : "(none)", host;
    WORD wIgnored = 0;
    if (szName && *szName) {
        qel::dos::FullDosPath(szName, full, wIgnored);
        if (qel::dos::DosToHostPath(szName, host, wIgnored)) host = " (" + host + ")";
    }
    qel::diag::Line("menu file %s%s: %s", full.c_str(), host.c_str(), szWhy);
}
