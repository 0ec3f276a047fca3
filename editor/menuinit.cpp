// The Edit menu follows the selection each time the menu opens: what needs
// a range, the clipboard or the caret is grayed without it, and the Edit
// Item entry names the kind of the one selected item.
#include "editor/editor.h"
#include "editor/editor_internal.h"
#include "frame/frame.h"
#include "platform/kernel/resource.h"
#include "platform/user/menu/menu.h"
#include "resources/editor/editor_resources.h"
#include "store/folderlock.h"
#include "store/store.h"

namespace {

WORD Gray(BOOL fGrayed) { return MF_BYCOMMAND | (fGrayed ? MF_GRAYED : MF_ENABLED); }

// The text for Edit Item: 502 or 503 for one selected item, else 501 (the
// entry then grayed).
WORD EditItemText() {
    if (wAnchor != wCurrent) return IDS_EDITITEM;
    LPCSTR szFailed = nullptr;
    WORD wText = IDS_EDITITEM;
    {
        FolderLock dir(hCurDir);
        MenuData* fprM = dir ? dir.Menu() : nullptr;
        if (!dir) szFailed = "InitTMMenu -- fprDir Lock Error";
        else if (!fprM) szFailed = "InitTMMenu -- fprMenu Lock Error";
        else if (wCurrent < dir.ItemCount())
            wText = (fprM->items[wCurrent].dwFlags & ITEM_PROGRAM) ? IDS_EDITPROGRAM : IDS_EDITFOLDER;
    }
    if (szFailed) LockError(szFailed);
    return wText;
}

}  // namespace

void InitTMMenu(HMENU hMenu) {
    const BOOL fNoRange = wAnchor == ANCHOR_DISABLED;
    EnableMenuItem(hMenu, IDM_CUT, Gray(fNoRange));
    EnableMenuItem(hMenu, IDM_COPY, Gray(fNoRange));
    EnableMenuItem(hMenu, IDM_CLEAR, Gray(fNoRange));

    const WORD wText = EditItemText();
    char sz[64];
    LoadString(hInst, wText, sz, sizeof sz);
    ModifyMenu(hMenu, IDM_EDITITEM, Gray(wText == IDS_EDITITEM) | MF_STRING, IDM_EDITITEM, sz);

    EnableMenuItem(hMenu, IDM_PASTE, Gray(hClip == 0));
    EnableMenuItem(hMenu, IDM_NEWITEM, Gray(wSelMode != SEL_CARET));
}
