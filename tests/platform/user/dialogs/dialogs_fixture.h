// The controls, dialogs and menus on a headless window manager with a
// virtual clock, and a parent window class that records what it is told.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backends/headless/headless.h"
#include "platform/gdi/dc_internal.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/clock.h"
#include "platform/user/controls/controls.h"
#include "platform/user/controls/register.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/menu/accel.h"
#include "platform/user/menu/menu.h"
#include "platform/user/msgbox/msgbox.h"
#include "platform/user/user.h"
#include "platform/user/wm_internal.h"

namespace dlgtest {

// What a parent window or dialog procedure was told.
struct Note {
    HWND hwnd;
    WORD msg;
    WORD wParam;
    LONG lParam;
};

inline std::vector<Note>& Notes() {
    static std::vector<Note> n;
    return n;
}

inline bool Recorded(WORD msg) {
    switch (msg) {
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_INITMENU:
    case WM_INITMENUPOPUP:
    case WM_INITDIALOG:
        return true;
    default:
        return false;
    }
}

// The notifications (code, control id) that reached parents as WM_COMMAND.
struct Cmd {
    WORD id;
    WORD code;
    bool operator==(const Cmd& o) const { return id == o.id && code == o.code; }
};
inline std::vector<Cmd> Commands() {
    std::vector<Cmd> out;
    for (const Note& n : Notes())
        if (n.msg == WM_COMMAND) out.push_back(Cmd{n.wParam, HIWORD(static_cast<DWORD>(n.lParam))});
    return out;
}
inline std::vector<WORD> ScrollCodes(WORD msg) {
    std::vector<WORD> out;
    for (const Note& n : Notes())
        if (n.msg == msg) out.push_back(n.wParam);
    return out;
}

// A test's own handling of the parent's messages, after the recording.
inline std::function<void(HWND, WORD, WORD, LONG)>& ParentHandler() {
    static std::function<void(HWND, WORD, WORD, LONG)> h;
    return h;
}

inline LONG ParentProc(HWND hwnd, WORD msg, WORD wParam, LONG lParam) {
    if (Recorded(msg)) Notes().push_back(Note{hwnd, msg, wParam, lParam});
    if (ParentHandler()) ParentHandler()(hwnd, msg, wParam, lParam);
    if (msg == WM_COMMAND || msg == WM_VSCROLL || msg == WM_HSCROLL) return 0;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A dialog procedure that records and lets the manager do the rest; a
// test may add its own handling.
inline std::function<BOOL(HWND, WORD, WORD, LONG)>& DlgHandler() {
    static std::function<BOOL(HWND, WORD, WORD, LONG)> h;
    return h;
}
inline BOOL RecordingDlgProc(HWND hDlg, WORD msg, WORD wParam, LONG lParam) {
    if (Recorded(msg)) Notes().push_back(Note{hDlg, msg, wParam, lParam});
    if (DlgHandler()) return DlgHandler()(hDlg, msg, wParam, lParam);
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL) && HIWORD(static_cast<DWORD>(lParam)) == BN_CLICKED) {
        EndDialog(hDlg, wParam);
        return TRUE;
    }
    return FALSE;
}

class DlgTest : public ::testing::Test {
protected:
    qel::HeadlessBackend* backend = nullptr;
    std::string scriptOut;
    // Queue keys without taking them, for code that takes them in a loop of its own.
    bool holdInput = false;

    void SetUp() override {
        qel::clock::UseVirtual(100000);
        auto b = std::make_unique<qel::HeadlessBackend>(640, 480);
        backend = b.get();
        qel::gdi::SetDisplay(640, 480, false);
        qel::SetCurrentBackend(std::move(b));
        qel::RegisterStandardControls();
        WNDCLASS wc{};
        wc.lpfnWndProc = ParentProc;
        wc.hInstance = 1;
        wc.hbrBackground = COLOR_WINDOW + 1;
        wc.lpszClassName = "DlgTestParent";
        RegisterClass(&wc);
        Notes().clear();
        DlgHandler() = nullptr;
        ParentHandler() = nullptr;
    }
    void TearDown() override {
        DlgHandler() = nullptr;
        ParentHandler() = nullptr;
        qel::SetMessageBoxHook(nullptr);
        qel::user::ResetForTests();
        qel::SetCurrentBackend(nullptr);
        qel::clock::UseReal();
    }

    HWND Parent(const char* title = "Parent", DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, HMENU menu = 0) {
        HWND h = CreateWindow("DlgTestParent", title, style, 40, 30, 500, 380, 0, menu, 1, nullptr);
        Pump();
        return h;
    }
    HWND Control(HWND parent, const char* cls, const char* text, DWORD style, int id, int x, int y, int w, int h) {
        return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent, static_cast<HMENU>(id), 1,
                            nullptr);
    }

    // Takes what is queued, through the dialog's keyboard interface when one is given.
    void Pump(HWND hDlg = 0) {
        MSG m;
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
            if (hDlg && IsWindow(hDlg) && IsDialogMessage(hDlg, &m)) continue;
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }

    void Event(const qel::BackendEvent& ev) { backend->Inject(ev); }
    void Key(WORD vk, bool down, WORD mods = 0, std::uint8_t ch = 0) {
        qel::BackendEvent ev;
        ev.kind = qel::BackendEvent::Kind::Key;
        ev.vk = vk;
        ev.down = down;
        ev.modifiers = mods;
        ev.ch = ch;
        Event(ev);
    }
    // A key with its modifiers held around it (MK_SHIFT, MK_CONTROL, 0x100 Alt).
    void Press(WORD vk, WORD mods = 0, HWND hDlg = 0) {
        if (mods & MK_CONTROL) Key(VK_CONTROL, true, mods & MK_CONTROL);
        if (mods & 0x100) Key(VK_MENU, true, mods & (MK_CONTROL | 0x100));
        if (mods & MK_SHIFT) Key(VK_SHIFT, true, mods);
        Key(vk, true, mods);
        Key(vk, false, mods);
        if (mods & MK_SHIFT) Key(VK_SHIFT, false, mods & ~MK_SHIFT);
        if (mods & 0x100) Key(VK_MENU, false, mods & MK_CONTROL);
        if (mods & MK_CONTROL) Key(VK_CONTROL, false, 0);
        if (!holdInput) Pump(hDlg);
    }
    void Type(const std::string& s, HWND hDlg = 0) {
        for (unsigned char c : s) {
            WORD vk = static_cast<WORD>(std::toupper(c));
            bool shift = std::isupper(c) != 0;
            if (c == ' ') vk = VK_SPACE;
            else if (!std::isalnum(c)) vk = 0xBA;  // any key: the character is what counts
            if (shift) Key(VK_SHIFT, true, MK_SHIFT);
            Key(vk, true, shift ? MK_SHIFT : 0, c);
            Key(vk, false, shift ? MK_SHIFT : 0, c);
            if (shift) Key(VK_SHIFT, false, 0);
        }
        if (!holdInput) Pump(hDlg);
    }
    void Mouse(POINT screen, int button = 0, bool down = false, WORD mods = 0) {
        qel::BackendEvent ev;
        ev.kind = button ? qel::BackendEvent::Kind::MouseButton : qel::BackendEvent::Kind::MouseMove;
        ev.pt = screen;
        ev.button = button;
        ev.down = down;
        ev.modifiers = mods;
        Event(ev);
    }
    // A click at a point of a window's client area.
    void ClickAt(HWND hwnd, int x, int y, HWND hDlg = 0, WORD mods = 0) {
        POINT p{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
        ClientToScreen(hwnd, &p);
        Mouse(p);
        Mouse(p, 1, true, mods);
        Mouse(p, 1, false, mods);
        Pump(hDlg);
        // Keep later clicks from pairing into double clicks.
        qel::clock::SetTo(qel::clock::Now() + 1000);
    }

    // Runs the automation lines while the program waits; when they end
    // (or fail) a quit ends any loop still running, so no test can hang.
    void Script(const std::string& text) {
        scriptOut.clear();
        backend->LoadScriptText(text);
        backend->SetOutput([this](const std::string& s) { scriptOut += s; },
                           [this](const std::string& s) { scriptOut += s; });
        backend->SetFinishHandler([](int) { PostQuitMessage(0); });
    }

    static std::string Text(HWND h) {
        char buf[512] = {};
        GetWindowText(h, buf, sizeof buf);
        return buf;
    }
};

}  // namespace dlgtest
