// Inside the dialog manager: the state of one dialog window.
#pragma once

#include <vector>

#include "platform/types.h"

namespace qel::dialogs {

struct DialogState {
    DLGPROC proc = nullptr;
    bool modal = false;
    bool ended = false;
    bool reenableOwner = false;  // the modal loop disabled the owner
    int result = 0;
    WORD defId = 0;          // the default push button's id, 0 none
    HWND shownDefault = 0;   // the button drawn with the default frame
    HWND focusSave = 0;      // focus to give back on activation
    int cxChar = 8, cyChar = 16;  // base units
    std::vector<HWND> order; // the controls in template order
};

DialogState* Find(HWND hDlg);
// The dialog a control belongs to (its parent, when that is a dialog), or 0.
HWND DialogOf(HWND hCtl);
// The focus moved to hCtl inside its dialog: the default frame follows.
void FocusChanged(HWND hCtl);
// Registers the dialog class; RegisterStandardControls calls it.
void RegisterDialogClass();

}  // namespace qel::dialogs
