// The team reference tables and their lookups: codes, English names, aliases, case and blanks.

#include <set>

#include <gtest/gtest.h>

#include "match/teams.h"

namespace terrace {
namespace {

// Checks the team tables against each other and the lookups against fixed samples. The first test
// ties the tables together: the Elo table must list its codes in the team table's order, and every
// alias must lead to a code in the team table. The other tests call the lookups with literal texts
// and share no state, so they can run in any order.
TEST(Teams, TablesHoldUniqueCodesInOneOrder)
{
    std::set<std::string_view> codes;
    for (std::size_t i = 0; i < TEAM_TABLE.size(); ++i) {
        codes.insert(TEAM_TABLE[i].code);
        EXPECT_EQ(BASE_ELO_TABLE[i].code, TEAM_TABLE[i].code);
    }
    // The set keeps a repeated code once, so this counts distinct codes; adding or removing a team
    // means changing the 84.
    EXPECT_EQ(codes.size(), 84u);
    for (const auto& alias : TEAM_ALIASES)
        EXPECT_TRUE(codes.count(alias.code)) << alias.alias;
}

TEST(Teams, CodeForName)
{
    struct Case {
        const char* name;
        const char* code;  // nullptr: none
    };
    const Case cases[] = {
        {"  Korea Republic  ", "KOR"},
        {"SOUTH KOREA", "KOR"},
        {"Côte d'Ivoire", "CIV"},
        {"Cote d'Ivoire", "CIV"},
        {"Ivory Coast", "CIV"},
        {"China", "CHN"},
        {"China PR", "CHN"},
        {"Chile", "CHI"},
        {"Türkiye", "TUR"},
        {"Turkey", "TUR"},
        {"TÜRKIYE", nullptr},  // only ASCII letters fold
        {"Bosnia & Herzegovina", "BIH"},
        {"bosnia and herzegovina", "BIH"},
        {"Curaçao", "CUW"},
        {"USA", "USA"},
        {"\xE3\x80\x80" "Mexico\t", "MEX"},
        {"MEX", nullptr},  // a code is not a name
        {"Mexic", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto code = team_code_for_name(c.name);
        if (c.code) {
            ASSERT_TRUE(code.has_value());
            EXPECT_EQ(*code, c.code);
        } else {
            // The streamed *code is evaluated only when the expectation fails, which is exactly
            // when the optional holds a value.
            EXPECT_FALSE(code.has_value()) << *code;
        }
    }
}

TEST(Teams, CodeOrNameKeepsUnknownNamesTrimmed)
{
    EXPECT_EQ(team_code_or_name(" Czech Republic "), "CZE");
    EXPECT_EQ(team_code_or_name("  Ruritania United \n"), "Ruritania United");
    EXPECT_EQ(team_code_or_name("W97"), "W97");
}

TEST(Teams, ChineseNamesAndDisplayNames)
{
    EXPECT_EQ(lookup_team_zh(" mex").value_or("-"), "墨西哥");
    EXPECT_EQ(lookup_team_zh("CUW").value_or("-"), "库拉索");
    EXPECT_FALSE(lookup_team_zh("XYZ").has_value());
    EXPECT_FALSE(lookup_team_zh("Mexico").has_value());
    EXPECT_EQ(team_display_name("kor"), "韩国");
    EXPECT_EQ(team_display_name("xyz"), "xyz");
    // An unknown text comes back with its blanks, whereas team_code_or_name trims the names it
    // doesn't know.
    EXPECT_EQ(team_display_name(" W97 "), " W97 ");
}

TEST(Teams, BaseEloByNormalisedCode)
{
    EXPECT_EQ(base_elo("ARG"), 2105.0);
    EXPECT_EQ(base_elo(" bhr "), 1505.0);
    EXPECT_EQ(base_elo("NZL"), 1600.0);
    EXPECT_EQ(base_elo("XYZ"), DEFAULT_ELO);
    EXPECT_EQ(base_elo(""), DEFAULT_ELO);
}

} // namespace
} // namespace terrace
