// Dialog 5, Preferences: the clock, the saver, the icons and the text size
// of the running shell. The check boxes are plain: DLGPREF sets their marks.
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/window.h"
#include "resources/frame/frame_resources.h"

namespace {

constexpr WORD IDC_STATIC = 0xFFFF;

const DialogItem kPrefItems[] = {
    {"button", IDC_PREFGROUP, "Preferences", 6, 4, 74, 52, BS_GROUPBOX},
    {"button", IDC_DATETIME, "Date and Time", 12, 16, 64, 10, BS_CHECKBOX | WS_GROUP | WS_TABSTOP},
    {"button", IDC_SCREENSAVER, "Screen Saver", 12, 28, 64, 10, BS_CHECKBOX | WS_TABSTOP},
    {"button", IDC_SHOWICONS, "Show Icons", 12, 40, 64, 10, BS_CHECKBOX | WS_TABSTOP},
    {"button", IDC_STATIC, "Text Size", 86, 4, 56, 52, BS_GROUPBOX | WS_GROUP},
    {"button", IDC_TEXTSMALL, "Small", 92, 16, 46, 10, BS_RADIOBUTTON | WS_GROUP | WS_TABSTOP},
    {"button", IDC_TEXTMEDIUM, "Medium", 92, 28, 46, 10, BS_RADIOBUTTON},
    {"button", IDC_TEXTLARGE, "Large", 92, 40, 46, 10, BS_RADIOBUTTON},
    {"button", IDOK, "Ok", 22, 62, 40, 14, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
    {"button", IDCANCEL, "Cancel", 86, 62, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

}  // namespace

const DialogTemplate dlgPreferences = {
    WS_POPUP | WS_DLGFRAME, 40, 30, 148, 82, nullptr,
    kPrefItems, static_cast<int>(sizeof kPrefItems / sizeof kPrefItems[0])};
