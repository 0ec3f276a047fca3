// The stored form of passwords: each byte XOR-ed into a running byte that
// starts at PASSWORD_SEED; the running value is both the stored byte and the
// next key, so the tail after the text repeats the last value.
#include "store/cfgfile.h"

#include <cstring>

void ScramblePassword(const BYTE* lpPlain, BYTE* lpScrambled) {
    BYTE run = PASSWORD_SEED;
    for (int i = 0; i < 15; ++i) {
        run = static_cast<BYTE>(run ^ lpPlain[i]);
        lpScrambled[i] = run;
    }
}

void UnscramblePassword(const BYTE* lpScrambled, BYTE* lpPlain) {
    BYTE prev = PASSWORD_SEED;
    for (int i = 0; i < 15; ++i) {
        BYTE s = lpScrambled[i];
        lpPlain[i] = static_cast<BYTE>(s ^ prev);
        prev = s;
    }
}

void StorePassword(LPCSTR szPlain, BYTE* abField) {
    BYTE plain[15] = {};
    std::size_t n = szPlain ? std::strlen(szPlain) : 0;
    if (n > PASSWORD_MAX) n = PASSWORD_MAX;
    std::memcpy(plain, szPlain, n);
    if (n == 0) {
        std::memset(abField, 0, PASSWORD_FIELD);  // an empty field is all zeros
        return;
    }
    ScramblePassword(plain, abField);
    abField[15] = 0;
    explicit_bzero(plain, sizeof plain);  // no plain copy stays on the stack
}

void ShowPassword(const BYTE* abField, LPSTR szPlain) {
    if (abField[0] == 0) {
        szPlain[0] = 0;
        return;
    }
    BYTE plain[15];
    UnscramblePassword(abField, plain);
    std::memcpy(szPlain, plain, 15);
    szPlain[15] = 0;
    explicit_bzero(plain, sizeof plain);
}

BOOL PasswordStoresWhole(LPCSTR szPlain) {
    BYTE abField[PASSWORD_FIELD];
    StorePassword(szPlain, abField);
    std::size_t n = szPlain ? std::strlen(szPlain) : 0;
    if (n > PASSWORD_MAX) n = PASSWORD_MAX;
    return strnlen(reinterpret_cast<const char*>(abField), PASSWORD_FIELD) >= n;
}
