// Helpers shared by the store's own sources.
#pragma once

#include "platform/types.h"
#include "store/store.h"

extern HINSTANCE hStoreInst;
extern StoreHooks storeHooks;

WORD DataBlockFlags();
HWND MessageOwner();
void StoreMessage(HWND hwndOwner, WORD wString, WORD wType);
void LoadStoreString(WORD wString, LPSTR lpBuf, int cbBuf);
LPSTR LockOrLoadEx(HANDLE& h, DWORD dwPos, DWORD dwSize, BOOL* pfRead);
BOOL ReadAt(LPSTR lp, DWORD dwPos, DWORD dwSize);
WORD SSStringLen(LPCSTR lpSS, WORD wSize, WORD wOffset);
void BeginStoreWait();
void EndStoreWait();
