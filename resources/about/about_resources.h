// Resources of the About box, shared by the three programs: its eleven
// bitmaps, and one dialog template per program (the shell's dialog 1, the
// editor's dialog 10, SETUP's dialog 1), which differ in the product's name
// and, for SETUP, in place and size.
#pragma once

#include <span>

#include "platform/kernel/resource.h"
#include "platform/user/dialog/template.h"

constexpr WORD DLG_ABOUT = 1;         // the shell's and SETUP's number
constexpr WORD DLG_ABOUT_EDITOR = 10;

extern const DialogTemplate dlgAboutCorvane;
extern const DialogTemplate dlgAboutTessmar;
extern const DialogTemplate dlgAboutSetup;

// What differs between the programs' About boxes: the dialog's number and
// its template (registered under that number).
struct AboutProgram {
    WORD wDialog;
    qel::ResourceDef dialog;
};
extern const AboutProgram kAboutCorvane;
extern const AboutProgram kAboutTessmar;
extern const AboutProgram kAboutSetup;

// "QelMove", "QelSmall", "QelAnim1" to "QelAnim3", "Sparkle1" to "Sparkle6".
std::span<const qel::ResourceDef> AboutBitmaps();
extern const char szQelMoveXbm[], szQelSmallXbm[], szQelAnim1Xbm[], szQelAnim2Xbm[], szQelAnim3Xbm[];
extern const char szSparkle1Xbm[], szSparkle2Xbm[], szSparkle3Xbm[], szSparkle4Xbm[], szSparkle5Xbm[],
    szSparkle6Xbm[];

// Registers the bitmaps and the program's About dialog for hInst.
void RegisterAboutResources(HINSTANCE hInst, const AboutProgram& program);
