// DLGEDITITEM, dialogs 16 (a program item) and 19 (a folder item): the
// item's texts, selection key, password, flags, help screen, icon colour
// and icon, and a folder item's menu title. Nothing stays locked between
// messages: the item is read at the opening and written at Ok, and the
// icon the dialog works on stays the dialog's until then, so that the list
// painted behind it, and Cancel, find the item as it was.
#include <cstdio>
#include <cstring>

#include "editor/editor.h"
#include "editor/editor_internal.h"
#include "editor/itemdlg.h"
#include "frame/frame.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/resource.h"
#include "platform/kernel/strings.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/msgbox/msgbox.h"
#include "platform/user/scroll.h"
#include "platform/user/window.h"
#include "resources/editor/editor_resources.h"
#include "store/blocklock.h"
#include "store/fields.h"
#include "store/folderlock.h"
#include "store/store.h"

HANDLE hOldIcon;
HANDLE hWorkIcon;
HANDLE hSavedIcon;
std::int16_t wRed, wGreen, wBlue;
COLORREF rgbIcon;
COLORREF rgbShown;
HANDLE hLong;
LPCSTR lpszStoredHelp = "";

namespace {

// The text fields and the item fields they edit, in the order Ok appends
// them; the limits and the upper-casing are the item-field table's.
struct TextField {
    WORD wId;
    ItemField field;
};
constexpr TextField kBothFields[] = {{IDC_ITEMNAME, F_NAME}, {IDC_ITEMDESC, F_DESCRIPTION}};
constexpr TextField kProgramFields[] = {
    {IDC_ITEMDIR, F_DIRECTORY}, {IDC_ITEMPROGRAM, F_PROGRAM}, {IDC_ITEMPARAMS, F_PARAMS},
    {IDC_ITEMPROMPT, F_PROMPT}, {IDC_ITEMFILES, F_FILES}};
constexpr WORD kBars[3] = {IDC_RED, IDC_GREEN, IDC_BLUE};
constexpr int TEXT_MAX = 128;  // the longest field

// The item as the dialog opened, copied out of its folder.
ItemSnapshot snapItem;
// The password buffers: the text and its scrambled form.
BYTE abPwText[30];
BYTE abPwScrambled[30];
WORD wCount;  // where Ok writes the next text
// A folder item's menu title as it opened: an unchanged title is not
// appended again, or every Ok would grow its folder's string space.
char szOpenTitle[MENUTITLE_MAX + 1];

BOOL IsProgram() { return wEditKind == EDIT_PROGRAM; }

// Lock failures of the item's own records: no caption of their own.
void ItemLockError(LPCSTR szWhat) { MessageBox(hwndMain, szWhat, nullptr, MB_OK); }
void TessmarError(LPCSTR szWhat) { MessageBox(hwndMain, szWhat, szProduct, MB_OK); }

void FreeBlock(HANDLE& h) {
    if (h) GlobalFree(h);
    h = 0;
}

// Every way the dialog ends without a change: the item keeps its icon.
void EndCancelled(HWND hDlg) {
    FreeBlock(hWorkIcon);
    FreeBlock(hSavedIcon);
    FreeBlock(hLong);
    hOldIcon = 0;
    explicit_bzero(abPwText, sizeof abPwText);
    explicit_bzero(abPwScrambled, sizeof abPwScrambled);
    EndDialog(hDlg, 0);
}

COLORREF ColourOf(HANDLE hIcon) {
    BlockLock<ICONBLOCK> icon(hIcon);
    return icon ? icon->rgbColour & 0x00FFFFFF : 0;
}

void ShowPreview(HWND hDlg) { SendDlgItemMessage(hDlg, IDC_PREVIEW, WM_USER, hWorkIcon, 0); }

// The components and their bars follow a colour.
void SetComponents(HWND hDlg, COLORREF rgb) {
    wRed = GetRValue(rgb);
    wGreen = GetGValue(rgb);
    wBlue = GetBValue(rgb);
    const std::int16_t* aw[3] = {&wRed, &wGreen, &wBlue};
    for (int i = 0; i < 3; ++i) SetScrollPos(GetDlgItem(hDlg, kBars[i]), SB_CTL, *aw[i], TRUE);
}

COLORREF NearestShown(HWND hDlg, COLORREF rgb) {
    HWND hPreview = GetDlgItem(hDlg, IDC_PREVIEW);
    HDC hdc = GetDC(hPreview);
    const COLORREF rgbNear = GetNearestColor(hdc, rgb);
    ReleaseDC(hPreview, hdc);
    return rgbNear & 0x00FFFFFF;
}

// One step of a colour bar. FALSE when the dialog has ended (no memory for
// the icon a coloured default icon becomes).
BOOL ColourStep(HWND hDlg, WORD wBar, WORD wCode, int nPos) {
    std::int16_t* pw = wBar == IDC_RED ? &wRed : wBar == IDC_GREEN ? &wGreen : &wBlue;
    int v = *pw;
    switch (wCode) {
    case SB_LINEUP: v -= 1; break;
    case SB_LINEDOWN: v += 1; break;
    case SB_PAGEUP: v -= 32; break;
    case SB_PAGEDOWN: v += 32; break;
    case SB_THUMBPOSITION: v = nPos; break;
    case SB_TOP: v = 0; break;
    case SB_BOTTOM: v = 255; break;
    default: return TRUE;  // thumb tracking: the value changes at the release
    }
    *pw = static_cast<std::int16_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    rgbIcon = NearestShown(hDlg, RGB(wRed, wGreen, wBlue));
    SetScrollPos(GetDlgItem(hDlg, wBar), SB_CTL, *pw, TRUE);
    if (rgbIcon == rgbShown) return TRUE;
    rgbShown = rgbIcon;
    if (IsDlgButtonChecked(hDlg, IDC_DEFAULTICON)) CheckDlgButton(hDlg, IDC_DEFAULTICON, 0);
    if (!hWorkIcon) {
        // A coloured default icon becomes an icon of the item's own.
        hWorkIcon = CopyIconBlock(BuiltinIcon(), "DlgEditProgram -- lpIcon Lock Error");
        if (!hWorkIcon) {
            EndCancelled(hDlg);
            return FALSE;
        }
    }
    ShowPreview(hDlg);
    return TRUE;
}

BOOL ToggleDefault(HWND hDlg) {
    const BOOL fCheck = !IsDlgButtonChecked(hDlg, IDC_DEFAULTICON);
    if (fCheck) {
        if (hWorkIcon) {
            if (BlockLock<ICONBLOCK> icon(hWorkIcon); icon) icon->rgbColour = rgbIcon;
        }
        for (WORD wBar : kBars)
            if (!ColourStep(hDlg, wBar, SB_TOP, 0)) return FALSE;
        // A colour change may have put an earlier icon aside already.
        if (hSavedIcon != hWorkIcon) FreeBlock(hSavedIcon);
        hSavedIcon = hWorkIcon;
        hWorkIcon = 0;
    } else {
        FreeBlock(hWorkIcon);
        hWorkIcon = hSavedIcon;
        hSavedIcon = 0;
        rgbIcon = rgbShown = ColourOf(hWorkIcon);
        SetComponents(hDlg, rgbIcon);
    }
    CheckDlgButton(hDlg, IDC_DEFAULTICON, fCheck);
    ShowPreview(hDlg);
    return TRUE;
}

void EditIcon(HWND hDlg) {
    hEditIcon = hWorkIcon;
    if (!hEditIcon) {
        hEditIcon = CopyIconBlock(BuiltinIcon(), "DlgEditProgram -- lpIcon Lock Error");
        if (!hEditIcon) {
            EndCancelled(hDlg);
            return;
        }
    }
    const int nResult = DialogBox(hInst, MAKEINTRESOURCE(DLG_ICONEDIT), hDlg, DLGICONEDIT);
    if (nResult == 1) {
        CheckDlgButton(hDlg, IDC_DEFAULTICON, 0);
        hWorkIcon = hEditIcon;
    } else if (hEditIcon != hWorkIcon) {
        FreeBlock(hEditIcon);  // the built-in copy the editor was given
    }
    hEditIcon = 0;
    ShowPreview(hDlg);
}

void EditHelp(HWND hDlg) {
    lpszStoredHelp = snapItem.text[F_HELP].c_str();
    DialogBox(hInst, MAKEINTRESOURCE(DLG_HELPEDIT), hDlg, DLGLONGDESCRIPTION);
    lpszStoredHelp = "";
}

BOOL OpenItem(HWND hDlg) {
    hOldIcon = hWorkIcon = hSavedIcon = hLong = 0;
    const WORD i = wCurrent;
    szOpenTitle[0] = 0;
    {
        FolderLock dir(hCurDir);
        LPCSTR szFailed = nullptr;
        if (!dir) szFailed = "DlgEditProgram -- fprDir Lock Error";
        else if (!dir.Menu()) szFailed = "DlgEditProgram -- fprMenu Lock Error";
        else if (!dir.Snapshot(i, &snapItem)) szFailed = "DlgEditProgram -- lp lock error";
        if (!szFailed && !IsProgram()) {
            // The caller has brought the sub-folder in.
            FolderLock sub(dir->entries[i].hSubDir);
            if (!sub) szFailed = "DlgEditSubmenu -- fprDirSubmenu Lock Error";
            else if (!sub.Menu()) szFailed = "DlgEditSubmenu -- fprSubmenu Lock Error";
            else if (!sub.Strings()) szFailed = "DlgEditSubmenu -- lp2 lock error #1";
            else lstrcpyn(szOpenTitle, sub.String(sub.Menu()->wTitle), sizeof szOpenTitle);
        }
        if (szFailed) {
            dir.Unlock();
            ItemLockError(szFailed);
            return FALSE;
        }
    }

    for (const TextField& t : kBothFields) {
        SendDlgItemMessage(hDlg, t.wId, EM_LIMITTEXT, kItemFields[t.field].wLimit, 0);
        SetDlgItemText(hDlg, t.wId, snapItem.text[t.field].c_str());
    }
    const char szKey[2] = {snapItem.item.chKey, 0};
    SendDlgItemMessage(hDlg, IDC_ITEMKEY, EM_LIMITTEXT, 1, 0);
    SetDlgItemText(hDlg, IDC_ITEMKEY, szKey);
    SendDlgItemMessage(hDlg, IDC_ITEMPASSWORD, EM_LIMITTEXT, PASSWORD_MAX, 0);
    if (IsProgram()) {
        for (const TextField& t : kProgramFields) {
            SendDlgItemMessage(hDlg, t.wId, EM_LIMITTEXT, kItemFields[t.field].wLimit, 0);
            SetDlgItemText(hDlg, t.wId, snapItem.text[t.field].c_str());
        }
        CheckDlgButton(hDlg, IDC_ASKFILE, (snapItem.item.dwFlags & ITEM_ASKFILE) != 0);
    } else {
        SendDlgItemMessage(hDlg, IDC_MENUTITLE, EM_LIMITTEXT, MENUTITLE_MAX, 0);
        SetDlgItemText(hDlg, IDC_MENUTITLE, szOpenTitle);
    }

    // The stored password, unscrambled and shown masked.
    explicit_bzero(abPwText, sizeof abPwText);
    explicit_bzero(abPwScrambled, sizeof abPwScrambled);
    if (snapItem.item.wPassword) {
        std::memcpy(abPwScrambled, snapItem.abPassword, PASSWORD_FIELD);
        ShowPassword(abPwScrambled, reinterpret_cast<LPSTR>(abPwText));
        abPwText[PASSWORD_MAX] = 0;
        SetDlgItemText(hDlg, IDC_ITEMPASSWORD, reinterpret_cast<LPCSTR>(abPwText));
        explicit_bzero(abPwText, sizeof abPwText);
        explicit_bzero(abPwScrambled, sizeof abPwScrambled);
    }
    explicit_bzero(snapItem.abPassword, sizeof snapItem.abPassword);

    // The icon: a private copy of the item's own, or none (the built-in one).
    hOldIcon = snapItem.entry.hIcon;
    rgbIcon = rgbShown = hOldIcon ? ColourOf(hOldIcon) : 0;
    for (WORD wBar : kBars) SetScrollRange(GetDlgItem(hDlg, wBar), SB_CTL, 0, 255, FALSE);
    SetComponents(hDlg, rgbIcon);
    if (!hOldIcon) {
        CheckDlgButton(hDlg, IDC_DEFAULTICON, 1);
    } else {
        BlockLock<BYTE> old(hOldIcon);
        if (!old) {
            hOldIcon = 0;
            TessmarError("DlgEditItem -- unable to lock hOldIcon");
            return FALSE;
        }
        hWorkIcon = CopyIconBlock(old.Get(), "DlgEditProgram -- lpIcon Lock Error");
        if (!hWorkIcon) {
            hOldIcon = 0;
            return FALSE;
        }
    }
    ShowPreview(hDlg);
    SendDlgItemMessage(hDlg, IDC_ITEMNAME, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
    SetFocus(GetDlgItem(hDlg, IDC_ITEMNAME));
    return TRUE;
}

// What the dialog's fields hold at Ok.
struct ItemTexts {
    char aszText[F_COUNT][TEXT_MAX + 1] = {};
    char szTitle[MENUTITLE_MAX + 1] = "";
    char szKey[2] = "";
    BOOL fAskFile = FALSE;
};

void ReadTexts(HWND hDlg, ItemTexts& t) {
    const auto read = [&](const TextField& f) {
        GetDlgItemText(hDlg, f.wId, t.aszText[f.field], kItemFields[f.field].wLimit + 1);
    };
    for (const TextField& f : kBothFields) read(f);
    if (IsProgram()) {
        for (const TextField& f : kProgramFields) read(f);
        t.fAskFile = IsDlgButtonChecked(hDlg, IDC_ASKFILE) != 0;
    } else {
        GetDlgItemText(hDlg, IDC_MENUTITLE, t.szTitle, sizeof t.szTitle);
    }
    GetDlgItemText(hDlg, IDC_ITEMKEY, t.szKey, sizeof t.szKey);
    explicit_bzero(abPwText, sizeof abPwText);
    GetDlgItemText(hDlg, IDC_ITEMPASSWORD, reinterpret_cast<LPSTR>(abPwText), PASSWORD_MAX + 1);
}

// The bytes the texts take in the string space: each with its zero, the
// password as its 16-byte block (its stored size, so that the check holds
// what is written), and the new help text.
DWORD TextsNeed(const ItemTexts& t, DWORD dwLong) {
    DWORD dwNeed = dwLong;
    for (const TextField& f : kBothFields) dwNeed += lstrlen(t.aszText[f.field]) + 1;
    if (IsProgram())
        for (const TextField& f : kProgramFields) dwNeed += lstrlen(t.aszText[f.field]) + 1;
    return dwNeed + (abPwText[0] ? PASSWORD_FIELD : 1);
}

void UpperCase(LPSTR sz) {
    for (; *sz; ++sz)
        if (*sz >= 'a' && *sz <= 'z') *sz = static_cast<char>(*sz - 'a' + 'A');
}

// The item's record written at Ok into its locked folder whose string space
// has room from wCount on.
void WriteItem(MenuItem& it, DirEntry& e, LPSTR lpSS, ItemTexts& t, LPCSTR lpLong) {
    const auto append = [&](const void* lp, WORD cb) {
        const WORD at = wCount;
        std::memcpy(lpSS + at, lp, cb);
        wCount = static_cast<WORD>(wCount + cb);
        return at;
    };
    const auto appendText = [&](LPCSTR sz) { return append(sz, static_cast<WORD>(lstrlen(sz) + 1)); };
    if (IsProgram())
        it.dwFlags = (it.dwFlags & ~ITEM_ASKFILE) | ITEM_PROGRAM | (t.fAskFile ? ITEM_ASKFILE : 0);
    else
        it.dwFlags |= ITEM_FOLDER;
    for (const TextField& f : kBothFields) SetItemField(it, f.field, appendText(t.aszText[f.field]));
    it.chKey = t.szKey[0];
    if (abPwText[0]) {
        explicit_bzero(abPwScrambled, sizeof abPwScrambled);
        ScramblePassword(abPwText, abPwScrambled);
        abPwScrambled[PASSWORD_FIELD - 1] = 0;
        it.dwFlags |= ITEM_PASSWORD;
        it.wPassword = append(abPwScrambled, PASSWORD_FIELD);
    } else {
        it.dwFlags &= ~ITEM_PASSWORD;
        it.wPassword = 0;
    }
    if (lpLong) it.wHelp = appendText(lpLong);
    if (IsProgram()) {
        for (const TextField& f : kProgramFields) {
            if (kItemFields[f.field].fUpper) UpperCase(t.aszText[f.field]);
            SetItemField(it, f.field, appendText(t.aszText[f.field]));
        }
    }
    if (hWorkIcon) {
        if (BlockLock<ICONBLOCK> icon(hWorkIcon); icon) icon->rgbColour = rgbIcon;
    } else {
        it.dwIconPos = 0;  // drawn with the built-in icon again
        e.dwIconPos = 0;
    }
    e.hIcon = hWorkIcon;
}

// Ok: the texts are appended to the folder's string space (the caller
// packs it) and the item takes the working icon. FALSE keeps the dialog
// open (nothing changed) or has ended it as cancelled.
BOOL StoreItem(HWND hDlg) {
    ItemTexts t;
    ReadTexts(hDlg, t);
    const auto wipe = [] {
        explicit_bzero(abPwText, sizeof abPwText);
        explicit_bzero(abPwScrambled, sizeof abPwScrambled);
    };
    if (abPwText[0] && !PasswordStoresWhole(reinterpret_cast<LPCSTR>(abPwText))) {
        wipe();
        EditorMessage(IDS_PASSWORDZERO, MB_OK | MB_ICONEXCLAMATION);
        SendDlgItemMessage(hDlg, IDC_ITEMPASSWORD, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
        SetFocus(GetDlgItem(hDlg, IDC_ITEMPASSWORD));
        return FALSE;
    }

    BlockLock<> lpLong(hLong);
    if (hLong && !lpLong) {
        wipe();
        TessmarError("DlgEditProgram -- cannot lock lplong");
        EndCancelled(hDlg);
        return FALSE;
    }
    const DWORD dwNeed = TextsNeed(t, lpLong ? static_cast<DWORD>(lstrlen(lpLong.Get())) + 1 : 0);

    LPCSTR szFailed = nullptr;
    BOOL fTooMuch = FALSE, fMemory = FALSE, fOverflow = FALSE;
    {
        FolderLock dir(hCurDir);
        MenuData* fprM = dir ? dir.Menu() : nullptr;
        if (!dir) szFailed = "DlgEditProgram -- fprDir Lock Error";
        else if (!fprM || wCurrent >= dir.ItemCount()) szFailed = "DlgEditProgram -- fprMenu Lock Error";
        const WORD wSSSize = dir ? dir->wSSSize : 0;
        const BOOL fNewTitle = !IsProgram() && lstrcmp(t.szTitle, szOpenTitle) != 0;
        HANDLE hSub = !szFailed && fNewTitle ? dir->entries[wCurrent].hSubDir : 0;
        if (!szFailed) {
            FolderLock sub(hSub);
            const WORD wSubSize = sub ? sub->wSSSize : 0;
            fTooMuch = dwNeed + wSSSize > 0xFFFF ||
                       (hSub && wSubSize + static_cast<DWORD>(lstrlen(t.szTitle)) + 1 > 0xFFFF);
        }
        if (!szFailed && !fTooMuch) {
            // The blocks grow first; a failure leaves both string spaces as they were.
            dir.UnlockStrings();
            const DWORD dwBlock = wSSSize + dwNeed + PASSWORD_FIELD;
            HANDLE hNew = GlobalReAlloc(dir->hSS, dwBlock, GMEM_MOVEABLE | GMEM_ZEROINIT);
            if (!hNew) {
                fMemory = TRUE;
            } else {
                dir->hSS = hNew;
                if (hSub && !AppendFolderTitle(hSub, t.szTitle)) {
                    GlobalReAlloc(dir->hSS, wSSSize, GMEM_MOVEABLE);  // shrinking keeps its place
                    fMemory = TRUE;
                }
            }
            LPSTR lpSS = fMemory ? nullptr : dir.Strings();
            if (!fMemory && !lpSS) szFailed = "DlgEditProgram -- lp lock error";
            if (lpSS) {
                dir->dwSSPos = 0;  // the string space no longer matches the file
                wCount = wSSSize;
                WriteItem(fprM->items[wCurrent], dir->entries[wCurrent], lpSS, t, lpLong ? lpLong.Get() : nullptr);
                fOverflow = wCount > dwBlock || wCount < wSSSize;
                // The packing that follows reads the strings up to this size.
                dir->wSSSize = fprM->wSSSize = wCount;
            }
        }
    }
    lpLong.Unlock();
    wipe();
    if (fTooMuch) {
        EditorMessage(IDS_TOOMUCHFORITEM, MB_OK);
        return FALSE;
    }
    if (fMemory || szFailed) {
        if (fMemory) MemoryError(0, 0);
        else ItemLockError(szFailed);
        EndCancelled(hDlg);
        return FALSE;
    }
    if (fOverflow) TessmarError("DlgEditItem -- wCount Overflow");  // a consistency report; Ok goes on
    FreeBlock(hOldIcon);
    FreeBlock(hSavedIcon);
    FreeBlock(hLong);
    hWorkIcon = 0;  // the item's now
    EndDialog(hDlg, 1);
    return TRUE;
}

}  // namespace

const BYTE* BuiltinIcon() { return wEditKind == EDIT_PROGRAM ? abProgramIconBlock : abFolderIconBlock; }

HANDLE CopyIconBlock(const BYTE* lpIcon, LPCSTR szLockError) {
    OwnedBlock h(GlobalAlloc(GMEM_MOVEABLE, ICON_SIZE));
    if (!h) {
        MemoryError(0, 0);
        return 0;
    }
    {
        BlockLock<BYTE> lp(h.Get());
        if (lp) {
            std::memcpy(lp.Get(), lpIcon, ICON_SIZE);
            return h.Release();
        }
    }
    h.Free();
    ItemLockError(szLockError);
    return 0;
}

BOOL DLGEDITITEM(HWND hDlg, WORD message, WORD wParam, LONG lParam) {
    switch (message) {
    case WM_INITDIALOG:
        if (!OpenItem(hDlg)) EndCancelled(hDlg);
        return FALSE;
    case WM_HSCROLL: {
        const WORD wBar = static_cast<WORD>(GetDlgCtrlID(static_cast<HWND>(HIWORD(lParam))));
        if (wBar == IDC_RED || wBar == IDC_GREEN || wBar == IDC_BLUE) ColourStep(hDlg, wBar, wParam, LOWORD(lParam));
        return TRUE;
    }
    case WM_COMMAND:
        switch (wParam) {
        case IDOK:
            StoreItem(hDlg);
            return TRUE;
        case IDCANCEL:
            EndCancelled(hDlg);
            return TRUE;
        case IDC_DEFAULTICON:
            if (HIWORD(lParam) == BN_CLICKED) ToggleDefault(hDlg);
            return TRUE;
        case IDC_EDITICON:
            if (HIWORD(lParam) == BN_CLICKED) EditIcon(hDlg);
            return TRUE;
        case IDC_HELPSCREEN:
            if (HIWORD(lParam) == BN_CLICKED) EditHelp(hDlg);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

int EditItemDialog(HWND hwndOwner, WORD wKind) {
    const int nResult = DialogBox(hInst, MAKEINTRESOURCE(wKind == EDIT_PROGRAM ? DLG_EDITPROGRAM : DLG_EDITFOLDER),
                                  hwndOwner, DLGEDITITEM);
    if (nResult == -1) std::fprintf(stderr, "tessmar: the item dialog could not be shown\n");
    snapItem = ItemSnapshot{};
    return nResult == 1 ? 1 : 0;
}
