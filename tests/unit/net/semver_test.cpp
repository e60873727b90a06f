/*
 * Pins how version texts are parsed and ordered. parse_semver returns an optional, empty for a
 * text it refuses, and the parsed values are compared with the ordinary operators.
 */
#include <gtest/gtest.h>

#include "net/semver.h"

namespace terrace {
namespace {

TEST(SemVer, OrdersByPrecedence)
{
    struct Case {
        const char* older;
        const char* newer;
    };
    const Case cases[] = {
        {"0.1.3", "0.2.0"},
        {"0.1.3", "0.1.4"},
        {"0.9.9", "1.0.0"},
        {"1.9.0", "1.10.0"},                // numbers, not text
        {"1.0.0-alpha", "1.0.0"},           // a pre-release is older than its release
        {"0.2.0-rc.1", "0.2.0"},
        {"0.1.3", "0.2.0-rc.1"},
        {"1.0.0-alpha", "1.0.0-alpha.1"},   // a longer list wins a tie
        {"1.0.0-alpha.1", "1.0.0-alpha.beta"},  // numeric below alphanumeric
        {"1.0.0-beta.2", "1.0.0-beta.11"},
        {"1.0.0-rc.1", "1.0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.older) + " < " + c.newer);
        const auto older = parse_semver(c.older);
        const auto newer = parse_semver(c.newer);
        // Stops the test before an empty optional is dereferenced.
        ASSERT_TRUE(older && newer);
        // Both directions are asked, so an ordering that calls the two versions equal, or each
        // less than the other, fails.
        EXPECT_LT(*older, *newer);
        EXPECT_GT(*newer, *older);
    }
}

TEST(SemVer, IgnoresBuildDataForPrecedence)
{
    EXPECT_EQ(*parse_semver("0.2.0+build.7"), *parse_semver("0.2.0"));
    EXPECT_EQ(*parse_semver("0.2.0-rc.1+sha.abc"), *parse_semver("0.2.0-rc.1"));
}

TEST(SemVer, RefusesTextsThatAreNotSemanticVersions)
{
    // The last text has a major number above 18446744073709551615, the largest 64-bit value; it
    // must be refused and not wrapped to a smaller version.
    for (const char* text : {"", "0.2", "0.2.0.1", "v0.2.0", "01.2.0", "0.02.0", "0.2.x", "0.2.0-", "0.2.0-rc..1",
                             "0.2.0-01", "0.2.0+", "0.2.0-rc_1", " 0.2.0", "0.2.0 ", "latest", "-1.0.0",
                             "99999999999999999999.0.0"}) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        EXPECT_FALSE(parse_semver(text).has_value());
    }
}

} // namespace
} // namespace terrace
