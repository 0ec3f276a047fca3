// Host file-system details of saving (see hostfile.h), through the DOS
// layer's services.
#include "store/hostfile.h"

#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/file.h"
#include "platform/kernel/strings.h"

namespace {

BOOL Exists(LPCSTR szPath) {
    OFSTRUCT of{};
    return OpenFile(szPath, &of, OF_EXIST) != HFILE_ERROR;
}

}  // namespace

BOOL MakeTempNameBeside(LPCSTR szPath, LPCSTR szPrefix, LPSTR lpOut, int cbOut) {
    std::string dir(szPath);
    std::size_t cut = dir.find_last_of("\\:");
    dir = cut == std::string::npos ? std::string() : dir.substr(0, cut + 1);
    if (static_cast<int>(dir.size()) + lstrlen(szPrefix) + 9 >= cbOut) return FALSE;
    for (unsigned n = 1; n <= 0xFFFF; ++n) {
        char szName[32];
        wsprintf(szName, "%s%04X.TMP", szPrefix, n);
        std::string candidate = dir + szName;
        if (!Exists(candidate.c_str())) {
            lstrcpy(lpOut, candidate.c_str());
            return TRUE;
        }
    }
    return FALSE;
}

WORD DosRenameNoReplace(LPCSTR szFrom, LPCSTR szTo) {
    if (Exists(szTo)) return DOSERR_ACCESS_DENIED;
    return static_cast<WORD>(DosRename(szFrom, szTo));
}

BOOL IsSameFile(LPCSTR szPathA, LPCSTR szPathB) {
    BOOL fSame = FALSE;
    return DosSameFile(szPathA, szPathB, &fSame) == 0 && fSame;
}

BOOL CommitFile(HFILE hFile) {
    // The data and the name's directory entry; a failed flush must be seen,
    // and the duplicate's close alone would hide it.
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
