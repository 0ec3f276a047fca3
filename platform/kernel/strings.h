// Strings of the ANSI character set (code page 1252).
#pragma once

#include "platform/types.h"

#include <cstdarg>

int lstrlen(LPCSTR s);             // 0 for nullptr
LPSTR lstrcpy(LPSTR dst, LPCSTR src);
LPSTR lstrcpyn(LPSTR dst, LPCSTR src, int n);  // at most n-1 chars and a zero
LPSTR lstrcat(LPSTR dst, LPCSTR src);
int lstrcmp(LPCSTR a, LPCSTR b);   // <0, 0, >0
int lstrcmpi(LPCSTR a, LPCSTR b);  // without case, code page 1252

// Formats %[-][0][width][.precision] with c d i u x X s and the l prefix
// (ld li lu lx lX). Without l the argument is a 16-bit value passed as int:
// %d prints (short)v, %u and %x (unsigned short)v; with l a 32-bit LONG.
// Output stops at 1024 bytes including the zero. Answers the length written.
int wsprintf(LPSTR lpOut, LPCSTR lpFmt, ...);
int wvsprintf(LPSTR lpOut, LPCSTR lpFmt, va_list args);

// AnsiUpper/AnsiLower convert the string in place and answer it; a value
// below 0x10000 is a single character (as (LPSTR)(DWORD)(BYTE)ch) and the
// converted character is answered the same way.
LPSTR AnsiUpper(LPSTR s);
LPSTR AnsiLower(LPSTR s);
WORD AnsiUpperBuff(LPSTR s, WORD len);
WORD AnsiLowerBuff(LPSTR s, WORD len);
LPSTR AnsiNext(LPCSTR s);               // stays on the terminating zero
LPSTR AnsiPrev(LPCSTR start, LPCSTR s); // stays on start
// Identity: host text is already ANSI. src and dst may be the same.
BOOL AnsiToOem(LPCSTR src, LPSTR dst);
BOOL OemToAnsi(LPCSTR src, LPSTR dst);

BOOL IsCharAlpha(char c);
BOOL IsCharAlphaNumeric(char c);
BOOL IsCharUpper(char c);
BOOL IsCharLower(char c);

namespace qel::ansi {
char ToUpper(char c);
char ToLower(char c);
}  // namespace qel::ansi
