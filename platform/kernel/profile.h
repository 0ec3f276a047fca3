// WIN.INI: $QEL_WININI if set, else $XDG_CONFIG_HOME/corvane/win.ini, else
// ~/.config/corvane/win.ini. Sections and keys compare without case.
// Writing keeps the rest of the file (comments, order, blank lines) and
// replaces the file atomically; the file is read again when it changed on
// disk. Private profiles with a relative name lie beside WIN.INI.
#pragma once

#include "platform/types.h"

#include <optional>
#include <string>

// The value's leading decimal digits (an optional '-' allowed); 0 when the
// key holds no number; nDefault when the key is missing.
int GetProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, int nDefault);
// Copies the value (or lpDefault, nullptr meaning "") truncated to nSize-1
// characters; answers the number copied. lpKeyName nullptr lists the keys of
// the section, lpAppName nullptr the sections, each zero-terminated, the
// list ending with an extra zero.
int GetProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                     LPSTR lpReturnedString, int nSize);
// lpString nullptr deletes the key, lpKeyName nullptr the whole section.
BOOL WriteProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString);

int GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, int nDefault,
                         LPCSTR lpFileName);
int GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                            LPSTR lpReturnedString, int nSize, LPCSTR lpFileName);
BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                               LPCSTR lpFileName);

namespace qel::profile {

std::string WinIniPath();

// Settings of the platform itself live in the [Qel] section of WIN.INI.
constexpr const char* kHostSection = "Qel";
// Value of [Qel] key, or dflt when absent.
std::string HostString(const char* key, const std::string& dflt);
// Value of [Qel] key, nullopt when absent (an empty value is a value).
std::optional<std::string> HostValue(const char* key);
long HostInt(const char* key, long dflt);

// Forget cached files (tests that rewrite files within one mtime tick).
void FlushCache();

}  // namespace qel::profile
