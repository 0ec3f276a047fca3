// Basic types of the platform's C-style API: 16-bit handles, the period's
// integer widths, the shared records, and far pointers for 32-bit lParams.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using BOOL = int;
using UINT = unsigned;
using LPSTR = char*;
using LPCSTR = const char*;
using PSTR = char*;
using NPSTR = char*;
using LPVOID = void*;
using LPBYTE = BYTE*;
using LPWORD = WORD*;
using LPINT = int*;
using COLORREF = DWORD;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Every handle is a 16-bit value; 0 is never a live object.
using HANDLE = WORD;
using GLOBALHANDLE = HANDLE;
using LOCALHANDLE = HANDLE;
using HINSTANCE = HANDLE;
using HWND = HANDLE;
using HDC = HANDLE;
using HMENU = HANDLE;
using HICON = HANDLE;
using HCURSOR = HANDLE;
using HGDIOBJ = HANDLE;
using HBRUSH = HANDLE;
using HPEN = HANDLE;
using HFONT = HANDLE;
using HBITMAP = HANDLE;
using HRGN = HANDLE;
using HRSRC = HANDLE;
using HACCEL = HANDLE;
using HFILE = int;

using WNDPROC = LONG (*)(HWND, WORD, WORD, LONG);
using DLGPROC = BOOL (*)(HWND, WORD, WORD, LONG);
using TIMERPROC = WORD (*)(HWND, WORD, int, DWORD);
using WNDENUMPROC = BOOL (*)(HWND, LONG);

// Callbacks need no thunks here; kept so that programs read as written.
template <class F> inline F MakeProcInstance(F f, HANDLE) { return f; }
template <class F> inline void FreeProcInstance(F) {}

constexpr WORD LOWORD(DWORD l) { return static_cast<WORD>(l & 0xFFFF); }
constexpr WORD HIWORD(DWORD l) { return static_cast<WORD>((l >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(WORD w) { return static_cast<BYTE>(w & 0xFF); }
constexpr BYTE HIBYTE(WORD w) { return static_cast<BYTE>((w >> 8) & 0xFF); }
constexpr LONG MAKELONG(WORD lo, WORD hi) {
    return static_cast<LONG>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

#pragma pack(push, 1)
struct POINT {
    std::int16_t x;
    std::int16_t y;
};
struct RECT {
    std::int16_t left;
    std::int16_t top;
    std::int16_t right;
    std::int16_t bottom;
};
#pragma pack(pop)
static_assert(sizeof(POINT) == 4);
static_assert(sizeof(RECT) == 8);
using LPRECT = RECT*;
using LPPOINT = POINT*;

// Mouse points in lParam: signed 16-bit x in the low word, y in the high word.
inline POINT MAKEPOINT(LONG l) {
    return POINT{static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(l))),
                 static_cast<std::int16_t>(HIWORD(static_cast<DWORD>(l)))};
}
inline LONG MAKELPARAMPOINT(int x, int y) {
    return MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y));
}

struct MSG {
    HWND hwnd;
    WORD message;
    WORD wParam;
    LONG lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

// Resource names: a small integer in a pointer, as MAKEINTRESOURCE makes it.
inline LPSTR MAKEINTRESOURCE(WORD id) {
    return reinterpret_cast<LPSTR>(static_cast<std::uintptr_t>(id));
}
inline bool IS_INTRESOURCE(LPCSTR p) { return reinterpret_cast<std::uintptr_t>(p) < 0x10000; }
inline WORD RESOURCE_ID(LPCSTR p) {
    return static_cast<WORD>(reinterpret_cast<std::uintptr_t>(p));
}

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)

// Far pointers. An lParam is 32 bits, a host pointer 64: FarPtr turns a
// pointer into a selector:offset value (the selector names the pointer's
// 64 KB region, kept for the life of the process) and NearPtr turns it back.
// FarPtr(nullptr) is 0 and NearPtr(0) is nullptr.
LONG FarPtr(const void* p);
void* NearPtrRaw(LONG lp);
template <class T = char> inline T* NearPtr(LONG lp) { return static_cast<T*>(NearPtrRaw(lp)); }
// Window procedures and other code addresses travel the same way.
template <class F> inline LONG FarProc(F f) { return FarPtr(reinterpret_cast<const void*>(f)); }
template <class F> inline F NearProc(LONG lp) { return reinterpret_cast<F>(NearPtrRaw(lp)); }
