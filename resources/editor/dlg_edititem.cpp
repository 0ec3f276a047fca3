// Dialogs 16 and 19, a program item and a folder item: their texts, key,
// password, flags, help screen and icon. The templates list the controls in
// the tab order, each label before its field; the preview is no tab stop.
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/window.h"
#include "resources/editor/editor_resources.h"

namespace {

// Describes the two item dialogs as constant tables: shared style sets first, then one list of
// controls for each dialog, then the templates that point to the lists and take their lengths from
// Count. Labels and the group box share the id 0xFFFF, so code can address only the other controls
// one by one. The preview has a window class of its own, which must be registered before either
// dialog is created.
constexpr WORD LABEL = 0xFFFF;
// ES_AUTOHSCROLL lets the text run on past the right edge of the box. WS_GROUP on each control
// makes it start a group of its own, so the arrow keys don't lead from one field into the next.
constexpr DWORD TEXT = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP;
// Without ES_AUTOHSCROLL a Windows edit control takes no more text than fits in its box, so the
// width in the template also bounds the input: 10 units for the selection key.
constexpr DWORD FIELD = ES_LEFT | WS_BORDER | WS_TABSTOP | WS_GROUP;
constexpr DWORD BAR = SBS_HORZ | WS_TABSTOP | WS_GROUP;
constexpr DWORD BUTTON = BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP;

// Labels in the main column end at 114 (38 + 76, 42 + 72) and their fields begin at 118; the
// fields end at 270 (118 + 152, 171 + 99), 4 short of the width 274. "Ask for Filename" toggles
// itself, but "Default" is a plain BS_CHECKBOX, whose mark the dialog's code has to set.
const DialogItem kProgramItems[] = {
    {"static", LABEL, "Program Item Name:", 38, 4, 76, 9, SS_RIGHT},
    {"edit", IDC_ITEMNAME, nullptr, 118, 2, 152, 12, TEXT},
    {"static", LABEL, "Description:", 42, 18, 72, 9, SS_RIGHT},
    {"edit", IDC_ITEMDESC, nullptr, 118, 16, 152, 12, TEXT},
    {"static", LABEL, "Selection Key:", 1, 32, 59, 8, SS_RIGHT},
    {"edit", IDC_ITEMKEY, nullptr, 63, 30, 10, 12, FIELD},
    {"static", LABEL, "Password:", 78, 32, 36, 8, SS_RIGHT},
    {"edit", IDC_ITEMPASSWORD, nullptr, 118, 30, 152, 12, FIELD | ES_PASSWORD},
    {"static", LABEL, "Executable Program Name:", 13, 46, 101, 8, SS_RIGHT},
    {"edit", IDC_ITEMPROGRAM, nullptr, 118, 44, 152, 12, TEXT},
    {"static", LABEL, "Program Parameters:", 26, 60, 88, 8, SS_RIGHT},
    {"edit", IDC_ITEMPARAMS, nullptr, 118, 58, 152, 12, TEXT},
    {"static", LABEL, "Initial Drive/Directory:", 18, 74, 96, 8, SS_RIGHT},
    {"edit", IDC_ITEMDIR, nullptr, 118, 72, 152, 12, TEXT},
    {"button", IDC_ASKFILE, "Ask for Filename", 38, 86, 76, 12, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP},
    {"static", LABEL, "Files Shown:", 117, 88, 52, 8, SS_RIGHT},
    {"edit", IDC_ITEMFILES, nullptr, 171, 86, 99, 12, FIELD},
    {"static", LABEL, "Dialog Prompt:", 38, 102, 76, 8, SS_RIGHT},
    {"edit", IDC_ITEMPROMPT, nullptr, 118, 100, 152, 12, TEXT},
    {"button", IDC_HELPSCREEN, "Help Screen...", 15, 119, 89, 16, BUTTON},
    {"button", LABEL, "Icon", 117, 113, 152, 42, BS_GROUPBOX},
    {"static", LABEL, "Red:", 152, 122, 16, 8, SS_RIGHT},
    {"scrollbar", IDC_RED, nullptr, 169, 121, 52, 9, BAR},
    {"static", LABEL, "Green:", 144, 133, 24, 8, SS_RIGHT},
    {"scrollbar", IDC_GREEN, nullptr, 169, 132, 52, 9, BAR},
    {"static", LABEL, "Blue:", 144, 145, 24, 8, SS_RIGHT},
    {"scrollbar", IDC_BLUE, nullptr, 169, 143, 52, 9, BAR},
    {kIconDrawClass, IDC_PREVIEW, nullptr, 123, 131, 20, 16, 0},
    {"button", IDC_EDITICON, "Edit...", 227, 121, 38, 14, BUTTON},
    {"button", IDC_DEFAULTICON, "Default", 227, 139, 39, 12, BS_CHECKBOX | WS_TABSTOP | WS_GROUP},
    {"button", IDOK, "Ok", 15, 140, 37, 15, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"button", IDCANCEL, "Cancel", 65, 139, 39, 16, BUTTON},
};

// The controls that both dialogs have carry the same ids here, so code that goes by id can serve
// either; IDC_MENUTITLE is found in this one alone. The main column sits 2 units further left:
// labels end at 112, fields run from 116 to 268.
const DialogItem kFolderItems[] = {
    {"static", LABEL, "Folder Item Name:", 36, 6, 76, 9, SS_RIGHT},
    {"edit", IDC_ITEMNAME, nullptr, 116, 4, 152, 12, TEXT},
    {"static", LABEL, "Description:", 40, 20, 72, 9, SS_RIGHT},
    {"edit", IDC_ITEMDESC, nullptr, 116, 18, 152, 12, TEXT},
    {"static", LABEL, "Selection key:", 0, 34, 60, 8, SS_RIGHT},
    {"edit", IDC_ITEMKEY, nullptr, 63, 32, 10, 12, FIELD},
    {"static", LABEL, "Password:", 76, 34, 36, 8, SS_RIGHT},
    {"edit", IDC_ITEMPASSWORD, nullptr, 116, 32, 152, 12, FIELD | ES_PASSWORD},
    {"static", LABEL, "Menu Title:", 16, 49, 96, 8, SS_RIGHT},
    {"edit", IDC_MENUTITLE, nullptr, 116, 46, 152, 12, TEXT},
    {"button", IDC_HELPSCREEN, "Help Screen...", 13, 65, 89, 16, BUTTON},
    {"button", LABEL, "Icon", 116, 60, 152, 47, BS_GROUPBOX},
    {"static", LABEL, "Red:", 152, 69, 16, 8, SS_RIGHT},
    {"scrollbar", IDC_RED, nullptr, 169, 68, 52, 9, BAR},
    {"static", LABEL, "Green:", 144, 82, 24, 8, SS_RIGHT},
    {"scrollbar", IDC_GREEN, nullptr, 169, 81, 52, 9, BAR},
    {"static", LABEL, "Blue:", 144, 95, 24, 8, SS_RIGHT},
    {"scrollbar", IDC_BLUE, nullptr, 169, 94, 52, 9, BAR},
    {kIconDrawClass, IDC_PREVIEW, nullptr, 121, 79, 20, 16, 0},
    {"button", IDC_EDITICON, "Edit...", 224, 69, 38, 14, BUTTON},
    {"button", IDC_DEFAULTICON, "Default", 225, 87, 39, 12, BS_CHECKBOX | WS_TABSTOP | WS_GROUP},
    {"button", IDOK, "Ok", 15, 88, 37, 15, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"button", IDCANCEL, "Cancel", 64, 88, 38, 15, BUTTON},
};

// The parameter must stay a reference: by value an array would decay to a pointer and the division
// would give a wrong count. For the program's list it yields 32, for the folder's 23.
constexpr int Count(const auto& a) { return static_cast<int>(sizeof a / sizeof a[0]); }

}  // namespace

// No caption and no system menu: only Ok and Cancel end them.
const DialogTemplate dlgEditProgram = {
    WS_POPUP | WS_DLGFRAME | DS_MODALFRAME, 23, 25, 274, 158, nullptr, kProgramItems, Count(kProgramItems)};
const DialogTemplate dlgEditFolder = {
    WS_POPUP | WS_DLGFRAME | DS_MODALFRAME, 24, 25, 272, 111, nullptr, kFolderItems, Count(kFolderItems)};
