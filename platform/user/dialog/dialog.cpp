// The dialog manager: dialogs from templates, modal loops, the dialog
// keyboard interface and the item helpers.
#include "platform/user/dialog/dialog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/gdi/gdi.h"
#include "platform/kernel/resource.h"
#include "platform/user/controls/control_internal.h"
#include "platform/user/controls/controls.h"
#include "platform/user/controls/draw.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog/dialog_internal.h"
#include "platform/user/menu/menu.h"
#include "platform/user/user.h"

namespace qel::dialogs {
namespace {

// Holds the one DialogState per dialog window. AttachPending adds the entry and WM_NCDESTROY
// erases it, so a DialogState pointer dies with its window. Code that has just sent a message or
// run a dialog procedure should call Find again before it uses such a pointer.
std::unordered_map<HWND, std::unique_ptr<DialogState>>& Dialogs() {
    static std::unordered_map<HWND, std::unique_ptr<DialogState>> d;
    return d;
}

std::string ClassOf(HWND hwnd) {
    char buf[64] = {};
    GetClassName(hwnd, buf, sizeof buf);
    return buf;
}

bool IsButtonClass(HWND hwnd) { return strcasecmp(ClassOf(hwnd).c_str(), "button") == 0; }

// A null window yields 0, so callers can pass the result of a failed lookup and see no code bits.
// When msg is given, its far pointer travels in lParam and the control can answer for that one
// key.
LONG DlgCode(HWND hwnd, const MSG* msg = nullptr) {
    if (!hwnd) return 0;
    return SendMessage(hwnd, WM_GETDLGCODE, 0, msg ? FarPtr(msg) : 0);
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

// Shown (by its own style: the dialog itself may still be hidden) and enabled.
bool Usable(HWND hwnd) {
    return IsWindow(hwnd) && (StyleOf(hwnd) & WS_VISIBLE) && IsWindowEnabled(hwnd);
}

// The dialog's controls in template order, then any the program added.
std::vector<HWND> Controls(HWND hDlg) {
    std::vector<HWND> out;
    if (DialogState* st = Find(hDlg)) {
        // Handles are not removed from order when a control is destroyed, so stale ones are
        // dropped here. The parent test also drops a control that was moved to another window.
        for (HWND h : st->order)
            if (IsWindow(h) && GetParent(h) == hDlg) out.push_back(h);
    }
    std::vector<HWND> others;
    for (HWND h = GetWindow(hDlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        if (std::find(out.begin(), out.end(), h) == out.end()) others.push_back(h);
    out.insert(out.end(), others.begin(), others.end());
    return out;
}

// The control that holds the focus, or its ancestor that is a direct child of the dialog.
HWND FocusControl(HWND hDlg) {
    // Climbs from the focus window until the parent is the dialog, so focus on a window nested
    // inside a control yields that control. The result is 0 when the dialog itself has the focus
    // or when the focus lies outside it.
    HWND f = GetFocus();
    while (f && GetParent(f) != hDlg) {
        if (f == hDlg) return 0;
        f = GetParent(f);
    }
    return f;
}

// Changes only plain and default push buttons; check boxes, radio buttons and group boxes share
// the class but keep their style. No message is sent when the button already has the wanted type.
void SetButtonDefault(HWND btn, bool def) {
    if (!btn || !IsButtonClass(btn)) return;
    DWORD style = StyleOf(btn);
    DWORD type = style & BS_TYPEMASK;
    if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) return;
    DWORD want = def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    if (type != want) SendMessage(btn, BM_SETSTYLE, static_cast<WORD>(want), TRUE);
}

}  // namespace

DialogState* Find(HWND hDlg) {
    auto& d = Dialogs();
    auto it = d.find(hDlg);
    return it == d.end() ? nullptr : it->second.get();
}

// Looks one level up only: a window nested deeper than a direct child of the dialog gives 0.
HWND DialogOf(HWND hCtl) {
    HWND p = GetParent(hCtl);
    return p && Find(p) ? p : 0;
}

// Records the focus and moves the default look to match it. A focused push button takes the look;
// any other control hands it back to the defId button. With defId 1, focus on push button 2 makes
// 2 the default, and moving on to an edit restores 1. defId itself does not change.
void FocusChanged(HWND hCtl) {
    HWND hDlg = DialogOf(hCtl);
    DialogState* st = Find(hDlg);
    if (!st) return;
    st->focusSave = hCtl;
    LONG code = DlgCode(hCtl);
    HWND want = 0;
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) want = hCtl;
    else if (st->defId) want = GetDlgItem(hDlg, st->defId);
    // shownDefault is the button that now has the look, so a repeated call for the same control
    // ends here without touching any style.
    if (want == st->shownDefault) return;
    SetButtonDefault(st->shownDefault, false);
    SetButtonDefault(want, true);
    st->shownDefault = want;
}

static LONG DialogWndProc(HWND hDlg, WORD msg, WORD wParam, LONG lParam) {
    return DefDlgProc(hDlg, msg, wParam, lParam);
}

// The extra window bytes hold the DWL_ slots that CreateDialogCore and DefDlgProc write, so a
// dialog window needs at least DLGWINDOWEXTRA of them. The background is a system colour index
// plus one, which is how a window class tells a colour from a brush handle.
void RegisterDialogClass() {
    WNDCLASS wc{};
    wc.style = CS_SAVEBITS | CS_GLOBALCLASS;
    wc.lpfnWndProc = DialogWndProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = COLOR_WINDOW + 1;
    wc.lpszClassName = WC_DIALOG;
    RegisterClass(&wc);
}

// Gives the focus to a control the way the keyboard interface does: an edit
// gets all its text selected.
static void DlgSetFocus(HWND hCtl) {
    if (!hCtl) return;
    if (DlgCode(hCtl) & DLGC_HASSETSEL) SendMessage(hCtl, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
    SetFocus(hCtl);
    FocusChanged(hCtl);
}

// A disabled button beeps and sends nothing. A missing button still sends WM_COMMAND with a zero
// handle, so Enter and Escape work in a dialog that has no OK or Cancel button.
static void PressButton(HWND hDlg, WORD id, HWND btn) {
    if (btn && !IsWindowEnabled(btn)) {
        MessageBeep(0);
        return;
    }
    SendMessage(hDlg, WM_COMMAND, id, MAKELONG(btn, BN_CLICKED));
}

// The focused push button wins over the dialog's default one.
static void PressDefault(HWND hDlg) {
    HWND f = FocusControl(hDlg);
    if (f && (DlgCode(f) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
        PressButton(hDlg, static_cast<WORD>(GetDlgCtrlID(f)), f);
        return;
    }
    // The id is asked for by message, so the dialog's procedure can supply its own. A reply
    // without DC_HASDEFID in the high word means no default was set, and IDOK is used.
    LONG r = SendMessage(hDlg, DM_GETDEFID, 0, 0);
    WORD id = HIWORD(static_cast<DWORD>(r)) == DC_HASDEFID ? LOWORD(static_cast<DWORD>(r)) : IDOK;
    PressButton(hDlg, id, GetDlgItem(hDlg, id));
}

// "Clicks" a button chosen from the keyboard as the mouse would.
static void ClickButton(HWND hDlg, HWND btn) {
    // A window of another class can report button codes too. It gets no click of its own, only the
    // WM_COMMAND that a click would cause.
    if (IsButtonClass(btn)) qel::controls::ClickButton(btn);
    else SendMessage(hDlg, WM_COMMAND, static_cast<WORD>(GetDlgCtrlID(btn)), MAKELONG(btn, BN_CLICKED));
}

// Returns the lower-case letter after the first single ampersand, or 0 if there is none. In "Save
// && E&xit" the doubled pair is stepped over as a literal ampersand and the result is 'x'. An
// ampersand at the very end of the text is ignored.
static char MnemonicOf(HWND hwnd) {
    if (IsWindow(hwnd) && (strcasecmp(ClassOf(hwnd).c_str(), "static") == 0) && (StyleOf(hwnd) & SS_NOPREFIX))
        return 0;
    char buf[256] = {};
    GetWindowText(hwnd, buf, sizeof buf);
    for (int i = 0; buf[i] && buf[i + 1]; ++i) {
        if (buf[i] != '&') continue;
        if (buf[i + 1] == '&') { ++i; continue; }
        return static_cast<char>(std::tolower(static_cast<unsigned char>(buf[i + 1])));
    }
    return 0;
}

// Returns true when the key is used up, even if no focus moved. Both sides are lower-cased, so
// case does not matter.
static bool DoMnemonic(HWND hDlg, char ch) {
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (!ch) return false;
    std::vector<HWND> ctls = Controls(hDlg);
    if (ctls.empty()) return false;
    HWND f = FocusControl(hDlg);
    // The search starts just after the focused control and wraps, so pressing a shared letter
    // again moves on to the next match. With five controls and focus on index 3 the order is 4, 0,
    // 1, 2, 3.
    size_t start = 0;
    if (auto it = std::find(ctls.begin(), ctls.end(), f); it != ctls.end())
        start = static_cast<size_t>(it - ctls.begin()) + 1;
    for (size_t k = 0; k < ctls.size(); ++k) {
        size_t i = (start + k) % ctls.size();
        HWND h = ctls[i];
        if (!(StyleOf(h) & WS_VISIBLE) || MnemonicOf(h) != ch) continue;
        LONG code = DlgCode(h);
        // A group box belongs to the button class but takes no focus, so its letter works like
        // that of a label.
        bool isStatic = (code & DLGC_STATIC) ||
                        (IsButtonClass(h) && (StyleOf(h) & BS_TYPEMASK) == BS_GROUPBOX);
        if (isStatic) {
            // A label leads to the next control that can take the focus.
            for (size_t j = 1; j < ctls.size(); ++j) {
                HWND n = ctls[(i + j) % ctls.size()];
                LONG nc = DlgCode(n);
                bool nStatic = (nc & DLGC_STATIC) ||
                               (IsButtonClass(n) && (StyleOf(n) & BS_TYPEMASK) == BS_GROUPBOX);
                if (!nStatic && Usable(n)) {
                    DlgSetFocus(n);
                    return true;
                }
            }
            return true;
        }
        // A disabled control is passed over, and a later one with the same letter can still
        // answer.
        if (!IsWindowEnabled(h)) continue;
        if (code & DLGC_BUTTON) {
            // A push button is clicked without being given the focus here. Check boxes and radio
            // buttons get the focus first and are then clicked.
            if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
                ClickButton(hDlg, h);
            } else {
                DlgSetFocus(h);
                ClickButton(hDlg, h);
            }
            return true;
        }
        DlgSetFocus(h);
        return true;
    }
    return false;
}

static void AttachPending(HWND hwnd);

}  // namespace qel::dialogs

using namespace qel::dialogs;

namespace {

// The state made for a dialog while CreateWindow runs, attached at its first message.
std::unique_ptr<DialogState> g_pending;

// Builds the dialog hidden and leaves showing it to the caller. The order matters: the state is
// made ready before the window, the controls are created before the procedure is connected, and
// WM_INITDIALOG is sent last, when every control exists. The result is 0 if the template is null,
// if creation fails or if the procedure destroys the dialog.
HWND CreateDialogCore(HINSTANCE hInst, const DialogTemplate* t, HWND hwndParent, DLGPROC proc,
                      LONG initParam, bool modal) {
    if (!t) return 0;
    int cx = qel::controls::SysCharWidth(), cy = qel::controls::SysCharHeight();
    DWORD style = t->style;
    bool child = (style & WS_CHILD) != 0;
    HWND owner = hwndParent;
    if (!child) {
        // A dialog is owned by a top-level window.
        while (owner && (StyleOf(owner) & WS_CHILD)) owner = GetParent(owner);
    }
    // Template units are quarters of the character width and eighths of its height, and the
    // division drops fractions. With an 8 by 16 character, x = 10 gives 20 pixels and y = 10 gives
    // 20 pixels.
    int x = t->x * cx / 4, y = t->y * cy / 8;
    int w = t->cx * cx / 4, h = t->cy * cy / 8;
    // Positions count from the owner's client area. A child dialog is already placed relative to
    // its parent, and with DS_ABSALIGN or no owner the position is a screen position, so the
    // origin stays at zero in those cases.
    POINT origin{0, 0};
    if (child) {
        origin = {0, 0};
    } else if (owner && !(style & DS_ABSALIGN)) {
        ClientToScreen(owner, &origin);
    }
    HMENU menu = 0;
    if (t->menuName && !child) menu = LoadMenu(hInst, t->menuName);

    auto st = std::make_unique<DialogState>();
    st->modal = modal;
    st->cxChar = cx;
    st->cyChar = cy;
    g_pending = std::move(st);
    // WS_VISIBLE is held back so that the dialog does not appear before its controls are in place
    // and initialised.
    HWND hDlg = CreateWindow(t->className ? t->className : WC_DIALOG, t->caption ? t->caption : "",
                             style & ~WS_VISIBLE, origin.x + x, origin.y + y, w, h,
                             child ? hwndParent : owner, child ? 0 : menu, hInst, nullptr);
    // The pending state must go, or the next window to reach AttachPending would take it. No
    // window took over the menu either, so it is freed here.
    if (!hDlg) {
        g_pending.reset();
        if (menu) DestroyMenu(menu);
        return 0;
    }
    // Does nothing if a message during creation already attached the state. It covers a template
    // class whose procedure has not yet called DefDlgProc.
    AttachPending(hDlg);
    DialogState* state = Find(hDlg);
    if (!state) {  // the class's procedure never reached us
        DestroyWindow(hDlg);
        return 0;
    }

    // The template gives the client area: grow the window by its frame.
    RECT wr, cr;
    GetWindowRect(hDlg, &wr);
    GetClientRect(hDlg, &cr);
    POINT co{0, 0};
    ClientToScreen(hDlg, &co);
    // Measures the frame from the window as created. If the client area should start at 100 and
    // the left frame is 4, the window goes to 96. A client width of 200 with 8 pixels of frame in
    // total needs a window of 208.
    int frameL = co.x - wr.left, frameT = co.y - wr.top;
    int extraW = (wr.right - wr.left) - (cr.right - cr.left);
    int extraH = (wr.bottom - wr.top) - (cr.bottom - cr.top);
    int nx = origin.x + x - frameL, ny = origin.y + y - frameT;
    int nw = w + extraW, nh = h + extraH;
    if (!child) {
        // Keep it on the screen.
        int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        // The lower bound is applied last, so a dialog larger than the screen keeps its top left
        // corner visible. A width of 700 on a 640 screen gives -60 at first, then 0.
        nx = std::max(0, std::min(nx, sw - nw));
        ny = std::max(0, std::min(ny, sh - nh));
    }
    MoveWindow(hDlg, nx, ny, nw, nh, FALSE);

    SetWindowLong(hDlg, DWL_DLGPROC, FarProc(proc));
    for (int i = 0; i < t->count; ++i) {
        const DialogItem& it = t->items[i];
        // Each control is made visible whatever its template style says; the hidden dialog keeps
        // it from view until ShowDialog.
        DWORD cs = it.style | WS_CHILD | WS_VISIBLE;
        HWND hc = CreateWindow(it.className, it.text ? it.text : "", cs, it.x * cx / 4,
                               it.y * cy / 8, it.cx * cx / 4, it.cy * cy / 8, hDlg, it.id, hInst,
                               nullptr);
        // One control that cannot be created fails the whole dialog.
        if (!hc) {
            DestroyWindow(hDlg);
            return 0;
        }
        state = Find(hDlg);
        state->order.push_back(hc);
        // The first default push button in the template supplies defId. It is also stored in
        // shownDefault because it already has the look, which lets FocusChanged take that look
        // away later.
        if (strcasecmp(it.className, "button") == 0 && (it.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON &&
            !state->defId) {
            state->defId = it.id;
            state->shownDefault = hc;
        }
    }
    // DefDlgProc skips the program's procedure while this is null, so messages sent during the
    // creation of the controls got default handling only.
    state->proc = proc;
    // Group boxes lie under the controls they hold, so the mouse reaches those.
    for (HWND h : state->order)
        if (IsButtonClass(h) && (StyleOf(h) & BS_TYPEMASK) == BS_GROUPBOX)
            SetWindowPos(h, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);

    HWND first = GetNextDlgTabItem(hDlg, 0, FALSE);
    // GetNextDlgTabItem falls back to a control without a tab stop when there is no other. That
    // one is not offered to WM_INITDIALOG as the first control.
    if (first && !(StyleOf(first) & WS_TABSTOP)) first = 0;
    HWND before = GetFocus();
    LONG r = SendMessage(hDlg, WM_INITDIALOG, first, initParam);
    if (!IsWindow(hDlg)) return 0;
    state = Find(hDlg);
    HWND f = GetFocus();
    // A focus that the procedure set itself is kept, whatever it returned. Otherwise a nonzero
    // return accepts the first control. That choice is only recorded here; ShowDialog moves the
    // focus.
    if (f != before && f && (f == hDlg || IsChild(hDlg, f))) {
        state->focusSave = f;
    } else if (r && first) {
        if (DlgCode(first) & DLGC_HASSETSEL) SendMessage(first, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
        state->focusSave = first;
    }
    return hDlg;
}

// Leaves the focus alone if it is already inside the dialog. Otherwise it tries the saved control,
// then the first tab item, then the dialog itself.
void ShowDialog(HWND hDlg) {
    DialogState* st = Find(hDlg);
    if (!st) return;
    ShowWindow(hDlg, SW_SHOWNORMAL);
    HWND f = GetFocus();
    if (!(f && (f == hDlg || IsChild(hDlg, f)))) {
        HWND want = st->focusSave ? st->focusSave : GetNextDlgTabItem(hDlg, 0, FALSE);
        if (want && IsWindow(want)) SetFocus(want);
        else SetFocus(hDlg);
    }
    // Brings the default button's look into line with the control that really got the focus.
    if (HWND now = GetFocus(); now && now != hDlg) FocusChanged(now);
    UpdateWindow(hDlg);
}

// The resource data is used in place as the template, without a copy. A missing resource gives
// null, which CreateDialogCore turns into a failed creation.
const DialogTemplate* FindTemplate(HINSTANCE hInst, LPCSTR name) {
    const void* data = nullptr;
    std::size_t size = 0;
    if (!qel::FindResourceData(hInst, name, RT_DIALOG, &data, &size)) return nullptr;
    return static_cast<const DialogTemplate*>(data);
}

}  // namespace

namespace qel::dialogs {
// The move empties g_pending, so one window alone can claim each state. The Find test matters
// because every dialog message passes through here: an existing dialog, such as the owner, may get
// messages while a new one is being created and must not take its state.
static void AttachPending(HWND hwnd) {
    if (g_pending && !Find(hwnd)) Dialogs()[hwnd] = std::move(g_pending);
}
}  // namespace qel::dialogs

// ---- Creation ------------------------------------------------------------------

HWND CreateDialogIndirectParam(HINSTANCE hInstance, const DialogTemplate* lpTemplate, HWND hwndParent,
                               DLGPROC lpDialogFunc, LONG dwInitParam) {
    HWND hDlg = CreateDialogCore(hInstance, lpTemplate, hwndParent, lpDialogFunc, dwInitParam, false);
    // CreateDialogCore removed the visible bit from the window, so the template is asked instead.
    // A null template is never read here, since it leaves hDlg at 0.
    if (hDlg && (lpTemplate->style & WS_VISIBLE)) ShowDialog(hDlg);
    return hDlg;
}

HWND CreateDialogIndirect(HINSTANCE hInstance, const DialogTemplate* lpTemplate, HWND hwndParent,
                          DLGPROC lpDialogFunc) {
    return CreateDialogIndirectParam(hInstance, lpTemplate, hwndParent, lpDialogFunc, 0);
}

HWND CreateDialogParam(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hwndParent, DLGPROC lpDialogFunc,
                       LONG dwInitParam) {
    return CreateDialogIndirectParam(hInstance, FindTemplate(hInstance, lpTemplateName), hwndParent,
                                     lpDialogFunc, dwInitParam);
}

HWND CreateDialog(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hwndParent, DLGPROC lpDialogFunc) {
    return CreateDialogParam(hInstance, lpTemplateName, hwndParent, lpDialogFunc, 0);
}

// Runs its own message loop until EndDialog marks the state as ended, then destroys the window. It
// returns -1 if the dialog cannot be created.
int DialogBoxIndirectParam(HINSTANCE hInstance, const DialogTemplate* lpTemplate, HWND hwndParent,
                           DLGPROC lpDialogFunc, LONG dwInitParam) {
    HWND hDlg = CreateDialogCore(hInstance, lpTemplate, hwndParent, lpDialogFunc, dwInitParam, true);
    if (!hDlg) return -1;
    // Fetched now because the dialog may no longer exist when the loop ends.
    HWND owner = GetWindow(hDlg, GW_OWNER);
    bool reenable = false;
    DialogState* st = Find(hDlg);
    // A procedure may call EndDialog during WM_INITDIALOG. The dialog is then never shown and its
    // result is returned at once.
    if (st && !st->ended) {
        // An owner that was disabled beforehand is left so, and is not enabled by mistake when
        // this dialog closes.
        if (owner && IsWindowEnabled(owner)) {
            EnableWindow(owner, FALSE);
            reenable = true;
            st->reenableOwner = true;
        }
        ShowDialog(hDlg);
        MSG msg;
        bool idleSent = false;
        // Any dispatched message can destroy the dialog, so the state is looked up again on each
        // turn.
        while ((st = Find(hDlg)) && !st->ended) {
            // When the queue runs empty the owner gets one WM_ENTERIDLE, and the loop then tests
            // its condition again. With idleSent set, the next pass goes on to wait in GetMessage;
            // any message that arrives allows a new notice.
            if (!PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) {
                if (owner && !idleSent && !(lpTemplate->style & DS_NOIDLEMSG)) {
                    idleSent = true;
                    SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, hDlg);
                    continue;
                }
            }
            if (!GetMessage(&msg, 0, 0, 0)) {
                PostQuitMessage(msg.wParam);  // the outer loop must see it too
                break;
            }
            idleSent = false;
            if (!IsDialogMessage(hDlg, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
    }
    int result = -1;
    // The result is the EndDialog value if there was one, IDCANCEL if WM_QUIT stopped the loop,
    // and -1 if the dialog was destroyed without EndDialog.
    if ((st = Find(hDlg))) result = st->ended ? st->result : IDCANCEL;
    // This must come before the dialog is hidden, because a disabled owner cannot properly take
    // the activation. It also covers a dialog that was destroyed without EndDialog; after
    // EndDialog the second enable changes nothing.
    if (reenable && IsWindow(owner)) EnableWindow(owner, TRUE);
    if (IsWindow(hDlg)) {
        ShowWindow(hDlg, SW_HIDE);
        if (owner && IsWindow(owner) && IsWindowVisible(owner)) SetActiveWindow(owner);
        DestroyWindow(hDlg);
    }
    return result;
}

int DialogBoxIndirect(HINSTANCE hInstance, const DialogTemplate* lpTemplate, HWND hwndParent,
                      DLGPROC lpDialogFunc) {
    return DialogBoxIndirectParam(hInstance, lpTemplate, hwndParent, lpDialogFunc, 0);
}

int DialogBoxParam(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hwndParent, DLGPROC lpDialogFunc,
                   LONG dwInitParam) {
    const DialogTemplate* t = FindTemplate(hInstance, lpTemplateName);
    if (!t) return -1;
    return DialogBoxIndirectParam(hInstance, t, hwndParent, lpDialogFunc, dwInitParam);
}

int DialogBox(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hwndParent, DLGPROC lpDialogFunc) {
    return DialogBoxParam(hInstance, lpTemplateName, hwndParent, lpDialogFunc, 0);
}

// A modal dialog is only marked here: code after this call in the dialog procedure still runs, and
// the loop destroys the window later. A modeless dialog is just hidden, and the program must
// destroy it.
void EndDialog(HWND hDlg, int nResult) {
    DialogState* st = Find(hDlg);
    if (!st) return;
    st->ended = true;
    st->result = nResult;
    if (st->modal) {
        // Give the owner back its input before the dialog goes away.
        HWND owner = GetWindow(hDlg, GW_OWNER);
        if (st->reenableOwner && owner && IsWindow(owner)) EnableWindow(owner, TRUE);
        st->reenableOwner = false;
        PostMessage(hDlg, WM_NULL, 0, 0);  // wakes the loop if EndDialog came from outside it
    } else {
        ShowWindow(hDlg, SW_HIDE);
    }
}

// ---- Default processing ------------------------------------------------------------

LONG DefDlgProc(HWND hDlg, WORD msg, WORD wParam, LONG lParam) {
    // The first message arrives before CreateWindow has returned the handle, so this is the
    // earliest point at which the state can be tied to the window.
    AttachPending(hDlg);
    DialogState* st = Find(hDlg);
    if (st && st->proc) {
        // Cleared so that a procedure which returns nonzero without setting a result yields 0 and
        // not the value left by an earlier message.
        SetWindowLong(hDlg, DWL_MSGRESULT, 0);
        BOOL r = st->proc(hDlg, msg, wParam, lParam);
        // The procedure may have destroyed the dialog and its state with it.
        st = Find(hDlg);
        if (r) {
            // For these messages the procedure's return value is itself the answer. For the others
            // nonzero only means "handled", and the answer is read from DWL_MSGRESULT.
            switch (msg) {
            case WM_INITDIALOG:
            case WM_CTLCOLOR:
            case WM_VKEYTOITEM:
            case WM_CHARTOITEM:
            case WM_QUERYDRAGICON:
                return r;
            default:
                return IsWindow(hDlg) ? GetWindowLong(hDlg, DWL_MSGRESULT) : 0;
            }
        }
        if (!IsWindow(hDlg)) return 0;
    }
    switch (msg) {
    case WM_INITDIALOG:
        return 0;
    // Closing acts like pressing Cancel. A disabled Cancel button blocks it, while a missing one
    // does not. Nothing is destroyed here; the procedure has to end the dialog when it gets
    // IDCANCEL.
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(hDlg, IDCANCEL);
        if (!cancel || IsWindowEnabled(cancel))
            PostMessage(hDlg, WM_COMMAND, IDCANCEL, MAKELONG(cancel, BN_CLICKED));
        return 0;
    }
    case WM_SETFOCUS:
        if (st) {
            // The saved control may have been destroyed or moved elsewhere since, in which case
            // the first tab item is used.
            HWND want = st->focusSave && IsWindow(st->focusSave) && IsChild(hDlg, st->focusSave)
                            ? st->focusSave
                            : GetNextDlgTabItem(hDlg, 0, FALSE);
            if (want && want != hDlg && Usable(want)) SetFocus(want);
        }
        return 0;
    case WM_ACTIVATE:
        // Saves the focus as the dialog is deactivated, so that WM_SETFOCUS can restore it later.
        if (st && wParam == WA_INACTIVE) {
            HWND f = GetFocus();
            if (f && IsChild(hDlg, f)) st->focusSave = f;
        }
        return DefWindowProc(hDlg, msg, wParam, lParam);
    case DM_GETDEFID:
        return st && st->defId ? MAKELONG(st->defId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
        if (st) {
            st->defId = wParam;
            // While a control has the focus, FocusChanged decides the look, since a focused push
            // button keeps it despite the new defId. Without a focused control the look moves
            // directly to the new button.
            HWND f = FocusControl(hDlg);
            if (f) {
                FocusChanged(f);
            } else {
                SetButtonDefault(st->shownDefault, false);
                st->shownDefault = wParam ? GetDlgItem(hDlg, wParam) : 0;
                SetButtonDefault(st->shownDefault, true);
            }
        }
        return TRUE;
    case WM_NEXTDLGCTL: {
        HWND target = 0;
        // A nonzero low word of lParam means wParam is the handle of the target. Otherwise wParam
        // is a direction: zero for the next tab item, nonzero for the previous one.
        if (LOWORD(static_cast<DWORD>(lParam))) target = wParam;
        else target = GetNextDlgTabItem(hDlg, FocusControl(hDlg), wParam != 0);
        DlgSetFocus(target);
        return 0;
    }
    case WM_CTLCOLOR: {
        // Black on white, whatever the kind of control.
        HDC hdc = static_cast<HDC>(wParam);
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
        if (HIWORD(static_cast<DWORD>(lParam)) == CTLCOLOR_SCROLLBAR) return 0;
        return GetStockObject(WHITE_BRUSH);
    }
    case WM_NCDESTROY: {
        LONG r = DefWindowProc(hDlg, msg, wParam, lParam);
        // The state is erased after the default processing, and Find returns null for this window
        // from here on. The local st is no longer valid.
        Dialogs().erase(hDlg);
        return r;
    }
    default:
        return DefWindowProc(hDlg, msg, wParam, lParam);
    }
}

// ---- The keyboard interface -----------------------------------------------------------

BOOL IsDialogMessage(HWND hDlg, LPMSG lpMsg) {
    // TRUE means the message is finished, including its dispatch, so the caller must not translate
    // or dispatch it again. FALSE is returned for messages to windows outside the dialog.
    if (!lpMsg || !IsWindow(hDlg)) return FALSE;
    HWND target = lpMsg->hwnd;
    if (target != hDlg && !IsChild(hDlg, target)) return FALSE;
    WORD m = lpMsg->message;
    if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN || m == WM_CHAR || m == WM_SYSCHAR) {
        LONG code = target == hDlg ? 0 : DlgCode(target, lpMsg);
        bool shift = GetKeyState(VK_SHIFT) < 0;
        if (m == WM_KEYDOWN && !(code & DLGC_WANTALLKEYS)) {
            switch (lpMsg->wParam) {
            case VK_TAB: {
                // A break out of this switch leads to the normal dispatch below, so a control that
                // asked for the key receives it.
                if (code & DLGC_WANTTAB) break;
                HWND next = GetNextDlgTabItem(hDlg, FocusControl(hDlg), shift);
                // Into a group of radio buttons: to the one that is checked.
                if (next && (DlgCode(next) & DLGC_RADIOBUTTON) && !SendMessage(next, BM_GETCHECK, 0, 0)) {
                    // Walks once round the group from the control found. If no radio button is
                    // checked, next stays as it was.
                    for (HWND h = GetNextDlgGroupItem(hDlg, next, FALSE); h && h != next;
                         h = GetNextDlgGroupItem(hDlg, h, FALSE)) {
                        if ((DlgCode(h) & DLGC_RADIOBUTTON) && SendMessage(h, BM_GETCHECK, 0, 0)) {
                            next = h;
                            break;
                        }
                    }
                }
                DlgSetFocus(next);
                return TRUE;
            }
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN: {
                if (code & DLGC_WANTARROWS) break;
                bool back = lpMsg->wParam == VK_LEFT || lpMsg->wParam == VK_UP;
                HWND cur = FocusControl(hDlg);
                HWND next = GetNextDlgGroupItem(hDlg, cur, back);
                // A radio button reached by an arrow key is also clicked, so the choice follows
                // the focus. The key is used up even when there is nowhere to go.
                if (next && next != cur) {
                    DlgSetFocus(next);
                    if (DlgCode(next) & DLGC_RADIOBUTTON) ClickButton(hDlg, next);
                }
                return TRUE;
            }
            case VK_RETURN:
                // Ctrl+Enter starts a new line in a multi-line edit.
                if ((code & DLGC_HASSETSEL) && (code & DLGC_WANTARROWS) && GetKeyState(VK_CONTROL) < 0) break;
                PressDefault(hDlg);
                return TRUE;
            case VK_ESCAPE: {
                HWND cancel = GetDlgItem(hDlg, IDCANCEL);
                PressButton(hDlg, IDCANCEL, cancel);
                return TRUE;
            }
            default:
                break;
            }
        } else if (m == WM_CHAR && !(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS))) {
            // A plain letter works as a mnemonic only if the focused control does not want
            // characters. With Alt, as WM_SYSCHAR, it is always tried. Space and control
            // characters are left to the control.
            unsigned char ch = static_cast<unsigned char>(lpMsg->wParam);
            if (ch > ' ' && DoMnemonic(hDlg, static_cast<char>(ch))) return TRUE;
        } else if (m == WM_SYSCHAR) {
            unsigned char ch = static_cast<unsigned char>(lpMsg->wParam);
            if (ch > ' ' && DoMnemonic(hDlg, static_cast<char>(ch))) return TRUE;
        }
    }
    TranslateMessage(lpMsg);
    DispatchMessage(lpMsg);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    std::vector<HWND> ctls = Controls(hDlg);
    if (ctls.empty()) return 0;
    int n = static_cast<int>(ctls.size());
    int cur = -1;
    for (int i = 0; i < n; ++i)
        if (ctls[i] == hCtl) cur = i;
    for (int k = 1; k <= n; ++k) {
        // An unknown or null hCtl starts at the first control, or at the last when going back.
        // Adding n again keeps the remainder positive: from index 0 of 5, one step back is -1,
        // then 4.
        int i = cur < 0 ? (bPrevious ? n - k : k - 1) : ((cur + (bPrevious ? -k : k)) % n + n) % n;
        HWND h = ctls[i];
        if ((StyleOf(h) & WS_TABSTOP) && Usable(h)) return h;
    }
    // With no usable tab stop a non-null hCtl is returned unchanged, even if it is not in the
    // dialog. Only a null one reaches the fallback below.
    if (hCtl) return hCtl;
    // No tab stop at all: the first control that can take the focus.
    for (HWND h : ctls)
        if (Usable(h) && !(DlgCode(h) & DLGC_STATIC)) return h;
    return 0;
}

HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    std::vector<HWND> ctls = Controls(hDlg);
    int n = static_cast<int>(ctls.size());
    int cur = -1;
    for (int i = 0; i < n; ++i)
        if (ctls[i] == hCtl) cur = i;
    // A control that is not in the dialog, or null, comes back as it was.
    if (cur < 0) return hCtl;
    // The group: from the control with WS_GROUP at or before hCtl up to the next one.
    int first = cur;
    while (first > 0 && !(StyleOf(ctls[first]) & WS_GROUP)) --first;
    int last = cur;
    while (last + 1 < n && !(StyleOf(ctls[last + 1]) & WS_GROUP)) ++last;
    // The walk stays inside the group and wraps. With WS_GROUP on indexes 2 and 5, control 3 has
    // the group 2 to 4; one step back from 2 gives offset -1, corrected to 2, which is index 4. If
    // no other control is usable, hCtl itself is returned.
    int size = last - first + 1;
    for (int k = 1; k < size; ++k) {
        int off = ((cur - first) + (bPrevious ? -k : k)) % size;
        if (off < 0) off += size;
        HWND h = ctls[first + off];
        if (Usable(h) && !(DlgCode(h) & DLGC_STATIC)) return h;
    }
    return hCtl;
}

// ---- Item helpers ------------------------------------------------------------------

void SetDlgItemText(HWND hDlg, int id, LPCSTR s) {
    if (HWND h = GetDlgItem(hDlg, id)) SetWindowText(h, s ? s : "");
}

int GetDlgItemText(HWND hDlg, int id, LPSTR s, int n) {
    HWND h = GetDlgItem(hDlg, id);
    // A missing item gives the caller an empty string, so the buffer is not left unset.
    if (!h) {
        if (s && n > 0) s[0] = 0;
        return 0;
    }
    return GetWindowText(h, s, n);
}

void SetDlgItemInt(HWND hDlg, int id, WORD v, BOOL bSigned) {
    char buf[16];
    // The same word prints differently by sign: 65535 becomes "-1" when signed and "65535" when
    // not.
    if (bSigned) std::snprintf(buf, sizeof buf, "%d", static_cast<int>(static_cast<std::int16_t>(v)));
    else std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(v));
    SetDlgItemText(hDlg, id, buf);
}

// Failure and a true zero both return 0, and only ok tells them apart. It is cleared first, so
// every early return reports failure.
WORD GetDlgItemInt(HWND hDlg, int id, BOOL* ok, BOOL bSigned) {
    if (ok) *ok = FALSE;
    char buf[64] = {};
    if (!GetDlgItem(hDlg, id)) return 0;
    GetDlgItemText(hDlg, id, buf, sizeof buf);
    const char* p = buf;
    while (*p == ' ' || *p == '\t') ++p;
    bool neg = false;
    // Without bSigned the minus stays in place and fails the digit test below.
    if (*p == '-' && bSigned) {
        neg = true;
        ++p;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
    long v = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        v = v * 10 + (*p++ - '0');
        // Stopping here keeps a long row of digits from overflowing v.
        if (v > 65535) return 0;
    }
    while (*p == ' ' || *p == '\t') ++p;
    // Only blanks may follow the digits: "12 " is accepted and "12a" is not.
    if (*p) return 0;
    if (neg) v = -v;
    // Signed values run from -32768 to 32767. A negative result is returned in its 16-bit form, so
    // "-1" comes back as 65535 and the caller must cast it.
    if (bSigned ? (v < -32768 || v > 32767) : v > 65535) return 0;
    if (ok) *ok = TRUE;
    return static_cast<WORD>(v);
}

void CheckDlgButton(HWND hDlg, int id, WORD check) { SendDlgItemMessage(hDlg, id, BM_SETCHECK, check, 0); }

WORD IsDlgButtonChecked(HWND hDlg, int id) {
    HWND h = GetDlgItem(hDlg, id);
    return h ? static_cast<WORD>(SendMessage(h, BM_GETCHECK, 0, 0)) : 0;
}

// Both ends of the id range are included and ids without a control are skipped. If check lies
// outside the range, every button in it is cleared.
void CheckRadioButton(HWND hDlg, int first, int last, int check) {
    for (int id = first; id <= last; ++id)
        if (HWND h = GetDlgItem(hDlg, id)) SendMessage(h, BM_SETCHECK, id == check ? 1 : 0, 0);
}

LONG SendDlgItemMessage(HWND hDlg, int id, WORD msg, WORD wParam, LONG lParam) {
    HWND h = GetDlgItem(hDlg, id);
    return h ? SendMessage(h, msg, wParam, lParam) : 0;
}

// Uses the character size stored when the dialog was created, so the result agrees with the
// placement of its controls. A window without dialog state gets the current system size. Fractions
// are dropped: 5 units at a width of 7 give 35 / 4 = 8.
void MapDialogRect(HWND hDlg, LPRECT r) {
    if (!r) return;
    int cx = qel::controls::SysCharWidth(), cy = qel::controls::SysCharHeight();
    if (DialogState* st = Find(hDlg)) {
        cx = st->cxChar;
        cy = st->cyChar;
    }
    r->left = static_cast<std::int16_t>(r->left * cx / 4);
    r->right = static_cast<std::int16_t>(r->right * cx / 4);
    r->top = static_cast<std::int16_t>(r->top * cy / 8);
    r->bottom = static_cast<std::int16_t>(r->bottom * cy / 8);
}

// The width is in the low word and the height in the high word. Callers divide by 4 and 8
// themselves, as MapDialogRect does.
LONG GetDialogBaseUnits() {
    return MAKELONG(static_cast<WORD>(qel::controls::SysCharWidth()),
                    static_cast<WORD>(qel::controls::SysCharHeight()));
}
