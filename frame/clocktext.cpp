// The clock line's texts and the [intl] settings they follow.
#include "frame/frame.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/resource.h"
#include "platform/kernel/strings.h"

// Turns a clock reading and the [intl] values into the two strings of the clock line, and holds
// the globals that painting them shares. ctNow is the newest reading, ctPainted the one on the
// screen, and the rectangles bound the painted parts, so that a tick can repaint just what
// changed. The names must be loaded before the first paint, since until then they are empty
// strings.
char aszWeekday[7][50];
char aszMonth[12][50];
IntlSettings intl;
ClockTime ctNow;
ClockTime ctPainted;
RECT rcSeconds, rcTime, rcLine;

int FormatClockDate(const ClockTime& ct, const IntlSettings& in, LPCSTR szWeekday,
                    LPCSTR szMonth, LPSTR szOut) {
    if (in.iDate == 1)
        return wsprintf(szOut, "%s, %d %s", szWeekday, ct.wDay, szMonth);
    return wsprintf(szOut, "%s, %s %d", szWeekday, szMonth, ct.wDay);
}

int FormatClockTime(const ClockTime& ct, const IntlSettings& in, LPSTR szOut) {
    int hour = ct.wHour;
    // The 12-hour clock has no hour 0: 0 becomes 12, 12 stays, and 13 becomes 1.
    if (in.iTime == 0) {
        if (hour > 12)
            hour -= 12;
        else if (hour == 0)
            hour = 12;
    }
    // Taken from ct.wHour because hour may be folded by now: 15 has become 3, which would pick the
    // morning text.
    LPCSTR suffix = ct.wHour < 12 ? in.s1159 : in.s2359;
    return wsprintf(szOut, "%2d%s%02d%s%02d %s", hour, in.sTime, ct.wMinute, in.sTime,
                    ct.wSecond, suffix);
}

void LoadClockNames(HINSTANCE hInstance) {
    for (WORD i = 0; i < 7; ++i)
        LoadString(hInstance, static_cast<WORD>(IDS_SUNDAY + i), aszWeekday[i], 50);
    for (WORD i = 0; i < 12; ++i)
        LoadString(hInstance, static_cast<WORD>(IDS_JANUARY + i), aszMonth[i], 50);
}

void ReadIntlSettings(HINSTANCE hInstance) {
    char szSection[50], szKey[50];
    LoadString(hInstance, IDS_INTL, szSection, sizeof szSection);
    // szKey is reused, so each key name must be loaded just before the read that uses it.
    LoadString(hInstance, IDS_IDATE, szKey, sizeof szKey);
    intl.iDate = GetProfileInt(szSection, szKey, 0);
    LoadString(hInstance, IDS_ITIME, szKey, sizeof szKey);
    intl.iTime = GetProfileInt(szSection, szKey, 0);
    LoadString(hInstance, IDS_S1159, szKey, sizeof szKey);
    GetProfileString(szSection, szKey, "AM", intl.s1159, sizeof intl.s1159);
    LoadString(hInstance, IDS_S2359, szKey, sizeof szKey);
    GetProfileString(szSection, szKey, "PM", intl.s2359, sizeof intl.s2359);
    LoadString(hInstance, IDS_STIME, szKey, sizeof szKey);
    GetProfileString(szSection, szKey, ":", intl.sTime, sizeof intl.sTime);
}

BOOL ReadMinimizeSetting() {
    char sz[8];
    // A longer value is cut to 7 characters, which still differs from "yes".
    GetProfileString("Corvane", "Minimize", "no", sz, sizeof sz);
    return lstrcmp(sz, "yes") == 0;
}

void WriteMinimizeSetting(BOOL fOn) {
    WriteProfileString("Corvane", "Minimize", fOn ? "yes" : "no");
}
