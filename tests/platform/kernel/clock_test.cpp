/*
 * Checks the kernel clock in both of its modes: a virtual one, whose ticks move through Advance
 * and SetTo, and a real one that runs by itself. Ticks are milliseconds, and the wall clock that
 * LocalNow returns follows them, so most tests fix a moment, advance and compare the fields with
 * ExpectMoment. The clock is shared by the whole process, so the fixture reinitializes it around
 * each test. A change to QEL_CLOCK takes effect at the next Reinitialize.
 */
#include "platform/kernel/clock.h"

#include "kernel_test_util.h"

#include <gtest/gtest.h>

namespace {

using qel::clock::DateTime;

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override { qel::clock::Reinitialize(); }
    // A ScopedEnv in a test body is gone by now, so this reads the restored environment.
    void TearDown() override { qel::clock::Reinitialize(); }
};

// Weekdays count from Sunday as 0, so Friday 1 January 1988 is 5.
void ExpectMoment(const DateTime& t, int y, int mo, int d, int wd, int h, int mi, int s, int hs) {
    EXPECT_EQ(t.year, y);
    EXPECT_EQ(t.month, mo);
    EXPECT_EQ(t.day, d);
    EXPECT_EQ(t.weekday, wd);
    EXPECT_EQ(t.hour, h);
    EXPECT_EQ(t.minute, mi);
    EXPECT_EQ(t.second, s);
    EXPECT_EQ(t.hundredths, hs);
}

TEST_F(ClockTest, VirtualTicksMoveOnlyWhenTold) {
    qel::clock::UseVirtual(1000);
    EXPECT_TRUE(qel::clock::IsVirtual());
    EXPECT_EQ(qel::clock::Now(), 1000u);
    EXPECT_EQ(GetCurrentTime(), 1000u);
    qel::clock::Advance(250);
    EXPECT_EQ(GetTickCount(), 1250u);
    qel::clock::SetTo(2000);
    EXPECT_EQ(qel::clock::Now(), 2000u);
    qel::clock::SetTo(1500);  // never backwards
    EXPECT_EQ(qel::clock::Now(), 2000u);
    qel::clock::Advance(0x100000000ull);  // GetCurrentTime wraps, Now does not
    EXPECT_EQ(GetCurrentTime(), 2000u);
    EXPECT_EQ(qel::clock::Now(), 0x100000000ull + 2000);
}

TEST_F(ClockTest, VirtualWallClockStartsAtAFixedMomentAndFollowsTheTicks) {
    qel::clock::UseVirtual(0);
    ExpectMoment(qel::clock::LocalNow(), 1988, 1, 1, 5, 0, 0, 0, 0);
    // 25 hours reach 01:00:00 on the next day, 61 seconds make it 01:01:01, and 370 ms show as 37
    // hundredths.
    qel::clock::Advance(25 * 3600 * 1000 + 61 * 1000 + 370);
    ExpectMoment(qel::clock::LocalNow(), 1988, 1, 2, 6, 1, 1, 1, 37);
}

TEST_F(ClockTest, CalendarCrossesMonthsYearsAndLeapDays) {
    // The weekday in "from" is 0 throughout, yet the results carry the right one: it is worked out
    // from the date. 2000 is a leap year, being divisible by 400.
    struct Case {
        DateTime from;
        std::uint64_t advance;
        DateTime to;
    } cases[] = {
        {{1988, 2, 28, 0, 23, 59, 59, 0}, 1000, {1988, 2, 29, 1, 0, 0, 0, 0}},
        {{1989, 2, 28, 0, 23, 59, 59, 0}, 1000, {1989, 3, 1, 3, 0, 0, 0, 0}},
        {{1999, 12, 31, 0, 23, 59, 59, 99}, 10, {2000, 1, 1, 6, 0, 0, 0, 0}},
        {{2000, 2, 28, 0, 12, 0, 0, 0}, 86400000, {2000, 2, 29, 2, 12, 0, 0, 0}},
        {{1988, 3, 14, 0, 12, 34, 56, 0}, 0, {1988, 3, 14, 1, 12, 34, 56, 0}},
        {{1980, 1, 1, 0, 0, 0, 0, 0}, 0, {1980, 1, 1, 2, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.year);
        // A start other than tick 0 shows that SetLocal ties the moment to the present tick;
        // counted from 0, the results would be five seconds late.
        qel::clock::UseVirtual(5000);
        ASSERT_TRUE(qel::clock::SetLocal(c.from));
        qel::clock::Advance(c.advance);
        const auto& e = c.to;
        ExpectMoment(qel::clock::LocalNow(), e.year, e.month, e.day, e.weekday, e.hour, e.minute,
                     e.second, e.hundredths);
    }
}

TEST_F(ClockTest, ParsesMomentsAndRejectsNonsense) {
    // Seconds may be left out and a T may stand for the blank, but the time itself is required,
    // nothing may follow it, and 1979 is too early.
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"1988-03-14 12:34:56", true}, {"1988-03-14 12:34", true}, {"1988-02-29 00:00:00", true},
        {"1988-03-14T12:34:56", true}, {"1989-02-29 00:00:00", false}, {"1979-12-31 23:59:59", false},
        {"1988-13-01 00:00:00", false}, {"1988-03-14 24:00:00", false}, {"1988-03-14", false},
        {"1988-03-14 12:34:56x", false}, {"", false}, {"yesterday", false},
    };
    for (const auto& c : cases) {
        DateTime t{};
        EXPECT_EQ(qel::clock::Parse(c.text, t), c.ok) << c.text;
    }
    DateTime t{};
    ASSERT_TRUE(qel::clock::Parse("1988-03-14 12:34:56", t));
    ExpectMoment(t, 1988, 3, 14, 1, 12, 34, 56, 0);
    EXPECT_FALSE(qel::clock::SetLocal(DateTime{1988, 2, 30, 0, 0, 0, 0, 0}));
}

TEST_F(ClockTest, EnvironmentSetsTheMomentAtStart) {
    kt::ScopedEnv env("QEL_CLOCK", "1988-03-14 12:34:56");
    // SetUp ran before the variable was set, so the clock has to read it again.
    qel::clock::Reinitialize();
    DateTime t = qel::clock::LocalNow();  // real clock: runs on from that moment
    EXPECT_EQ(t.year, 1988);
    EXPECT_EQ(t.month, 3);
    EXPECT_EQ(t.day, 14);
    EXPECT_EQ(t.hour, 12);
    EXPECT_EQ(t.minute, 34);
    EXPECT_GE(t.second, 56);
    qel::clock::UseVirtual(0);  // a headless run starts exactly there
    ExpectMoment(qel::clock::LocalNow(), 1988, 3, 14, 1, 12, 34, 56, 0);
    qel::clock::Advance(4000);
    ExpectMoment(qel::clock::LocalNow(), 1988, 3, 14, 1, 12, 35, 0, 0);
}

TEST_F(ClockTest, MalformedEnvironmentIsIgnored) {
    kt::ScopedEnv env("QEL_CLOCK", "soon");
    testing::internal::CaptureStderr();
    qel::clock::Reinitialize();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("QEL_CLOCK"), std::string::npos);
    qel::clock::UseVirtual(0);
    EXPECT_EQ(qel::clock::LocalNow().year, 1988);
    EXPECT_EQ(qel::clock::LocalNow().month, 1);
}

TEST_F(ClockTest, RealClockRunsForward) {
    EXPECT_FALSE(qel::clock::IsVirtual());
    std::uint64_t a = qel::clock::Now();
    qel::clock::Advance(100000);  // ignored by the real clock
    std::uint64_t b = qel::clock::Now();
    EXPECT_GE(b, a);
    // Had Advance counted, the difference would be at least 100000.
    EXPECT_LT(b - a, 50000u);
    DateTime t = qel::clock::LocalNow();
    EXPECT_GE(t.year, 2000);
}

}  // namespace
