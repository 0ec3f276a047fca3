// Menu "tessmar", accelerator table "MyAcc" and the editor's resource table.
#include "platform/user/menu/menu.h"
#include "platform/user/message.h"
#include "resources/editor/editor_resources.h"

namespace {

// Builds the editor's menu bar and accelerators and registers them with its dialogs, cursor and
// strings. The bar points to its two drop-down arrays, and menuTessmar and accTessmar wrap the
// top-level arrays with their lengths. EditorResources lists these and the dialog templates by
// type and name or number, and RegisterEditorResources passes that list on for one hInst. Text
// after a tab in a menu entry only displays a key; Del, F2, Ins and F3 get their commands from
// kAccel.
const MenuItemTemplate kFileMenu[] = {
    {MF_STRING, IDM_NEW, "New"},
    {MF_STRING, IDM_OPEN, "Open..."},
    {MF_STRING, IDM_SAVE, "Save..."},
};

// The Edit Item entry's text changes with the selection each time the menu
// opens; it starts as string 501.
const MenuItemTemplate kEditMenu[] = {
    {MF_STRING, IDM_CUT, "Cut\tDel"},
    {MF_STRING, IDM_COPY, "Copy\tF2"},
    {MF_STRING, IDM_PASTE, "Paste\tIns"},
    {MF_STRING, IDM_CLEAR, "Clear"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, IDM_EDITITEM, "Edit Item...\t^Enter"},
    {MF_STRING, IDM_NEWITEM, "New Item...\tF3"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, IDM_SETTINGS, "Menu Settings..."},
};

// The lengths are written by hand and include separators: the Edit menu's 9 is seven commands plus
// two separators. A new entry left uncounted would fall outside the menu.
const MenuItemTemplate kMenuBar[] = {
    {MF_POPUP, 0, "&File", kFileMenu, 3},
    {MF_POPUP, 0, "&Edit", kEditMenu, 9},
};

// Ctrl+Enter (Edit Item) is the item list's own key, not the table's.
const AccelEntry kAccel[] = {
    {FVIRTKEY, VK_DELETE, IDM_CUT},
    {FVIRTKEY, VK_F2, IDM_COPY},
    {FVIRTKEY, VK_INSERT, IDM_PASTE},
    {FVIRTKEY, VK_F3, IDM_NEWITEM},
};

}  // namespace

const MenuTemplate menuTessmar = {kMenuBar, 2};
// The 4 has to follow the number of rows in kAccel.
const AccelTable accTessmar = {kAccel, 4};

std::span<const qel::ResourceDef> EditorResources() {
    // Each size is that of the wrapper structure alone; the items hang on pointers inside it, so
    // they are not part of the size.
    static const qel::ResourceDef kResources[] = {
        {RT_MENU, kTessmarMenu, &menuTessmar, sizeof menuTessmar},
        {RT_ACCELERATOR, "MyAcc", &accTessmar, sizeof accTessmar},
        {RT_DIALOG, MAKEINTRESOURCE(DLG_ITEMTYPE), &dlgItemType, sizeof(DialogTemplate)},
        {RT_DIALOG, MAKEINTRESOURCE(DLG_EDITPROGRAM), &dlgEditProgram, sizeof(DialogTemplate)},
        {RT_DIALOG, MAKEINTRESOURCE(DLG_HELPEDIT), &dlgHelpEdit, sizeof(DialogTemplate)},
        {RT_DIALOG, MAKEINTRESOURCE(DLG_ICONEDIT), &dlgIconEdit, sizeof(DialogTemplate)},
        {RT_DIALOG, MAKEINTRESOURCE(DLG_EDITFOLDER), &dlgEditFolder, sizeof(DialogTemplate)},
        {RT_DIALOG, MAKEINTRESOURCE(DLG_GLOBALS), &dlgGlobals, sizeof(DialogTemplate)},
        {RT_DIALOG, MAKEINTRESOURCE(DLG_POPUPSIZE), &dlgPopupSize, sizeof(DialogTemplate)},
        {RT_CURSOR, kTmCursor, &cursorTm, sizeof cursorTm},
    };
    // The array is static, so the returned span stays valid after the call.
    return kResources;
}

void RegisterEditorResources(HINSTANCE hInst) {
    qel::RegisterStrings(hInst, EditorStrings());
    qel::RegisterResources(hInst, EditorResources());
}
