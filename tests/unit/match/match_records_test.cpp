// The match and team records: status mapping, the page JSON, and the loaders on a real SQLite
// file, including hostile cells that must fail the whole read.

#include <gtest/gtest.h>

#include "base/app_error.h"
#include "match_fixture.h"
#include "match/match.h"

namespace terrace {
namespace {

using testing::MatchDatabase;
using testing::MatchRow;

// The mapping ignores letter case and surrounding blanks but needs the whole word to match.
// Anything it does not know counts as scheduled, so an unfamiliar source text cannot make a match
// appear live or finished.
TEST(MatchStatusMapping, MapsSourceTextsToCategories)
{
    struct Case {
        const char* text;
        MatchStatus status;
    };
    // The literal around "ft" is split on purpose: a hex escape takes in every hex digit that
    // follows, and "f" is one, so "\x80ft" would not end after 80. "IN PLAY" with a blank and
    // "LIVE!" show that near misses fall through to scheduled.
    const Case cases[] = {
        {" in_play ", MatchStatus::Live},
        {"LIVE", MatchStatus::Live},
        {"Paused", MatchStatus::Live},
        {"halftime", MatchStatus::Live},
        {"HALF_TIME", MatchStatus::Live},
        {"FINISHED", MatchStatus::Finished},
        {"\xE3\x80\x80" "ft" "\xE3\x80\x80", MatchStatus::Finished},
        {"aet", MatchStatus::Finished},
        {"PEN", MatchStatus::Finished},
        {"Awarded", MatchStatus::Finished},
        {"complete", MatchStatus::Finished},
        {"Suspended", MatchStatus::Postponed},
        {"postponed", MatchStatus::Postponed},
        {"CANCELLED", MatchStatus::Postponed},
        {"canceled", MatchStatus::Postponed},
        {"TIMED", MatchStatus::Scheduled},
        {"SCHEDULED", MatchStatus::Scheduled},
        {"", MatchStatus::Scheduled},
        {"IN PLAY", MatchStatus::Scheduled},
        {"LIVE!", MatchStatus::Scheduled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(status_category(c.text), c.status);
    }
    // status_word gives a C string, so the characters have to be compared; a plain equality check
    // would compare two addresses.
    EXPECT_STREQ(status_word(MatchStatus::Postponed), "POSTPONED");
}

TEST(MatchRecords, StageTableIsInBracketOrder)
{
    // The lines below index up to 5, so a shorter table must stop the test here. The position in
    // the table is what carries the bracket order, which is why entries are checked by index.
    ASSERT_EQ(STAGE_TABLE.size(), 6u);
    EXPECT_EQ(STAGE_TABLE[0].key, "round_of_32");
    EXPECT_EQ(STAGE_TABLE[0].label, "32 强");
    EXPECT_EQ(STAGE_TABLE[2].label, "1/4 决赛");
    EXPECT_EQ(STAGE_TABLE[5].key, "final");
    EXPECT_EQ(STAGE_TABLE[5].label, "决赛");
}

TEST(MatchLoader, ReadsRowsInKickoffOrderAsPageRecords)
{
    // The rows go in as 7, 3, 2, 9, while the expected order is 9, 3, 2, 7. Neither insertion
    // order nor sorting by id alone would give that result.
    MatchDatabase database;
    database.add_match({7, "2026-06-12T01:00:00Z", "group", "B", "CAN", "RSA", std::nullopt, std::nullopt, "TIMED", "Toronto"});
    database.add_match({3, "2026-06-11T19:00:00Z", "group", "A", "MEX", "RSA", 0, 2, " ft ", "Mexico City"});
    database.add_match({2, "2026-06-12T01:00:00Z", "group", "B", "USA", "PAR", std::nullopt, std::nullopt, "SCHEDULED", ""});
    database.add_match({9, "  2026-06-11T19:00:00Z", "round_of_32", "", "2A", "2B", std::nullopt, std::nullopt, "in_play", "X"});

    const auto matches = load_matches(database.db());
    ASSERT_EQ(matches.size(), 4u);
    // Byte order of the stored text: the kickoff with leading blanks sorts first; ties by id.
    EXPECT_EQ(matches[0].id, 9);
    EXPECT_EQ(matches[1].id, 3);
    EXPECT_EQ(matches[2].id, 2);
    EXPECT_EQ(matches[3].id, 7);

    // Comparing the dumped text pins the key names and their order as well as the values. The
    // stored " ft " becomes FINISHED, a home score of 0 stays a number, and 19:00 UTC plus eight
    // hours is 03:00 on the next day in Beijing.
    EXPECT_EQ(to_json(matches[1]).dump(),
              R"({"id":3,"utcKickoff":"2026-06-11T19:00:00Z","beijingKickoff":"2026-06-12 03:00","stage":"group",)"
              R"("group":"A","home":"MEX","away":"RSA","homeScore":0,"awayScore":2,"status":"FINISHED",)"
              R"("venue":"Mexico City"})");
    // The stored kickoff is passed on with its leading blanks, but they do not stop it from being
    // parsed: the Beijing time on the next line is still worked out.
    EXPECT_EQ(to_json(matches[0])["utcKickoff"], "  2026-06-11T19:00:00Z");
    EXPECT_EQ(to_json(matches[0])["beijingKickoff"], "2026-06-12 03:00");
    EXPECT_EQ(to_json(matches[0])["status"], "LIVE");
    // A goal that is not known is sent as null, with the key present, so the page can tell it from
    // 0.
    EXPECT_TRUE(to_json(matches[2])["homeScore"].is_null());
    EXPECT_TRUE(to_json(matches[2])["awayScore"].is_null());
}

TEST(MatchLoader, EmptyTablesGiveEmptyLists)
{
    MatchDatabase database;
    EXPECT_TRUE(load_matches(database.db()).empty());
    EXPECT_TRUE(load_teams(database.db()).empty());
    // An empty list has to be written as "[]". A JSON value that was never made an array would
    // print as "null", and a page looping over it would fail.
    EXPECT_EQ(to_json(load_matches(database.db())).dump(), "[]");
}

// The damaged row has the later kickoff, so a good row is read before it. The loader must still
// throw instead of returning the part it already has.
TEST(MatchLoader, OneBadCellFailsTheWholeRead)
{
    struct Case {
        const char* name;
        const char* update;  // applied to the second of two good rows
    };
    // SQLite keeps a value that it cannot convert to the column's type without loss, so 'abc'
    // stays text and 1.5 stays a real number. CAST to TEXT does not check the bytes either, which
    // lets invalid UTF-8 into the table.
    const Case cases[] = {
        {"blob in a text column", "UPDATE matches SET venue = x'00' WHERE id = 2"},
        {"invalid UTF-8", "UPDATE matches SET home = CAST(x'ff' AS TEXT) WHERE id = 2"},
        {"text score", "UPDATE matches SET home_score = 'abc' WHERE id = 2"},
        {"real score", "UPDATE matches SET away_score = 1.5 WHERE id = 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own database, because the damage from one update would otherwise make
        // the next case fail for the wrong reason.
        MatchDatabase database;
        database.add_match(MatchRow::at(1, "2026-06-11T19:00:00Z", "MEX", "RSA").in_group("A"));
        database.add_match(MatchRow::at(2, "2026-06-12T19:00:00Z", "KOR", "CZE").in_group("A"));
        database.exec(c.update);
        try {
            load_matches(database.db());
            // This is reached only if nothing was thrown. The try block is used instead of
            // EXPECT_THROW because the kind and code of the error are checked as well.
            ADD_FAILURE() << "the read succeeded";
        } catch (const AppError& error) {
            EXPECT_EQ(error.kind(), ErrorKind::Database);
            EXPECT_STREQ(error.code(), "DATABASE_ERROR");
        }
        // A row-read error is not a fault of the connection: the next read works again.
        database.exec("DELETE FROM matches WHERE id = 2");
        // Only the good row with id 1 is left, read over the same connection that has just failed.
        EXPECT_EQ(load_matches(database.db()).size(), 1u);
    }
}

// An empty group sorts before "A", so ITA comes first. KOR then precedes MEX by code within group
// A, although MEX was inserted earlier, and CAN in group B comes last.
TEST(TeamLoader, OrdersByGroupThenCodeWithUngroupedFirst)
{
    MatchDatabase database;
    database.add_team("MEX", "A", "墨西哥", "Mexico");
    database.add_team("CAN", "B", "加拿大", "Canada");
    database.add_team("KOR", "A", "韩国", "South Korea");
    database.add_team("ITA", "", "意大利", "Italy");
    const auto teams = load_teams(database.db());
    ASSERT_EQ(teams.size(), 4u);
    EXPECT_EQ(to_json(teams).dump(),
              R"([{"code":"ITA","nameZh":"意大利","nameEn":"Italy","group":""},)"
              R"({"code":"KOR","nameZh":"韩国","nameEn":"South Korea","group":"A"},)"
              R"({"code":"MEX","nameZh":"墨西哥","nameEn":"Mexico","group":"A"},)"
              R"({"code":"CAN","nameZh":"加拿大","nameEn":"Canada","group":"B"}])");

    // CAN is the last row in sort order, so three good teams come before the bad name. As with
    // matches, the read throws and hands back none of them.
    database.exec("UPDATE teams SET name_en = CAST(x'c3' AS TEXT) WHERE code = 'CAN'");
    EXPECT_THROW(load_teams(database.db()), AppError);
}

} // namespace
} // namespace terrace
