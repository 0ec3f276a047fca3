// The menu records and the functions that build, change and query menus.
#include "platform/user/menu/menu.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>

#include "platform/kernel/resource.h"
#include "platform/user/hooks.h"
#include "platform/user/menu/menu_internal.h"
#include "platform/user/wm_internal.h"

namespace qel::menus {
namespace {

// Holds all menus as records under HMENU handles and implements the calls that build, change and
// query them. A popup item stores the handle of its submenu in its id, so a menu tree is a chain
// of lookups in this store, and destroying a menu destroys the popups below it. Most calls that
// address an item go through Locate, by position or by command. The pointers it returns point into
// a menu's item vector and do not outlast an insertion or removal there.
struct Store {
    std::unordered_map<HMENU, std::unique_ptr<Menu>> menus;
    HMENU next = 0x0101;
};

Store& MenuStore() {
    static Store s;
    return s;
}

// These bits say what a call should do, not what the item is. They are stripped so that they do
// not turn up later in GetMenuState.
constexpr WORD kOperationBits = MF_CHANGE | MF_APPEND | MF_DELETE | MF_REMOVE | MF_BYPOSITION;

// For MF_POPUP, wID is the submenu's handle. Separator is tested before bitmap and bitmap before
// text, so the first that applies decides how lpText is read.
Item MakeItem(WORD wFlags, WORD wID, LPCSTR lpText) {
    Item it;
    it.flags = static_cast<WORD>(wFlags & ~kOperationBits);
    it.id = wID;
    if (it.flags & MF_SEPARATOR) {
        it.id = wID;
        // A separator must not pass for a popup, or Destroy and Locate would take its id for a
        // menu handle.
        it.flags &= static_cast<WORD>(~MF_POPUP);
    } else if (it.flags & MF_BITMAP) {
        // Here lpText is no string: the pointer argument itself carries the bitmap's number.
        it.bitmap = RESOURCE_ID(lpText);
    } else if (lpText) {
        it.text = lpText;
    }
    return it;
}

HMENU Build(const MenuItemTemplate* items, int count, bool popup) {
    HMENU h = NewMenu(popup);
    Menu* m = Find(h);
    for (int i = 0; i < count; ++i) {
        const MenuItemTemplate& t = items[i];
        Item it = MakeItem(t.flags, t.id, t.text);
        // The submenu is built first and its handle replaces the id from the template.
        if (t.flags & MF_POPUP) it.id = Build(t.popup, t.popupCount, true);
        m = Find(h);  // the store may have grown
        m->items.push_back(std::move(it));
    }
    return h;
}

}  // namespace

bool Item::IsPopup() const { return (flags & MF_POPUP) != 0; }
bool Item::IsSeparator() const { return (flags & MF_SEPARATOR) != 0; }

// The store keeps ownership; the pointer is good until the menu is destroyed.
Menu* Find(HMENU hMenu) {
    auto& s = MenuStore();
    auto it = s.menus.find(hMenu);
    return it == s.menus.end() ? nullptr : it->second.get();
}

HMENU NewMenu(bool popup) {
    auto& s = MenuStore();
    while (s.next == 0 || s.menus.count(s.next)) ++s.next;
    HMENU h = s.next++;
    auto m = std::make_unique<Menu>();
    m->handle = h;
    m->popup = popup;
    s.menus.emplace(h, std::move(m));
    return h;
}

void Destroy(HMENU hMenu) {
    auto& s = MenuStore();
    auto it = s.menus.find(hMenu);
    if (it == s.menus.end()) return;
    // The record leaves the store before its popups are visited. The items stay readable through m
    // while the recursion erases other entries, and a menu reached again through its own popups is
    // no longer found, which ends the recursion.
    std::unique_ptr<Menu> m = std::move(it->second);
    s.menus.erase(it);
    for (const Item& item : m->items)
        if (item.IsPopup()) Destroy(item.id);
}

Item* Locate(HMENU hMenu, WORD nPosition, WORD wFlags, Menu** owner, int* index) {
    Menu* m = Find(hMenu);
    if (!m) return nullptr;
    if (wFlags & MF_BYPOSITION) {
        // nPosition is unsigned, so a position of -1 arrives as 65535 and fails here.
        if (nPosition >= m->items.size()) return nullptr;
        if (owner) *owner = m;
        if (index) *index = nPosition;
        return &m->items[nPosition];
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        Item& it = m->items[i];
        if (it.IsPopup()) {
            // The search goes depth first, so with duplicate ids an item inside an earlier popup
            // wins over a later one at this level. Popups themselves are not matched by command,
            // since their id is a handle; they can be reached by position only.
            if (Item* found = Locate(it.id, nPosition, wFlags, owner, index)) return found;
        } else if (!it.IsSeparator() && it.id == nPosition) {
            // The owner may be a nested popup rather than hMenu, and index counts within that
            // owner.
            if (owner) *owner = m;
            if (index) *index = static_cast<int>(i);
            return &it;
        }
    }
    return nullptr;
}

char Mnemonic(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '\t') break;
        if (text[i] == '&') {
            // A doubled ampersand is a literal one and is skipped: "Save && E&xit" gives 'x'. An
            // ampersand at the very end has no letter after it, so the loop stops short of it.
            if (text[i + 1] == '&') { ++i; continue; }
            return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
        }
    }
    return 0;
}

// Splits at the first tab, as KeyPart does: "&Open\tCtrl+O" gives "&Open" here and "Ctrl+O" there.
std::string LabelPart(const std::string& text) {
    auto tab = text.find('\t');
    return tab == std::string::npos ? text : text.substr(0, tab);
}

std::string KeyPart(const std::string& text) {
    auto tab = text.find('\t');
    return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

HMENU SystemMenuOf(HWND hwnd) {
    HMENU h = qel::GetWindowSysMenu(hwnd);
    // The handle kept by the window can outlive its menu if the program destroyed it, so it is
    // also looked up in the store before reuse.
    if (h && Find(h)) return h;
    h = NewMenu(true);
    Menu* m = Find(h);
    m->system = true;
    m->sysOwner = hwnd;
    // The entry with null text becomes the separator above Close.
    struct { WORD id; const char* text; } const std[] = {
        {SC_RESTORE, "&Restore"}, {SC_MOVE, "&Move"},     {SC_SIZE, "&Size"},
        {SC_MINIMIZE, "Mi&nimize"}, {SC_MAXIMIZE, "Ma&ximize"}, {0, nullptr},
        {SC_CLOSE, "&Close"},
    };
    for (const auto& s : std) {
        if (s.text) m->items.push_back(MakeItem(MF_STRING, s.id, s.text));
        else m->items.push_back(MakeItem(MF_SEPARATOR, 0, nullptr));
    }
    qel::SetWindowSysMenu(hwnd, h);
    return h;
}

void UpdateSystemMenu(HWND hwnd, HMENU hSys) {
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    bool iconic = IsIconic(hwnd), zoomed = IsZoomed(hwnd);
    bool child = (style & WS_CHILD) != 0;
    // Top-level windows only have minimise and maximise boxes (the same bits
    // mean WS_GROUP / WS_TABSTOP on children); the items follow the boxes.
    bool minBox = !child && qel::user::HasMinimizeBox(style);
    bool maxBox = !child && qel::user::HasMaximizeBox(style);
    bool sizable = (style & WS_THICKFRAME) != 0;
    // An item the program has deleted from its system menu is not found and is passed over. For a
    // maximised window with a sizing border and both boxes, Restore, Minimize and Close end up
    // enabled while Move, Size and Maximize are grayed.
    auto set = [&](WORD id, bool enabled) {
        EnableMenuItem(hSys, id, static_cast<WORD>(MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED)));
    };
    set(SC_RESTORE, iconic || zoomed);
    set(SC_MOVE, !zoomed);
    set(SC_SIZE, sizable && !iconic && !zoomed);
    set(SC_MINIMIZE, minBox && !iconic);
    set(SC_MAXIMIZE, maxBox && !zoomed);
    set(SC_CLOSE, true);
}

}  // namespace qel::menus

using namespace qel::menus;

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU hMenu) {
    if (!Find(hMenu)) return FALSE;
    Destroy(hMenu);
    return TRUE;
}

HMENU LoadMenuIndirect(const MenuTemplate* t) {
    if (!t) return 0;
    return Build(t->items, t->count, false);
}

HMENU LoadMenu(HINSTANCE hInstance, LPCSTR lpMenuName) {
    const void* data = nullptr;
    std::size_t size = 0;
    if (!qel::FindResourceData(hInstance, lpMenuName, RT_MENU, &data, &size) || !data) return 0;
    return LoadMenuIndirect(static_cast<const MenuTemplate*>(data));
}

// With MF_POPUP, wIDNewItem is a menu handle, and from then on that popup is destroyed together
// with hMenu.
BOOL AppendMenu(HMENU hMenu, WORD wFlags, WORD wIDNewItem, LPCSTR lpNewItem) {
    Menu* m = Find(hMenu);
    if (!m) return FALSE;
    m->items.push_back(MakeItem(wFlags, wIDNewItem, lpNewItem));
    return TRUE;
}

BOOL InsertMenu(HMENU hMenu, WORD nPosition, WORD wFlags, WORD wIDNewItem, LPCSTR lpNewItem) {
    Menu* owner = nullptr;
    int index = 0;
    if (!Locate(hMenu, nPosition, wFlags, &owner, &index)) {
        // Past the end (or -1) by position appends, as it always has.
        if (wFlags & MF_BYPOSITION) return AppendMenu(hMenu, wFlags, wIDNewItem, lpNewItem);
        return FALSE;
    }
    // By command, the new item lands in front of the one found, in whichever nested popup holds
    // it.
    owner->items.insert(owner->items.begin() + index, MakeItem(wFlags, wIDNewItem, lpNewItem));
    return TRUE;
}

BOOL ModifyMenu(HMENU hMenu, WORD nPosition, WORD wFlags, WORD wIDNewItem, LPCSTR lpNewItem) {
    Item* it = Locate(hMenu, nPosition, wFlags);
    if (!it) return FALSE;
    Item fresh = MakeItem(wFlags, wIDNewItem, lpNewItem);
    // Replacing a popup by something else frees the old popup.
    if (it->IsPopup() && !(fresh.IsPopup() && fresh.id == it->id)) Destroy(it->id);
    // The new item keeps the old one's rectangle, which MakeItem knows nothing about.
    fresh.rect = it->rect;
    *it = std::move(fresh);
    return TRUE;
}

static BOOL DeleteOrRemove(HMENU hMenu, WORD nPosition, WORD wFlags, bool destroyPopup) {
    Menu* owner = nullptr;
    int index = 0;
    Item* it = Locate(hMenu, nPosition, wFlags, &owner, &index);
    if (!it) return FALSE;
    // Read before the erase, which leaves the item pointer invalid.
    HMENU popup = it->IsPopup() ? it->id : 0;
    owner->items.erase(owner->items.begin() + index);
    if (popup && destroyPopup) Destroy(popup);
    return TRUE;
}

BOOL DeleteMenu(HMENU hMenu, WORD nPosition, WORD wFlags) {
    return DeleteOrRemove(hMenu, nPosition, wFlags, true);
}

// Unlike DeleteMenu, this leaves a removed popup alive, so its handle can be put into another menu
// or must be destroyed separately.
BOOL RemoveMenu(HMENU hMenu, WORD nPosition, WORD wFlags) {
    return DeleteOrRemove(hMenu, nPosition, wFlags, false);
}

BOOL ChangeMenu(HMENU hMenu, WORD wIDChangeItem, LPCSTR lpszNewItem, WORD wIDNewItem, WORD wFlags) {
    WORD by = wFlags & MF_BYPOSITION;
    // The operation bits are tested in this order and the first one set wins; with none of them
    // the call inserts. Appending ignores wIDChangeItem.
    if (wFlags & MF_APPEND) return AppendMenu(hMenu, wFlags, wIDNewItem, lpszNewItem);
    if (wFlags & MF_DELETE) return DeleteMenu(hMenu, wIDChangeItem, by);
    if (wFlags & MF_REMOVE) return RemoveMenu(hMenu, wIDChangeItem, by);
    if (wFlags & MF_CHANGE) return ModifyMenu(hMenu, wIDChangeItem, wFlags, wIDNewItem, lpszNewItem);
    return InsertMenu(hMenu, wIDChangeItem, wFlags, wIDNewItem, lpszNewItem);
}

// wEnable both selects the lookup, by position or command, and gives the new state. The answer is
// the former gray and disabled bits, or -1 when there is no such item.
BOOL EnableMenuItem(HMENU hMenu, WORD wIDEnableItem, WORD wEnable) {
    Item* it = Locate(hMenu, wIDEnableItem, wEnable);
    if (!it) return -1;
    WORD old = it->flags & (MF_GRAYED | MF_DISABLED);
    it->flags = static_cast<WORD>((it->flags & ~(MF_GRAYED | MF_DISABLED)) |
                                  (wEnable & (MF_GRAYED | MF_DISABLED)));
    return old;
}

BOOL CheckMenuItem(HMENU hMenu, WORD wIDCheckItem, WORD wCheck) {
    Item* it = Locate(hMenu, wIDCheckItem, wCheck);
    if (!it) return -1;
    WORD old = it->flags & MF_CHECKED;
    it->flags = static_cast<WORD>((it->flags & ~MF_CHECKED) | (wCheck & MF_CHECKED));
    return old;
}

int GetMenuString(HMENU hMenu, WORD wIDItem, LPSTR lpString, int nMaxCount, WORD wFlag) {
    Item* it = Locate(hMenu, wIDItem, wFlag);
    if (!it) {
        if (lpString && nMaxCount > 0) lpString[0] = 0;
        return 0;
    }
    // Without a usable buffer the answer is the full length of the text, so a caller can measure
    // first.
    if (!lpString || nMaxCount <= 0) return static_cast<int>(it->text.size());
    // One byte is kept for the terminator: "&Open" into a buffer of 4 gives "&Op" and answers 3.
    int n = std::min<int>(nMaxCount - 1, static_cast<int>(it->text.size()));
    std::memcpy(lpString, it->text.data(), n);
    lpString[n] = 0;
    return n;
}

WORD GetMenuItemID(HMENU hMenu, int nPos) {
    Menu* m = Find(hMenu);
    if (!m || nPos < 0 || nPos >= static_cast<int>(m->items.size())) return 0xFFFF;
    const Item& it = m->items[nPos];
    // A popup has no command id, and its stored handle is not given out here; GetSubMenu returns
    // that.
    return it.IsPopup() ? 0xFFFF : it.id;
}

int GetMenuItemCount(HMENU hMenu) {
    Menu* m = Find(hMenu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

WORD GetMenuState(HMENU hMenu, WORD wId, WORD wFlags) {
    Item* it = Locate(hMenu, wId, wFlags);
    if (!it) return 0xFFFF;
    if (it->IsPopup()) {
        Menu* sub = Find(it->id);
        int n = sub ? static_cast<int>(sub->items.size()) : 0;
        // For a popup the high byte is its item count and the low byte its flags: 3 items with
        // flags 0x10 give 0x0310. The count keeps 8 bits, so 300 items read as 44.
        return static_cast<WORD>(((n & 0xFF) << 8) | (it->flags & 0xFF));
    }
    return it->flags;
}

HMENU GetSubMenu(HMENU hMenu, int nPos) {
    Menu* m = Find(hMenu);
    if (!m || nPos < 0 || nPos >= static_cast<int>(m->items.size())) return 0;
    const Item& it = m->items[nPos];
    return it.IsPopup() ? it.id : 0;
}

HMENU GetSystemMenu(HWND hwnd, BOOL bRevert) {
    if (!IsWindow(hwnd)) return 0;
    if (bRevert) {
        HMENU h = qel::GetWindowSysMenu(hwnd);
        if (h) {
            // Reverting destroys the changed menu and clears the window's handle, so the next call
            // without bRevert builds the standard items anew.
            Destroy(h);
            qel::SetWindowSysMenu(hwnd, 0);
        }
        return 0;
    }
    return SystemMenuOf(hwnd);
}
