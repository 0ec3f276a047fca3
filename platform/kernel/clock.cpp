// The tick count and the wall clock, real or virtual.
#include "platform/kernel/clock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

namespace {

using qel::clock::DateTime;

constexpr std::int64_t kDayMs = 86'400'000;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, int m, int d) {
    // Years run from March here, which puts the leap day last; January and February belong to the
    // year before. For 1970-01-01 that gives y = 1969, era 4, yoe 369, doy 306 and doe 135080, and
    // 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * static_cast<unsigned>(m + (m > 2 ? -3 : 9)) + 2) / 5 +
                         static_cast<unsigned>(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same March-based year and 400-year eras of 146097 days.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    // Rounds down for negative z too, so doe stays within 0..146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the calendar year they belong to.
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

bool Valid(const DateTime& t) {
    // The month is checked before DaysInMonth uses it as an array index, so keep this order. The
    // weekday is not checked, since ToWall ignores it.
    return t.year >= 1980 && t.year <= 2099 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
           t.day <= DaysInMonth(t.year, t.month) && t.hour >= 0 && t.hour <= 23 &&
           t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 59 &&
           t.hundredths >= 0 && t.hundredths <= 99;
}

// Wall-clock moments are local time counted in ms from 1970-01-01 00:00,
// with no time zone: the DOS clock knows none.
std::int64_t ToWall(const DateTime& t) {
    return DaysFromCivil(t.year, t.month, t.day) * kDayMs +
           ((t.hour * 60 + t.minute) * 60 + t.second) * std::int64_t{1000} + t.hundredths * 10;
}

DateTime FromWall(std::int64_t ms) {
    // Rounds down, so rest is never negative: ms = -1 gives day -1 and rest 86399999.
    std::int64_t days = ms >= 0 ? ms / kDayMs : (ms - kDayMs + 1) / kDayMs;
    std::int64_t rest = ms - days * kDayMs;
    DateTime t{};
    CivilFromDays(days, t.year, t.month, t.day);
    // Day 0 gives 4, Thursday. The 11 is 4 plus 7, which keeps the sum positive for days before
    // 1970: day -1 gives 3.
    t.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    t.hour = static_cast<int>(rest / 3'600'000);
    t.minute = static_cast<int>(rest / 60'000 % 60);
    t.second = static_cast<int>(rest / 1000 % 60);
    t.hundredths = static_cast<int>(rest % 1000 / 10);
    return t;
}

// Rebuilds the moment from the host's local calendar fields, so the zone offset is already in the
// result. The milliseconds come from the undivided count, as tm holds whole seconds.
std::int64_t HostWallNow() {
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    localtime_r(&secs, &tm);
    return DaysFromCivil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) * kDayMs +
           ((tm.tm_hour * 60 + tm.tm_min) * 60 + tm.tm_sec) * std::int64_t{1000} + ms % 1000;
}

struct State {
    std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
    bool isVirtual = false;
    std::uint64_t virtualMs = 0;
    // When set, the wall clock is pinned: baseWall at tick baseTick, running
    // on with the ticks. Otherwise it is the host's local time.
    std::optional<std::int64_t> baseWall;
    std::uint64_t baseTick = 0;
    // Kept apart from baseWall, which SetLocal overwrites, so that UseVirtual and UseReal can go
    // back to the configured moment.
    std::optional<std::int64_t> envWall;  // QEL_CLOCK

    State() {
        // An empty variable counts as unset and gives no message.
        if (const char* env = std::getenv("QEL_CLOCK"); env && *env) {
            DateTime t{};
            if (qel::clock::Parse(env, t)) {
                envWall = ToWall(t);
                baseWall = envWall;
                baseTick = 0;
            } else {
                std::fprintf(stderr, "qel: QEL_CLOCK \"%s\" is not YYYY-MM-DD HH:MM:SS; ignored\n",
                             env);
            }
        }
    }

    std::uint64_t Ticks() const {
        if (isVirtual) return virtualMs;
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - origin)
                                              .count());
    }
};

State& ClockState() {
    static State s;
    return s;
}

constexpr DateTime kVirtualEpoch{1988, 1, 1, 5, 0, 0, 0, 0};

// Ticks count from program start, not from the first question.
const bool kStartedAtLoad = (ClockState(), true);

}  // namespace

DWORD GetCurrentTime() { return static_cast<DWORD>(qel::clock::Now()); }
DWORD GetTickCount() { return static_cast<DWORD>(qel::clock::Now()); }

namespace qel::clock {

std::uint64_t Now() { return ClockState().Ticks(); }

void UseVirtual(std::uint64_t startMs) {
    State& s = ClockState();
    s.isVirtual = true;
    s.virtualMs = startMs;
    // Pins the wall clock to the starting tick, so the date begins at the same moment whatever
    // startMs is.
    s.baseWall = s.envWall ? *s.envWall : ToWall(kVirtualEpoch);
    s.baseTick = startMs;
}

bool IsVirtual() { return ClockState().isVirtual; }

void Advance(std::uint64_t ms) {
    if (ClockState().isVirtual) ClockState().virtualMs += ms;
}

void SetTo(std::uint64_t ms) {
    // An earlier or equal time is ignored, which keeps ticks from running backwards.
    if (ClockState().isVirtual && ms > ClockState().virtualMs) ClockState().virtualMs = ms;
}

void UseReal() {
    State& s = ClockState();
    // Read while the clock is still virtual. Moving origin back by this amount lets real ticks
    // carry on from the virtual count instead of jumping.
    std::uint64_t now = s.Ticks();
    s.isVirtual = false;
    s.origin = std::chrono::steady_clock::now() - std::chrono::milliseconds(now);
    s.baseWall = s.envWall;
    s.baseTick = 0;
}

// A fresh State also leaves virtual mode, drops a date set through SetLocal and restarts the ticks
// at zero.
void Reinitialize() { ClockState() = State(); }

DateTime LocalNow() {
    const State& s = ClockState();
    if (!s.baseWall) return FromWall(HostWallNow());
    // The date is derived from ticks, not stored: a base of 12:00:00 at tick 1000 reads
    // 12:00:02.50 at tick 3500.
    std::int64_t since = static_cast<std::int64_t>(s.Ticks()) - static_cast<std::int64_t>(s.baseTick);
    return FromWall(*s.baseWall + since);
}

bool SetLocal(const DateTime& dt) {
    if (!Valid(dt)) return false;
    State& s = ClockState();
    s.baseWall = ToWall(dt);
    // Taking the current tick as the new base makes the set time hold from now on.
    s.baseTick = s.Ticks();
    return true;
}

bool Parse(const char* text, DateTime& out) {
    if (!text) return false;
    DateTime t{};
    int used = 0;
    char sep = 0;
    int n = std::sscanf(text, "%4d-%2d-%2d%c%2d:%2d%n", &t.year, &t.month, &t.day, &sep, &t.hour,
                        &t.minute, &used);
    // %n is not counted in the result, so 6 means all fields were read and used is set. %c takes
    // any character, hence the check of sep.
    if (n != 6 || (sep != ' ' && sep != 'T')) return false;
    const char* rest = text + used;
    if (*rest == ':') {
        int more = 0;
        if (std::sscanf(rest, ":%2d%n", &t.second, &more) != 1) return false;
        rest += more;
    }
    if (*rest != '\0') return false;
    if (!Valid(t)) return false;
    // The round trip through FromWall fills in the weekday, which the text lacks. On failure out
    // is left untouched.
    out = FromWall(ToWall(t));
    return true;
}

}  // namespace qel::clock
