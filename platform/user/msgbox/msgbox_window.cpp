// The windowed message box: a modal dialog that sizes itself to its text.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/user/controls/controls.h"
#include "platform/user/controls/draw.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/msgbox/msgbox.h"
#include "platform/user/msgbox/msgbox_internal.h"
#include "platform/user/user.h"

namespace qel::msgbox {
namespace {

// Builds and runs a message box whose size is known only once its text has been measured.
// WindowedMessageBox fills a Box on its stack and starts a modal dialog with a pointer to it.
// MessageBoxProc keeps that pointer in DWL_USER and has Layout create the child controls and
// resize the window during WM_INITDIALOG. Later messages read the same Box to draw the icon and to
// match button ids. The id given to EndDialog travels back through the modal call as the result.
constexpr WORD kTextId = 0xFFFF;

struct BoxButton {
    int id;
    const char* text;
};

struct Box {
    std::string text;
    WORD type = 0;
    HWND owner = 0;
    std::vector<BoxButton> buttons;
    // Must be a valid index into buttons, as Layout and MessageBoxProc use it unchecked.
    // WindowedMessageBox ensures this by falling back to 0.
    int defIndex = 0;
    // Stays 0 when the type asks for no icon, and WM_PAINT then leaves the painting to the dialog
    // code.
    HICON icon = 0;
    RECT iconRect{};
};

// The order is the left-to-right order on screen and the one defIndex counts in. Unlisted types
// get a lone OK, so the list is never empty.
std::vector<BoxButton> ButtonsOf(WORD type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
    }
}

LPCSTR IconName(WORD type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return nullptr;
    }
}

void Layout(HWND hDlg, Box& box) {
    int cx = controls::SysCharWidth(), cy = controls::SysCharHeight();
    HINSTANCE inst = static_cast<HINSTANCE>(GetWindowWord(hDlg, GWW_HINSTANCE));
    int margin = cx * 2;
    int iconW = 0, iconH = 0;
    if (LPCSTR name = IconName(box.type)) {
        box.icon = LoadIcon(0, name);
        iconW = GetSystemMetrics(SM_CXICON);
        iconH = GetSystemMetrics(SM_CYICON);
        if (iconW <= 0) iconW = 32;
        if (iconH <= 0) iconH = 32;
    }
    // The text wraps at about two thirds of the screen.
    int maxText = std::max(cx * 20, GetSystemMetrics(SM_CXSCREEN) * 2 / 3 - 2 * margin - iconW);
    // This DC serves only for measuring, with SYSTEM_FONT selected so that text and button labels
    // are measured alike.
    HDC dc = CreateCompatibleDC(0);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    // As wide as the widest line, up to the wrapping width.
    int widest = 0;
    // The <= lets empty text and the empty line after a final newline run once. For "Hi\nthere"
    // (size 8) the lines start at 0 and 3, then start becomes 9 and the loop ends.
    for (size_t start = 0; start <= box.text.size();) {
        size_t end = box.text.find('\n', start);
        if (end == std::string::npos) end = box.text.size();
        size_t len = end - start;
        if (len && box.text[start + len - 1] == '\r') --len;
        widest = std::max<int>(widest, LOWORD(GetTextExtent(dc, box.text.c_str() + start, static_cast<int>(len))));
        start = end + 1;
    }
    RECT tr = MakeRect(0, 0, std::min(maxText, widest + 1), 0);
    DrawText(dc, box.text.c_str(), static_cast<int>(box.text.size()), &tr,
             DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    // Buttons share one width: ten characters, or the widest label plus four. With cx 8, a
    // 60-pixel label gives 92 rather than 80.
    int bw = cx * 10;
    for (const BoxButton& b : box.buttons)
        bw = std::max(bw, controls::MnemonicTextWidth(dc, b.text) + cx * 4);
    DeleteDC(dc);
    int textW = std::max<int>(tr.right - tr.left, cx);
    int textH = std::max<int>(tr.bottom - tr.top, cy);
    // Fourteen vertical dialog units, each an eighth of the character height: 28 pixels when cy is
    // 16.
    int bh = 14 * cy / 8;
    int gap = cx * 2;
    int n = static_cast<int>(box.buttons.size());
    int rowW = n * bw + (n - 1) * gap;
    int textLeft = margin + (iconW ? iconW + cx * 2 : 0);
    int clientW = std::max(textLeft + textW + margin, rowW + 2 * margin);
    int bodyH = std::max(textH, iconH);
    int top = cy;
    int clientH = top + bodyH + cy + bh + cy * 3 / 4;

    box.iconRect = MakeRect(margin, top + (bodyH - iconH) / 2, margin + iconW, top + (bodyH - iconH) / 2 + iconH);
    int textTop = top + (bodyH - textH) / 2;
    CreateWindow("static", box.text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, textLeft, textTop,
                 textW, textH, hDlg, kTextId, inst, nullptr);
    // Centres the button row: with clientW 300 and two 80-pixel buttons 16 apart, rowW is 176 and
    // the buttons start at 62 and 158.
    int bx = (clientW - rowW) / 2, by = top + bodyH + cy;
    for (int i = 0; i < n; ++i) {
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                      (i == box.defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        CreateWindow("button", box.buttons[i].text, style, bx + i * (bw + gap), by, bw, bh, hDlg,
                     static_cast<HMENU>(box.buttons[i].id), inst, nullptr);
    }

    // Window size from the client size, centred on the owner or the screen.
    RECT wr, cr;
    GetWindowRect(hDlg, &wr);
    GetClientRect(hDlg, &cr);
    int w = clientW + (wr.right - wr.left) - (cr.right - cr.left);
    int h = clientH + (wr.bottom - wr.top) - (cr.bottom - cr.top);
    RECT area = MakeRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    if (box.owner && IsWindowVisible(box.owner) && !IsIconic(box.owner)) GetWindowRect(box.owner, &area);
    int x = (area.left + area.right - w) / 2, y = (area.top + area.bottom - h) / 2;
    // The inner max keeps the upper bound from going below 0, which std::clamp requires. A box
    // wider than the screen starts at 0.
    x = std::clamp(x, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - w));
    y = std::clamp(y, 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - h));
    MoveWindow(hDlg, x, y, w, h, FALSE);
}

BOOL MessageBoxProc(HWND hDlg, WORD msg, WORD wParam, LONG lParam) {
    Box* box = NearPtr<Box>(static_cast<LONG>(GetWindowLong(hDlg, DWL_USER)));
    switch (msg) {
    case WM_INITDIALOG: {
        box = NearPtr<Box>(lParam);
        // Stored before Layout runs, because creating children and moving the window can send
        // messages back to this procedure.
        SetWindowLong(hDlg, DWL_USER, lParam);
        Layout(hDlg, *box);
        int defId = box->buttons[box->defIndex].id;
        SendMessage(hDlg, DM_SETDEFID, static_cast<WORD>(defId), 0);
        if ((box->type & MB_MODEMASK) == MB_SYSTEMMODAL) SetSysModalWindow(hDlg);
        SetFocus(GetDlgItem(hDlg, defId));
        // FALSE tells the dialog manager that the focus has already been set and must be left
        // alone.
        return FALSE;
    }
    case WM_PAINT: {
        if (!box || !box->icon) return FALSE;
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hDlg, &ps);
        DrawIcon(hdc, box->iconRect.left, box->iconRect.top, box->icon);
        EndPaint(hDlg, &ps);
        return TRUE;
    }
    case WM_COMMAND: {
        if (!box) return FALSE;
        int id = wParam;
        bool known = false;
        for (const BoxButton& b : box->buttons) known = known || b.id == id;
        if (known) {
            EndDialog(hDlg, id);
            return TRUE;
        }
        // Escape with no Cancel button: a box with only OK takes it as OK.
        if (id == IDCANCEL && box->buttons.size() == 1) EndDialog(hDlg, box->buttons[0].id);
        // Escape in a box such as Yes/No matches no button, so it is swallowed and the box stays
        // open.
        return TRUE;
    }
    default:
        return FALSE;
    }
}

}  // namespace

int WindowedMessageBox(HWND hwndOwner, const char* text, const char* caption, WORD type) {
    Box box;
    box.text = text ? text : "";
    box.type = type;
    box.owner = hwndOwner && IsWindow(hwndOwner) ? hwndOwner : 0;
    box.buttons = ButtonsOf(type);
    // The default button sits in bits 8 and up: 0x100 gives index 1. An index of 2 on a two-button
    // box falls back to the first button.
    int def = (type & MB_DEFMASK) >> 8;
    box.defIndex = def < static_cast<int>(box.buttons.size()) ? def : 0;
    const DialogItem* none = nullptr;
    // The 40 by 20 size is a placeholder that Layout replaces.
    DialogTemplate t{WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 40, 20, caption, none, 0};
    if (!box.owner) t.style |= DS_ABSALIGN;
    HWND oldSysModal = 0;
    bool sysModal = (type & MB_MODEMASK) == MB_SYSTEMMODAL;
    // Remembered so that a box opened above another system-modal window hands that state back when
    // it closes.
    if (sysModal) oldSysModal = GetSysModalWindow();
    if (type & MB_ICONMASK) MessageBeep(type & MB_ICONMASK);
    int r = DialogBoxIndirectParam(static_cast<HINSTANCE>(box.owner ? GetWindowWord(box.owner, GWW_HINSTANCE) : 0),
                                   &t, box.owner, MessageBoxProc, FarPtr(&box));
    if (sysModal) SetSysModalWindow(oldSysModal);
    // A negative result means the dialog could not be created, which callers see as 0.
    return r < 0 ? 0 : r;
}

}  // namespace qel::msgbox
