// Accelerator tables and their translation into commands.
#include "platform/user/menu/accel.h"

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/kernel/resource.h"
#include "platform/user/hooks.h"
#include "platform/user/menu/menu.h"
#include "platform/user/menu/menu_internal.h"
#include "platform/user/window.h"

namespace {

// Keeps accelerator tables under handles and turns matching key or character messages into menu
// commands. A resource is found by name, its entries are copied into a table, and
// TranslateAccelerator walks that copy for the message it is given. Before sending the command it
// consults the window's system menu and then its menu bar, so a grayed item can swallow the key.
// The tables live in one static store and stay there until the program ends.
struct Tables {
    std::unordered_map<HACCEL, std::vector<AccelEntry>> tables;
    std::unordered_map<const AccelTable*, HACCEL> loaded;  // a resource loads once
    HACCEL next = 0x0201;
};

Tables& AccelTables() {
    static Tables t;
    return t;
}

// Reads the state as of the messages taken, not the live keyboard, so a key released since then
// still counts for the message at hand.
bool Down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

bool Matches(const AccelEntry& e, const MSG& msg) {
    bool alt = Down(VK_MENU);
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
        if (!(e.fVirt & FVIRTKEY) || e.key != msg.wParam) return false;
        // The modifiers must agree both ways: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
        return ((e.fVirt & FSHIFT) != 0) == Down(VK_SHIFT) &&
               ((e.fVirt & FCONTROL) != 0) == Down(VK_CONTROL) && ((e.fVirt & FALT) != 0) == alt;
    }
    if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
        // A character already carries Shift and Ctrl; only Alt tells them apart.
        if ((e.fVirt & FVIRTKEY) || e.key != (msg.wParam & 0xFF)) return false;
        return ((e.fVirt & FALT) != 0) == (msg.message == WM_SYSCHAR || alt);
    }
    return false;
}

}  // namespace

HACCEL LoadAcceleratorsIndirect(const AccelTable* lpTable) {
    if (!lpTable) return 0;
    auto& t = AccelTables();
    auto found = t.loaded.find(lpTable);
    if (found != t.loaded.end()) return found->second;
    while (t.next == 0 || t.tables.count(t.next)) ++t.next;
    HACCEL h = t.next++;
    // The entries are copied, but the address of lpTable remains the key by which a second load
    // finds the same handle.
    t.tables[h].assign(lpTable->entries, lpTable->entries + lpTable->count);
    t.loaded[lpTable] = h;
    return h;
}

HACCEL LoadAccelerators(HINSTANCE hInstance, LPCSTR lpTableName) {
    const void* data = nullptr;
    std::size_t size = 0;
    if (!qel::FindResourceData(hInstance, lpTableName, RT_ACCELERATOR, &data, &size) || !data) return 0;
    return LoadAcceleratorsIndirect(static_cast<const AccelTable*>(data));
}

int TranslateAccelerator(HWND hwnd, HACCEL hAccTable, LPMSG lpMsg) {
    if (!lpMsg || !IsWindow(hwnd)) return 0;
    auto& t = AccelTables();
    auto table = t.tables.find(hAccTable);
    if (table == t.tables.end()) return 0;
    for (const AccelEntry& e : table->second) {
        if (!Matches(e, *lpMsg)) continue;
        WORD cmd = e.cmd;
        // A command of the system menu goes as WM_SYSCOMMAND, one of the menu
        // bar as WM_COMMAND; the program first gets the chance to bring the
        // menu up to date, and a grayed or disabled item sends nothing.
        HMENU hSys = qel::GetWindowSysMenu(hwnd);
        HMENU hBar = GetMenu(hwnd);
        if (hSys && qel::menus::Locate(hSys, cmd, MF_BYCOMMAND)) {
            // Must come before the state test, because the graying follows whether the window is
            // minimised or maximised now.
            qel::menus::UpdateSystemMenu(hwnd, hSys);
            if (GetMenuState(hSys, cmd, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) return 1;
            SendMessage(hwnd, WM_SYSCOMMAND, cmd, MAKELONG(0, 1));
            return 1;
        }
        // A minimised window skips this block, so its command goes out without WM_INITMENU or a
        // test for graying.
        if (hBar && GetMenuState(hBar, cmd, MF_BYCOMMAND) != 0xFFFF && !IsIconic(hwnd)) {
            SendMessage(hwnd, WM_INITMENU, hBar, 0);
            // Read again because the program may have changed the item during WM_INITMENU. A
            // missing item answers 0xFFFF, which has the gray bits set, so it is ruled out before
            // they are tested.
            WORD state = GetMenuState(hBar, cmd, MF_BYCOMMAND);
            if (state != 0xFFFF && (state & (MF_GRAYED | MF_DISABLED))) return 1;
        }
        // Also reached by a command that stands in neither menu, so an accelerator needs no menu
        // item.
        SendMessage(hwnd, WM_COMMAND, cmd, MAKELONG(0, 1));
        return 1;
    }
    return 0;
}
