// Kickoff parsing and the Beijing-time display: each accepted form, near-misses that must not
// parse, and the UTC+8 day boundary with a set clock.

#include <gtest/gtest.h>

#include "match/kickoff.h"
#include "utc_time.h"

namespace terrace {
namespace {

using testing::utc;

using namespace std::chrono_literals;

TEST(Kickoff, AcceptedFormsShowInBeijingTime)
{
    struct Case {
        const char* stored;
        const char* shown;
    };
    const Case cases[] = {
        {"2026-06-11T19:00:00Z", "2026-06-12 03:00"},
        {"2026-06-11t19:00:00z", "2026-06-12 03:00"},
        {"2026-06-11T15:00:00-04:00", "2026-06-12 03:00"},
        {"2026-06-12T03:00:00+08:00", "2026-06-12 03:00"},
        {"2026-06-11 19:00:00Z", "2026-06-12 03:00"},
        {"2026-06-11T19:00:00", "2026-06-12 03:00"},
        {"2026-06-11 19:00:00", "2026-06-12 03:00"},
        {"2026-06-11T19:00", "2026-06-12 03:00"},
        {"2026-06-11T19:00:00.750Z", "2026-06-12 03:00"},
        {"  2026-06-11T19:00:00Z", "2026-06-12 03:00"},
        {"\xE3\x80\x80" "2026-06-11T19:00:00Z\t\n", "2026-06-12 03:00"},
        // Seconds and fractions are dropped, never rounded up.
        {"2026-06-11T19:00:59.999999999Z", "2026-06-12 03:00"},
        {"2026-06-11T15:59:59Z", "2026-06-11 23:59"},
        {"2026-06-11T16:00:00Z", "2026-06-12 00:00"},
        {"2024-02-29T20:00:00Z", "2024-03-01 04:00"},
        {"2026-12-31T16:00:00Z", "2027-01-01 00:00"},
        // Far years keep their value instead of wrapping around.
        {"9999-01-01T00:00:00Z", "9999-01-01 08:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_TRUE(parse_kickoff(c.stored).has_value());
        EXPECT_EQ(format_local_kickoff(c.stored), c.shown);
    }
}

TEST(Kickoff, NearMissesDoNotParseAndAreShownUnchanged)
{
    const char* cases[] = {
        "2026-06-11 19:00",          // blank and no seconds
        "2026-06-11",                // a date alone
        "2026-06-11T19:00:00+0800",  // offset without a colon
        "2026-06-11T19:00:00+08",
        "2026-06-1119:00:00",        // no separator
        "2026-6-11T19:00:00Z",       // one-digit month
        "26-06-11T19:00:00Z",
        "2026-02-30T19:00:00Z",      // no such day
        "2026-06-11T24:00:00Z",
        "2026-06-11T19:60:00Z",
        "2026-06-11T19:00:00.Z",     // a point without digits
        "2026-06-11T19:00:00.5",     // a fraction needs a zone
        "2026-06-11T19:00Z",         // RFC 3339 needs seconds
        "2026-06-11T19:00:00Z trailing",
        "2026-06-11T19:00:00+24:00",
        "",
        "   ",
        "TBD",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse_kickoff(text).has_value());
        EXPECT_EQ(format_local_kickoff(text), text);
        EXPECT_FALSE(is_today_local(text, utc(2026, 6, 11, 12, 0, 0)));
    }
}

TEST(Kickoff, OffsetsAndFractionsGiveTheSameInstant)
{
    const auto z = parse_kickoff("2026-06-11T19:00:00Z");
    const auto minus = parse_kickoff("2026-06-11T15:30:00-03:30");
    ASSERT_TRUE(z && minus);
    EXPECT_EQ(*z, *minus);
    const auto fraction = parse_kickoff("2026-06-11T19:00:00.000000750Z");
    ASSERT_TRUE(fraction);
    EXPECT_EQ(fraction->seconds, z->seconds);
    EXPECT_EQ(fraction->nanos, 750);
    EXPECT_LT(*z, *fraction);
}

TEST(Kickoff, TodayFollowsTheBeijingCalendarDay)
{
    struct Case {
        const char* kickoff;
        std::chrono::system_clock::time_point now;
        bool today;
    };
    const auto evening = utc(2026, 6, 11, 15, 30, 0);  // 23:30 in Beijing on 11 June
    const auto past_midnight = utc(2026, 6, 11, 16, 0, 0);  // 00:00 in Beijing on 12 June
    const Case cases[] = {
        {"2026-06-11T15:59:59Z", evening, true},
        {"2026-06-11T16:00:00Z", evening, false},
        {"2026-06-10T16:00:00Z", evening, true},
        {"2026-06-10T15:59:59Z", evening, false},
        {"2026-06-11T15:59:59Z", past_midnight, false},
        {"2026-06-11T16:00:00Z", past_midnight, true},
        {"2026-06-12T15:59:59Z", past_midnight, true},
        {"2026-06-12T03:00:00+08:00", past_midnight, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kickoff);
        EXPECT_EQ(is_today_local(c.kickoff, c.now), c.today);
    }
}

} // namespace
} // namespace terrace
