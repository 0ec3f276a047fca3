// Resources: each program registers its string table and its resources, as
// plain C++ tables, at start. The registry keeps pointers: the tables must
// outlive the program (static data).
//
// Types and names are MAKEINTRESOURCE ids or strings ("#12" equals id 12);
// string names compare without case. The registry does not interpret data:
// the module that uses a type (gdi for bitmaps, user for menus, dialogs,
// accelerators, cursors, icons) defines its layout.
#pragma once

#include "platform/types.h"

#include <cstddef>
#include <span>

namespace qel {

struct ResourceDef {
    LPCSTR type;
    LPCSTR name;
    const void* data;
    std::size_t size;
};

struct StringDef {
    WORD id;
    const char* text;
};

// Later registrations of the same type and name replace earlier ones.
void RegisterResources(HINSTANCE hInst, std::span<const ResourceDef> defs);
void RegisterStrings(HINSTANCE hInst, std::span<const StringDef> defs);
void ClearResources();  // tests

// Typed access without the global-block round trip, for gdi and user.
// Answers false when the resource is not registered.
bool FindResourceData(HINSTANCE hInst, LPCSTR name, LPCSTR type, const void** data,
                      std::size_t* size);

}  // namespace qel

// Strings: copies at most nBufferMax-1 characters and a zero; answers the
// number copied, 0 when the string does not exist.
int LoadString(HINSTANCE hInstance, WORD wID, LPSTR lpBuffer, int nBufferMax);

HRSRC FindResource(HINSTANCE hInstance, LPCSTR lpName, LPCSTR lpType);
// A discardable global block holding a copy of the data, padded with zeros
// to a multiple of 16 bytes; loading the same resource again answers the same
// handle and counts one more use.
HANDLE LoadResource(HINSTANCE hInstance, HRSRC hResInfo);
LPSTR LockResource(HANDLE hResData);  // brings a discarded resource back
BOOL UnlockResource(HANDLE hResData);
BOOL FreeResource(HANDLE hResData);   // FALSE on success, as Windows answers
DWORD SizeofResource(HINSTANCE hInstance, HRSRC hResInfo);  // rounded up to 16
