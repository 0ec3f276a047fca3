// The About dialogs: no caption, the program's name and version, and Ok.
// The logo is drawn by DLGABOUT above the texts.
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/window.h"
#include "resources/about/about_resources.h"

namespace {

// Lays out the three About boxes as constant data. Each template points to its item array, and
// each AboutProgram pairs a dialog number with a resource entry that points to the template. The
// static texts share one id, so code can't tell them apart by it.
constexpr WORD IDC_STATIC = 0xFFFF;

const DialogItem kCorvaneItems[] = {
    {"button", IDOK, "Ok", 41, 71, 39, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"static", IDC_STATIC, "Version  1.2", 10, 47, 100, 9, SS_CENTER},
    {"static", IDC_STATIC, "Corvane Application", 10, 36, 100, 9, SS_CENTER},
};

const DialogItem kTessmarItems[] = {
    {"button", IDOK, "Ok", 41, 71, 39, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"static", IDC_STATIC, "Version  1.2", 10, 47, 100, 9, SS_CENTER},
    {"static", IDC_STATIC, "Tessmar Application", 10, 36, 100, 9, SS_CENTER},
};

const DialogItem kSetupItems[] = {
    {"button", IDOK, "Ok", 41, 71, 39, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"static", IDC_STATIC, "Version 1.2", 10, 47, 100, 9, SS_CENTER},
    {"static", IDC_STATIC, "Corvane Setup Application", 0, 36, 121, 9, SS_CENTER},
};

constexpr DWORD kAboutStyle = WS_POPUP | WS_DLGFRAME;

}  // namespace

// The last number is the count of items and must follow the array. Texts 10 to 110 wide centre on
// 60, half of the width 120.
const DialogTemplate dlgAboutCorvane = {kAboutStyle, 100, 25, 120, 88, nullptr, kCorvaneItems, 3};
const DialogTemplate dlgAboutTessmar = {kAboutStyle, 100, 25, 120, 88, nullptr, kTessmarItems, 3};
const DialogTemplate dlgAboutSetup = {kAboutStyle, 95, 13, 121, 88, nullptr, kSetupItems, 3};

// The size covers the template record alone; the items are reached through its pointer. The number
// stands twice, in wDialog and in the entry's name, and both must agree.
const AboutProgram kAboutCorvane = {
    DLG_ABOUT, {RT_DIALOG, MAKEINTRESOURCE(DLG_ABOUT), &dlgAboutCorvane, sizeof(DialogTemplate)}};
const AboutProgram kAboutTessmar = {
    DLG_ABOUT_EDITOR, {RT_DIALOG, MAKEINTRESOURCE(DLG_ABOUT_EDITOR), &dlgAboutTessmar, sizeof(DialogTemplate)}};
const AboutProgram kAboutSetup = {
    DLG_ABOUT, {RT_DIALOG, MAKEINTRESOURCE(DLG_ABOUT), &dlgAboutSetup, sizeof(DialogTemplate)}};
