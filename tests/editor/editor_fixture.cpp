/*
 * Runs the editor inside the test process: start-up builds a temporary drive, a headless screen
 * and a virtual clock, then starts the application on them. Helpers turn keys and mouse actions
 * into backend events, which wait until the pump dispatches them and repaints. Modal dialogs run
 * loops of their own, so a hook before the main window's and the dialogs' procedures answers their
 * idle message with the next step from a queue. That queue and the hooked procedures are
 * file-level state, because window procedures carry no context; teardown empties them for the next
 * test.
 */
#include "tests/editor/editor_fixture.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>

#include "editor/editor.h"
#include "frame/frame.h"
#include "itemlist/itemlist.h"
#include "platform/dos/drives.h"
#include "platform/gdi/dc_internal.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/strings.h"
#include "platform/user/controls/controls.h"
#include "platform/user/controls/register.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/hooks.h"
#include "platform/user/menu/accel.h"
#include "platform/user/message.h"
#include "platform/user/msgbox/msgbox.h"
#include "platform/user/paint.h"
#include "platform/user/rect.h"
#include "platform/user/window.h"
#include "platform/user/wm_internal.h"
#include "store/folderlock.h"
#include "store/store.h"
#include "tessmar/tessmar.h"

namespace editortest {

namespace {

// File-level because the save-as hook is a plain function with no way to reach the fixture;
// SaveAsName sets it and SaveAsWithName reads it.
std::string gSaveName;

// The dialog steps and the procedures the idle hook stands in front of:
// the main window's and those of the dialogs that own nested ones.
std::deque<DialogStep> gSteps;
WNDPROC gMainProc = nullptr;
std::map<HWND, WNDPROC> gDialogProcs;

LONG IdleHook(HWND hwnd, WORD message, WORD wParam, LONG lParam);

void RunDialogStep(HWND hDlg) {
    // A nested dialog reports its idling to its owner, so each dialog is hooked as soon as it
    // first idles. The count check matters: hooking twice would store IdleHook as its own
    // predecessor and recurse without end.
    if (!gDialogProcs.count(hDlg))
        gDialogProcs[hDlg] = NearProc<WNDPROC>(SetWindowLong(hDlg, GWL_WNDPROC, FarProc(IdleHook)));
    if (gSteps.empty()) {
        char sz[80] = "";
        GetWindowText(hDlg, sz, sizeof sz);
        ADD_FAILURE() << "a dialog (\"" << sz << "\") waits with no step left";
        // Posted so that the modal loop ends and the test fails instead of hanging.
        PostMessage(hDlg, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    // Taken off the queue before it runs, so that a dialog opened from within the step finds the
    // following step at the front.
    DialogStep step = std::move(gSteps.front());
    gSteps.pop_front();
    step(hDlg);
    PostMessage(hDlg, WM_NULL, 0, 0);  // the dialog's loop comes round again
}

LONG IdleHook(HWND hwnd, WORD message, WORD wParam, LONG lParam) {
    const auto it = gDialogProcs.find(hwnd);
    // Read before the step and the erase below, because the final call still needs the old
    // procedure when the map entry has gone. Entries the step adds leave the iterator valid, as
    // std::map insertion does.
    const WNDPROC proc = hwnd == hwndMain ? gMainProc : it != gDialogProcs.end() ? it->second : nullptr;
    // The idle message goes to the dialog's owner and carries the dialog's handle in lParam; the
    // wParam test leaves out the idling of menus.
    if (message == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX) RunDialogStep(static_cast<HWND>(lParam));
    // Dropped with the window, so that a later dialog given the same handle value is hooked
    // afresh.
    if (message == WM_NCDESTROY && it != gDialogProcs.end()) gDialogProcs.erase(it);
    return proc ? CallWindowProc(proc, hwnd, message, wParam, lParam) : DefWindowProc(hwnd, message, wParam, lParam);
}

// Stands in for the save-as dialog: 1 with szSaveName filled when AcceptSaveName takes the name,
// else 0 with szSaveName untouched. It works on a local copy, cut to 103 characters and the zero.
int SaveAsWithName() {
    char sz[104];
    lstrcpyn(sz, gSaveName.c_str(), sizeof sz);
    if (AcceptSaveName(0, sz) != 1) return 0;
    lstrcpyn(szSaveName, sz, sizeof szSaveName);
    return 1;
}

POINT ToScreen(POINT pt) {
    ClientToScreen(hwndList, &pt);
    return pt;
}

}  // namespace

std::string DlgText(HWND hDlg, WORD wId) {
    // One byte more than the text for the terminating zero, which the resize then cuts off; an
    // empty control gives a one-byte buffer and an empty string.
    std::string s(GetWindowTextLength(GetDlgItem(hDlg, wId)) + 1, '\0');
    s.resize(static_cast<std::size_t>(GetDlgItemText(hDlg, wId, s.data(), static_cast<int>(s.size()))));
    return s;
}

std::string WindowText(HWND hwnd) {
    std::string s(GetWindowTextLength(hwnd) + 1, '\0');
    s.resize(static_cast<std::size_t>(GetWindowText(hwnd, s.data(), static_cast<int>(s.size()))));
    return s;
}

// Meant for comparing before and after an operation: an equal count shows that no global block was
// left behind.
std::size_t GlobalBlocks() {
    std::size_t n = 0;
    for (const auto& b : qel::mem::LiveBlocks())
        if (!b.local && !b.resource) ++n;
    return n;
}

std::string Describe(const Sel& s) {
    // A mode 1 state with another anchor falls through to the raw form, so a failure message shows
    // the odd anchor instead of hiding it behind Caret(k).
    if (s.mode == 1 && s.anchor == 0xEEEE) return "Caret(" + std::to_string(s.current) + ")";
    if (s.mode == 2) return "Range(" + std::to_string(s.anchor) + ", " + std::to_string(s.current) + ")";
    return "mode " + std::to_string(s.mode) + " anchor " + std::to_string(s.anchor) + " current " +
           std::to_string(s.current);
}

void SetFolder(FolderDef& f, int i, const FolderDef* sub) {
    // Assigned, not merged: flags the item had before are lost. The item must already exist at i.
    f.items[i].flags = ITEM_FOLDER;
    f.items[i].sub = sub;
}

FolderDef Numbered(const std::string& title, int n) {
    FolderDef f{title, {}};
    for (int i = 0; i < n; ++i) {
        ItemDef d;
        d.name = "Item " + std::to_string(i);
        // The keys wrap after 26 items, so item 26 has 'A' again and keys are unique only up to n
        // = 26.
        d.key = static_cast<char>('A' + i % 26);
        f.items.push_back(d);
    }
    return f;
}

// The order counts: directory, settings, clock, screen and drive must stand before TessmarStart. A
// failing ASSERT returns from Start alone, and the caller's code goes on.
void EditorTest::Start(const CfgDef* menu, const std::string& cmdLine, int cyScreen) {
    char tmpl[] = "/tmp/editor_test_XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    dir_ = tmpl;
    // The unnamed stream closes at the end of the statement, so the file is complete before it is
    // read.
    std::ofstream(dir_ + "/win.ini") << "[intl]\n";
    setenv("QEL_WININI", (dir_ + "/win.ini").c_str(), 1);
    // Flushed after the variable changes, so that settings cached by an earlier test in this
    // process do not answer for this one.
    qel::profile::FlushCache();
    if (menu) {
        ASSERT_TRUE(WriteCfg(dir_ + "/MENU.CFG", *menu));
    }
    qel::clock::UseVirtual(0);
    qel::gdi::SetDisplay(640, cyScreen, false);
    auto b = std::make_unique<qel::HeadlessBackend>(640, cyScreen, false);
    // Ownership moves to the platform two lines down; the fixture keeps a borrowed pointer for
    // injecting input and reading the screen.
    backend = b.get();
    qel::SetCurrentBackend(std::move(b));
    qel::RegisterStandardControls();
    qel::dos::ResetDrives();
    qel::dos::SetDrive('C', dir_);
    // The hook captures this fixture, which is why TearDown has to remove it. A null text is
    // recorded as an empty string.
    qel::SetMessageBoxHook([this](HWND, const char* text, const char*, WORD) {
        boxes.push_back(text ? text : "");
        if (answers_.empty()) return IDOK;
        const int a = answers_.front();
        answers_.pop_front();
        return a;
    });
    if (beforeStart) beforeStart();
    // A copy of its own, because TessmarStart is handed a writable buffer.
    std::string cmd = cmdLine;
    // The editor installs its dialogs; a test keeps its own (or none).
    const EditorDialogs dialogs = GetEditorDialogs();
    ASSERT_TRUE(TessmarStart(qel::ThisInstance(), 0, cmd.data(), SW_SHOWNORMAL));
    if (!realDialogs) SetEditorDialogs(dialogs);
    // Hooked after TessmarStart has returned, so dialogs of the start-up get no steps and depend
    // on the input queued in beforeStart.
    gMainProc = NearProc<WNDPROC>(SetWindowLong(hwndMain, GWL_WNDPROC, FarProc(IdleHook)));
    Pump();
}

void EditorTest::TearDown() {
    EXPECT_TRUE(gSteps.empty()) << gSteps.size() << " dialog step(s) never ran";
    gSteps.clear();
    if (hwndMain) DestroyWindow(hwndMain);
    Pump();
    TessmarEnd();
    StoreShutdown();
    SetEditorDialogs(EditorDialogs{});
    // Read, changed and written back, so that the other store hooks stay as they are.
    StoreHooks h = GetStoreHooks();
    h.SaveAsDialog = nullptr;
    SetStoreHooks(h);
    qel::SetMessageBoxHook(nullptr);
    gMainProc = nullptr;
    gDialogProcs.clear();
    if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
}

// Each round empties the queue and then paints both windows; the further rounds take what handling
// or painting posted meanwhile.
void EditorTest::Pump() {
    for (int round = 0; round < 4; ++round) {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (!FilterLoopMessage(&msg)) continue;
            // Accelerators come first, so that a key which is a command is not also translated and
            // dispatched.
            if (!TranslateAccelerator(hwndMain, hAccel, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
        if (hwndMain) UpdateWindow(hwndMain);
        if (hwndList) UpdateWindow(hwndList);
    }
}

namespace {

void InjectKey(qel::HeadlessBackend* b, WORD vk, bool down, WORD mods, unsigned char ch = 0) {
    qel::BackendEvent ev;
    ev.kind = qel::BackendEvent::Kind::Key;
    ev.vk = vk;
    ev.down = down;
    ev.ch = ch;
    ev.modifiers = mods;
    ev.time = GetCurrentTime();
    b->Inject(ev);
}

}  // namespace

// Going down, each modifier's event carries the whole set; going up, it carries none.
void EditorTest::Hold(WORD mods, bool down) {
    if (mods & MK_CONTROL) InjectKey(backend, VK_CONTROL, down, down ? mods : 0);
    if (mods & MK_SHIFT) InjectKey(backend, VK_SHIFT, down, down ? mods : 0);
}

void EditorTest::QueueKeyEvent(WORD vk, bool down) { InjectKey(backend, vk, down, 0, vk == VK_SPACE ? ' ' : 0); }

void EditorTest::QueueKey(WORD vk, WORD mods) {
    Hold(mods, true);
    InjectKey(backend, vk, true, mods);
    InjectKey(backend, vk, false, mods);
    Hold(mods, false);
}

void EditorTest::QueueType(const std::string& text) {
    // Unsigned, so that bytes from 0x80 up do not turn negative. 'a' goes out as key 'A' without
    // Shift and 'A' as the same key with Shift; characters not listed use their own code as the
    // key.
    for (unsigned char c : text) {
        WORD vk = c;
        bool shift = false;
        if (c >= 'a' && c <= 'z') vk = static_cast<WORD>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z') shift = true;
        else if (c == '.') vk = 0xBE;
        else if (c == '\\') vk = 0xDC;
        else if (c == ':') {
            vk = 0xBA;
            shift = true;
        } else if (c == '_') {
            vk = 0xBD;
            shift = true;
        }
        const WORD mods = shift ? MK_SHIFT : 0;
        Hold(mods, true);
        InjectKey(backend, vk, true, mods, c);
        InjectKey(backend, vk, false, mods, c);
        Hold(mods, false);
    }
}

void EditorTest::Key(WORD vk, WORD mods) {
    QueueKey(vk, mods);
    Pump();
}

namespace {

void Mouse(qel::HeadlessBackend* b, qel::BackendEvent::Kind kind, POINT pt, bool down, WORD mods) {
    qel::BackendEvent ev;
    ev.kind = kind;
    // Converted when queued: a list that moves before the pump does not shift the point.
    ev.pt = ToScreen(pt);
    ev.button = 1;
    ev.down = down;
    ev.modifiers = mods;
    ev.time = GetCurrentTime();
    b->Inject(ev);
}

}  // namespace

// Leaves the modifiers held; Release must be given the same ones to let them go.
void EditorTest::Press(POINT pt, WORD mods) {
    // Presses apart in time, so that two never make a double click.
    qel::clock::Advance(GetDoubleClickTime() + 1);
    Hold(mods, true);
    Mouse(backend, qel::BackendEvent::Kind::MouseMove, pt, false, mods);
    Mouse(backend, qel::BackendEvent::Kind::MouseButton, pt, true, mods);
    Pump();
}

void EditorTest::Move(POINT pt, WORD mods) {
    Mouse(backend, qel::BackendEvent::Kind::MouseMove, pt, false, mods | MK_LBUTTON);
    Pump();
}

void EditorTest::Release(POINT pt, WORD mods) {
    Mouse(backend, qel::BackendEvent::Kind::MouseButton, pt, false, mods);
    Hold(mods, false);
    Pump();
}

void EditorTest::Click(POINT pt, WORD mods) {
    Press(pt, mods);
    Release(pt, mods);
}

void EditorTest::DoubleClick(POINT pt, WORD mods) {
    // One advance parts the pair from an earlier click; both presses then carry the same virtual
    // time and count as a double click.
    qel::clock::Advance(GetDoubleClickTime() + 1);
    Hold(mods, true);
    Mouse(backend, qel::BackendEvent::Kind::MouseMove, pt, false, mods);
    for (int i = 0; i < 2; ++i) {
        Mouse(backend, qel::BackendEvent::Kind::MouseButton, pt, true, mods);
        Mouse(backend, qel::BackendEvent::Kind::MouseButton, pt, false, mods);
    }
    Hold(mods, false);
    Pump();
}

POINT EditorTest::Row(int i) const {
    const RECT& r = aItemRows[i].rcHit;
    return POINT{static_cast<std::int16_t>(200), static_cast<std::int16_t>((r.top + r.bottom) / 2)};
}

POINT EditorTest::Gap(int j) const {
    const WORD n = CurrentItemCount();
    int y;
    // Asked first, since without rows there is no rectangle to measure from. Between rows the
    // middle is taken: a bottom of 60 and a next top of 64 give 62.
    if (n == 0) y = 10;
    else if (j == 0) y = aItemRows[0].rcHit.top / 2;
    else if (j >= n) y = aItemRows[n - 1].rcHit.bottom + 2;
    else y = (aItemRows[j - 1].rcHit.bottom + aItemRows[j].rcHit.top) / 2;
    return POINT{static_cast<std::int16_t>(200), static_cast<std::int16_t>(y)};
}

Sel EditorTest::Selection() const { return Sel{wSelMode, wAnchor, wCurrent}; }

// A range takes two moves: the anchor with fExtend off, then the current item with it on, so that
// the anchor stays. The flag ends off, or later moves would extend too.
void EditorTest::SetSelection(const Sel& s) {
    fExtend = FALSE;
    if (s.mode == 1) {
        SendMessage(hwndList, WM_SETLISTPOS, s.current, LISTPOS_CARET);
    } else {
        SendMessage(hwndList, WM_SETLISTPOS, s.anchor, LISTPOS_ITEM);
        fExtend = TRUE;
        SendMessage(hwndList, WM_SETLISTPOS, s.current, LISTPOS_ITEM);
        fExtend = FALSE;
    }
    Pump();
    ASSERT_EQ(Selection(), s);
}

std::vector<std::string> EditorTest::Names() const {
    std::vector<std::string> v;
    FolderLock dir(hCurDir);
    if (!dir) return v;
    for (WORD i = 0; i < dir->wItemCount; ++i) {
        ItemSnapshot s;
        // An item that cannot be read is left out, so the names after it move up one place.
        if (dir.Snapshot(i, &s)) v.push_back(s.Name());
    }
    return v;
}

std::string EditorTest::CaretText() const {
    if (qel::CaretOwner() != hwndList) return "none";
    POINT p;
    GetCaretPos(&p);
    return std::to_string(p.y);
}

void EditorTest::ExpectShowsAsPainted(const char* what) {
    Pump();
    // The picture as incremental drawing left it; the full repaint that follows gives the
    // reference to compare it with.
    const qel::Surface before = backend->Composite();
    InvalidateRect(hwndList, nullptr, TRUE);
    Pump();
    const qel::Surface after = backend->Composite();
    RECT rc;
    GetWindowRect(hwndList, &rc);
    int differ = 0, firstY = -1;
    // Clipped to the surface, because the list's window may reach past the screen.
    for (int y = std::max<int>(rc.top, 0); y < std::min<int>(rc.bottom, after.height); ++y)
        for (int x = std::max<int>(rc.left, 0); x < std::min<int>(rc.right, after.width); ++x)
            if (before.Row(y)[x] != after.Row(y)[x]) {
                if (firstY < 0) firstY = y - rc.top;
                ++differ;
            }
    EXPECT_EQ(differ, 0) << what << ": the list showed otherwise than it paints (first at y " << firstY
                         << " of the list) in " << Describe(Selection());
}

void EditorTest::SaveAsName(const std::string& name) {
    gSaveName = "C:\\" + name;
    StoreHooks h = GetStoreHooks();
    h.SaveAsDialog = SaveAsWithName;
    SetStoreHooks(h);
}

void EditorTest::Command(WORD wCmd) {
    // Sent, so a modal dialog runs to its end inside this call; its steps must be queued
    // beforehand.
    SendMessage(hwndMain, WM_COMMAND, wCmd, 0);
    Pump();
}

void EditorTest::OnDialog(DialogStep step) { gSteps.push_back(std::move(step)); }
int EditorTest::StepsLeft() const { return static_cast<int>(gSteps.size()); }
void EditorTest::ClearSteps() { gSteps.clear(); }

void EditorTest::PostClick(HWND hDlg, WORD wId) {
    PostMessage(hDlg, WM_COMMAND, wId, MAKELONG(GetDlgItem(hDlg, wId), BN_CLICKED));
}

void EditorTest::QueueMouse(POINT ptScreen, int nButton) {
    qel::BackendEvent ev;
    ev.kind = nButton < 0 ? qel::BackendEvent::Kind::MouseMove : qel::BackendEvent::Kind::MouseButton;
    ev.pt = ptScreen;
    ev.button = 1;
    ev.down = nButton == 1;
    ev.modifiers = nButton < 0 && heldButton_ ? MK_LBUTTON : 0;
    ev.time = GetCurrentTime();
    // Follows the order of queueing, not of pumping: moves queued after a press carry the button
    // until a release is queued.
    if (nButton >= 0) heldButton_ = nButton == 1;
    backend->Inject(ev);
}

}  // namespace editortest
