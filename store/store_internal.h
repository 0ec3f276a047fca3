// Helpers shared by the store's own sources.
#pragma once

#include "platform/types.h"
#include "store/store.h"

extern HINSTANCE hStoreInst;
extern StoreHooks storeHooks;

WORD DataBlockFlags();
HWND MessageOwner();
void StoreMessage(HWND hwndOwner, WORD wString, WORD wType);
// MessageBox for the store: an OK box waits while a FolderLock or BlockLock
// is held (lockedmsg.cpp), and answers IDOK.
int StoreMessageBox(HWND hwndOwner, LPCSTR szText, LPCSTR szCaption, WORD wType);
void LoadStoreString(WORD wString, LPSTR lpBuf, int cbBuf);
LPSTR LockOrLoadEx(HANDLE& h, DWORD dwPos, DWORD dwSize, BOOL* pfRead);
BOOL ReadAt(LPSTR lp, DWORD dwPos, DWORD dwSize);
WORD SSStringLen(LPCSTR lpSS, WORD wSize, WORD wOffset);
void BeginStoreWait();
void EndStoreWait();
