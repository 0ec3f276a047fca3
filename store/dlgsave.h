// The store's own save-as dialog (dialog 15, whose procedure DLGSAVEFILE
// store.h declares).
#pragma once

// Shows it over the main window: 1 a name was accepted (szSaveName, ofSave
// and fSameFile are set), 0 cancelled. RunSaveAsDialog shows this one
// unless the store's hooks name another.
int RunStandardSaveAsDialog();
