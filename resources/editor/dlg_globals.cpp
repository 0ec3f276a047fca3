// Dialog 20, the menu settings, and dialog 23, whose own window is the
// rectangle of the shell's pop-up window.
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/window.h"
#include "resources/editor/editor_resources.h"

namespace {

// Describes the settings dialog and the pop-up size dialog as constant tables, each a list of
// controls and a template that points to it. The three text sizes form one radio group: Small
// starts it and holds the tab stop, and the arrow keys reach the other two. They are plain
// BS_RADIOBUTTONs, so the dialog's code has to move the mark, while the check boxes toggle
// themselves.
constexpr WORD LABEL = 0xFFFF;
constexpr DWORD CHECK = BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP;
// Holds no ES_AUTOHSCROLL; an item whose text may run past its box adds it.
constexpr DWORD FIELD = ES_LEFT | WS_BORDER | WS_TABSTOP | WS_GROUP;
constexpr DWORD BUTTON = BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP;

// The labels stand right-aligned left of their fields.
const DialogItem kGlobalsItems[] = {
    {"button", LABEL, "Initial Preferences", 6, 5, 86, 60, BS_GROUPBOX},
    {"button", IDC_DATETIME, "Date and Time", 14, 16, 70, 12, CHECK},
    {"button", IDC_SAVER, "Screen Saver", 14, 31, 70, 12, CHECK},
    {"button", IDC_SHOWICONS, "Show Icons", 14, 48, 70, 12, CHECK},
    {"button", LABEL, "Main Window", 98, 5, 150, 60, BS_GROUPBOX},
    {"button", IDC_INITIALZOOM, "Initial Zoom", 109, 15, 70, 12, CHECK},
    {"button", IDC_AUTOZOOM, "Automatic Zoom", 109, 32, 70, 12, CHECK},
    {"button", IDC_POPUP, "Pop-up", 109, 48, 50, 12, CHECK},
    {"button", IDC_POPUPSIZE, "Size...", 167, 47, 68, 14, BUTTON},
    {"button", LABEL, "Text Size", 6, 71, 59, 55, BS_GROUPBOX},
    {"button", IDC_TEXTSMALL, "Small", 14, 82, 44, 12, BS_RADIOBUTTON | WS_TABSTOP | WS_GROUP},
    {"button", IDC_TEXTMEDIUM, "Medium", 14, 96, 44, 12, BS_RADIOBUTTON},
    {"button", IDC_TEXTLARGE, "Large", 14, 110, 44, 12, BS_RADIOBUTTON},
    {"static", IDC_SHELLPWLABEL, "Corvane Password:", 68, 74, 82, 8, SS_RIGHT},
    {"edit", IDC_SHELLPW, nullptr, 153, 72, 95, 12, FIELD | ES_PASSWORD},
    {"static", LABEL, "Tessmar Password:", 68, 88, 82, 8, SS_RIGHT},
    {"edit", IDC_EDITORPW, nullptr, 153, 86, 95, 12, FIELD | ES_PASSWORD | ES_AUTOHSCROLL},
    {"static", LABEL, "Window Caption:", 68, 102, 82, 8, SS_RIGHT},
    {"edit", IDC_CAPTION, nullptr, 153, 100, 95, 12, FIELD | ES_AUTOHSCROLL},
    {"static", LABEL, "Top Folder Title:", 68, 116, 82, 8, SS_RIGHT},
    {"edit", IDC_TOPTITLE, nullptr, 153, 114, 95, 12, FIELD | ES_AUTOHSCROLL},
    {"button", IDOK, "Ok", 50, 133, 60, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"button", IDCANCEL, "Cancel", 147, 133, 60, 14, BUTTON},
};

// The sentence is split over two texts 8 units apart, one line each. The buttons lie above and end
// at 120, the text at 164, so a window made smaller cuts off the text first.
const DialogItem kPopupSizeItems[] = {
    {"button", IDOK, "Ok", 4, 4, 36, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"button", IDC_RESET, "Reset", 44, 4, 36, 14, BUTTON},
    {"button", IDCANCEL, "Cancel", 84, 4, 36, 14, BUTTON},
    {"static", LABEL, "Use this window to set Corvane's", 4, 24, 160, 8, SS_LEFT},
    {"static", LABEL, "size and position.", 4, 32, 160, 8, SS_LEFT},
};

// Needs the array itself, taken by reference; a pointer would give a wrong count.
constexpr int Count(const auto& a) { return static_cast<int>(sizeof a / sizeof a[0]); }

}  // namespace

const DialogTemplate dlgGlobals = {
    WS_POPUP | WS_DLGFRAME | DS_MODALFRAME, 33, 25, 254, 151, nullptr, kGlobalsItems, Count(kGlobalsItems)};
// The caption lets the user move the window and WS_THICKFRAME lets them size it. WS_VISIBLE shows
// it on creation, even as a modeless dialog.
const DialogTemplate dlgPopupSize = {
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 53, 59, 171, 60, "Corvane Pop-up Size",
    kPopupSizeItems, Count(kPopupSizeItems)};
