// The process behind an X client, through the X-Resource extension, for
// programs that do not set _NET_WM_PID themselves. Kept apart: Xlib's
// internal header defines many short macros.
#include <cstring>
#include <vector>

#include <X11/Xlibint.h>
#include <X11/extensions/XResproto.h>

namespace qel::x11 {

int ClientPidOf(Display* dpy, unsigned long xid) {
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(dpy, XRES_NAME, &opcode, &event, &error)) return 0;
    LockDisplay(dpy);
    xXResQueryClientIdsReq* req;
    GetReqExtra(XResQueryClientIds, sz_xXResClientIdSpec, req);
    req->reqType = static_cast<CARD8>(opcode);
    req->XResReqType = X_XResQueryClientIds;
    req->numSpecs = 1;
    xXResClientIdSpec clientId;
    clientId.client = static_cast<CARD32>(xid);
    clientId.mask = X_XResLocalClientPIDMask;
    std::memcpy(reinterpret_cast<char*>(req) + sz_xXResQueryClientIdsReq, &clientId, sz_xXResClientIdSpec);
    xXResQueryClientIdsReply rep;
    int pid = 0;
    if (_XReply(dpy, reinterpret_cast<xReply*>(&rep), 0, xFalse)) {
        std::vector<CARD32> body(rep.length);
        if (rep.length) _XRead(dpy, reinterpret_cast<char*>(body.data()), rep.length * 4);
        // Each value: the client id (2 words), a length in bytes, then the value.
        std::size_t at = 0;
        for (CARD32 i = 0; i < rep.numIds && at + 3 <= body.size(); ++i) {
            CARD32 mask = body[at + 1], len = body[at + 2];
            at += 3;
            std::size_t words = (len + 3) / 4;
            if (mask == X_XResLocalClientPIDMask && words >= 1 && at < body.size())
                pid = static_cast<int>(body[at]);
            at += words;
        }
    }
    UnlockDisplay(dpy);
    SyncHandle();
    return pid;
}

}  // namespace qel::x11
