// The one clock of the system: the millisecond tick count of GetCurrentTime
// and the date and time that the DOS services answer.
//
// Real by default: ticks run from program start, the wall clock is the
// host's local time. QEL_CLOCK="1988-03-14 12:34:56" sets the wall clock to
// that moment at start, from where it runs on. UseVirtual makes the clock
// stand still except through Advance and SetTo (the headless backend calls
// it), so that a run is deterministic; a virtual clock without QEL_CLOCK
// starts at 1988-01-01 00:00:00.
#pragma once

#include "platform/types.h"

#include <cstdint>

DWORD GetCurrentTime();  // milliseconds, wraps after 49 days
DWORD GetTickCount();    // the same value

namespace qel::clock {

struct DateTime {
    int year;       // 1980..2099
    int month;      // 1..12
    int day;        // 1..31
    int weekday;    // 0 Sunday .. 6 Saturday
    int hour;       // 0..23
    int minute;     // 0..59
    int second;     // 0..59
    int hundredths; // 0..99
};

std::uint64_t Now();  // ticks in ms, not wrapped

void UseVirtual(std::uint64_t startMs);  // ticks stand at startMs
bool IsVirtual();
void Advance(std::uint64_t ms);          // virtual clock only
void SetTo(std::uint64_t ms);            // virtual clock only; never backwards
void UseReal();                          // back to the host clock (tests)
// Starts over as at program start, reading QEL_CLOCK again (tests).
void Reinitialize();

// Date and time as of the clock's current tick.
DateTime LocalNow();
// Sets the wall clock (DOS set date / set time); ticks are unaffected.
// Answers false for an invalid date or time.
bool SetLocal(const DateTime& dt);
// Parses "YYYY-MM-DD HH:MM:SS" (seconds optional); false if malformed.
bool Parse(const char* text, DateTime& out);

}  // namespace qel::clock
