// RunProgram, the one way programs are started, and the load-and-execute
// call with the Windows parameter block.
#include "frame/frame.h"
#include "launch/launch.h"
#include "launch/launch_internal.h"
#include "platform/dos/dos.h"
#include "platform/kernel/strings.h"
#include "platform/user/cursor.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

#include <cstring>

WORD DosLoadExec(LPCSTR lpProgram, const EXECPARAMBLOCK* lpBlock) {
    if (!lpBlock) return DOSERR_INVALID_FUNCTION;
    const BYTE* lpTail = NearPtr<const BYTE>(static_cast<LONG>(lpBlock->lpCmdTail));
    const auto* lpShow = NearPtr<const EXECSHOWBLOCK>(static_cast<LONG>(lpBlock->lpShowBlock));
    char szTail[257] = "";
    if (lpTail) {
        std::memcpy(szTail, lpTail + 1, lpTail[0]);
        szTail[lpTail[0]] = 0;
    }
    const WORD wShow = lpShow && lpShow->wTwo == 2 ? lpShow->wShow : SW_SHOWNORMAL;
    return DosExec(lpProgram, szTail, wShow);
}

WORD RunProgram(LPCSTR lpProgram, LPCSTR lpTail, WORD wShow) {
    // What the start answers is not looked at: a program that cannot start
    // is simply not there.
    StartProgram(lpProgram, lpTail, wShow);
    return 1;
}

WORD StartProgram(LPCSTR lpProgram, LPCSTR lpTail, WORD wShow) {
    LeaveZoom();
    BYTE abTail[1 + 255 + 1];
    const int cch = lstrlen(lpTail) & 0xFF;
    abTail[0] = static_cast<BYTE>(cch);
    if (cch) std::memcpy(abTail + 1, lpTail, cch);
    abTail[1 + cch] = 0x0D;
    EXECSHOWBLOCK show{2, wShow};
    EXECPARAMBLOCK block{};
    block.wEnvSeg = 0;
    block.lpCmdTail = static_cast<DWORD>(FarPtr(abTail));
    block.lpShowBlock = static_cast<DWORD>(FarPtr(&show));
    block.dwReserved = 0;

    // The wait cursor, then the arrow: not BeginWait and EndWait, which the
    // Run and Load commands hold around all their starts.
    SetCursor(hcurWait);
    const WORD wError = DosLoadExec(lpProgram, &block);
    SetCursor(LoadCursor(0, IDC_ARROW));
    return wError;
}
