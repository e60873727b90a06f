// Group tables and the knockout bracket: the counting rules, each tie-break in turn, skipped
// matches, unlisted codes, and the bracket's rounds with their labels.

#include <gtest/gtest.h>

#include "commands/schedule.h"
#include "match_fixture.h"
#include "recording_responder.h"
#include "match/bracket.h"
#include "match/standings.h"

namespace terrace {
namespace {

using testing::MatchDatabase;
using testing::MatchRow;

// Builds a match that counts towards a group table: a group, both scores and the finished status.
// Tests that need one that does not count start from this and take away a single condition.
Match finished(std::string group, std::string home, std::string away, std::int64_t home_goals, std::int64_t away_goals)
{
    Match match;
    match.group = std::move(group);
    match.home = std::move(home);
    match.away = std::move(away);
    match.home_score = home_goals;
    match.away_score = away_goals;
    match.status = MatchStatus::Finished;
    return match;
}

// The two fields between code and group stay empty, as these tests depend on the code and the
// group alone.
Team team(std::string code, std::string group) { return Team{std::move(code), "", "", std::move(group)}; }

// "CODE played/win/draw/loss gf:ga gd points" per row, rows joined by " | ".
std::string describe(const GroupStanding& group)
{
    std::string out;
    for (const auto& row : group.rows) {
        // The separator goes in front of a row once there is text already, so a single row has
        // none and an empty group gives an empty string.
        if (!out.empty())
            out += " | ";
        out += row.team_code + " " + std::to_string(row.played) + "/" + std::to_string(row.win) + "/"
             + std::to_string(row.draw) + "/" + std::to_string(row.loss) + " " + std::to_string(row.gf) + ":"
             + std::to_string(row.ga) + " " + std::to_string(row.gd) + " " + std::to_string(row.points);
    }
    return out;
}

TEST(Standings, BeforeAnyResultEveryGroupIsListedAtZeroInCodeOrder)
{
    // The teams arrive with RSA before MEX, and the table must still put MEX first. ITA has an
    // empty group and so creates neither a group nor a row.
    const auto groups = compute_standings({team("RSA", "A"), team("MEX", "A"), team("CAN", "B"), team("ITA", "")}, {});
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].group, "A");
    EXPECT_EQ(describe(groups[0]), "MEX 0/0/0/0 0:0 0 0 | RSA 0/0/0/0 0:0 0 0");
    EXPECT_EQ(groups[1].group, "B");
    EXPECT_EQ(describe(groups[1]), "CAN 0/0/0/0 0:0 0 0");
}

TEST(Standings, CountsWinsDrawsAndLosses)
{
    struct Case {
        const char* name;
        std::vector<Match> matches;
        const char* table;  // group A
    };
    // A win gives 3 points and a draw 1 to each side. With the same code on both sides, one 2:1 is
    // booked twice on one row, as a win and as a loss: 2 played, goals 3:3 and 3 points.
    const Case cases[] = {
        {"a 2:1 home win", {finished("A", "MEX", "RSA", 2, 1)}, "MEX 1/1/0/0 2:1 1 3 | RSA 1/0/0/1 1:2 -1 0"},
        {"a 1:1 draw", {finished("A", "MEX", "RSA", 1, 1)}, "MEX 1/0/1/0 1:1 0 1 | RSA 1/0/1/0 1:1 0 1"},
        {"an away win", {finished("A", "MEX", "RSA", 0, 3)}, "RSA 1/1/0/0 3:0 3 3 | MEX 1/0/0/1 0:3 -3 0"},
        {"the same code at home and away", {finished("A", "MEX", "MEX", 2, 1)}, "MEX 2/1/0/1 3:3 0 3 | RSA 0/0/0/0 0:0 0 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both teams are listed up front, so RSA keeps its zero row even in the case where it does
        // not play.
        const auto groups = compute_standings({team("MEX", "A"), team("RSA", "A")}, c.matches);
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(describe(groups[0]), c.table);
    }
}

// Each variant starts as a 1:0 that would give MEX 3 points and then breaks one condition: not
// finished, a score missing on either side, or no group.
TEST(Standings, SkipsMatchesThatAreNotFinishedGroupResults)
{
    auto live = finished("A", "MEX", "RSA", 1, 0);
    live.status = MatchStatus::Live;
    auto postponed = finished("A", "MEX", "RSA", 1, 0);
    postponed.status = MatchStatus::Postponed;
    auto one_score = finished("A", "MEX", "RSA", 1, 0);
    one_score.away_score.reset();
    auto other_score = finished("A", "MEX", "RSA", 1, 0);
    other_score.home_score.reset();
    auto knockout = finished("", "MEX", "RSA", 1, 0);
    knockout.stage = "round_of_32";

    // Passing them together is enough, because a counted match would raise the played column and
    // nothing could bring it back to 0.
    const auto groups = compute_standings({team("MEX", "A"), team("RSA", "A")},
                                          {live, postponed, one_score, other_score, knockout});
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(describe(groups[0]), "MEX 0/0/0/0 0:0 0 0 | RSA 0/0/0/0 0:0 0 0");
}

TEST(Standings, TiesAreBrokenByGoalDifferenceThenGoalsThenCode)
{
    struct Case {
        const char* name;
        std::vector<Match> matches;
        // Names the first two rows; the opponents' rows further down are not compared.
        const char* order;
    };
    // In the points case AAA has 4 points and a difference of +1, BBB 3 points and +4, and AAA
    // leads. Next, +3 beats +2. With +1 on both sides, 3 goals beat 1. With 2:1 on both sides
    // nothing but the code is left to decide.
    const Case cases[] = {
        // Points first although the goal difference says otherwise.
        {"points", {finished("A", "AAA", "XXX", 1, 0), finished("A", "BBB", "YYY", 5, 0), finished("A", "BBB", "ZZZ", 0, 1),
                    finished("A", "AAA", "WWW", 0, 0)},
         "AAA BBB"},
        {"goal difference", {finished("A", "BBB", "XXX", 3, 0), finished("A", "AAA", "YYY", 2, 0)}, "BBB AAA"},
        {"goals scored", {finished("A", "BBB", "XXX", 3, 2), finished("A", "AAA", "YYY", 1, 0)}, "BBB AAA"},
        {"code", {finished("A", "BBB", "XXX", 2, 1), finished("A", "AAA", "YYY", 2, 1)}, "AAA BBB"},
        // A code that is a prefix of another ranks first.
        {"code prefix", {finished("A", "AAAB", "XXX", 1, 0), finished("A", "AAA", "YYY", 1, 0)}, "AAA AAAB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No teams are passed, so the rows come from the matches alone.
        const auto groups = compute_standings({}, c.matches);
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0].rows[0].team_code + " " + groups[0].rows[1].team_code, c.order);
    }
}

TEST(Standings, MatchesAddRowsForCodesTheTeamsTableDoesNotPlaceThere)
{
    // CAN is listed in group A but plays a match marked B. It gets a second row there with the
    // result, while its row in A stays at zero.
    const auto groups = compute_standings({team("MEX", "A"), team("CAN", "A")},
                                          {finished("B", "CAN", "XYZ", 1, 2), finished("A", "mex", "MEX", 0, 0)});
    ASSERT_EQ(groups.size(), 2u);
    // Codes are used as stored: "mex" is a row of its own, after the upper-case codes in byte order.
    EXPECT_EQ(describe(groups[0]), "MEX 1/0/1/0 0:0 0 1 | mex 1/0/1/0 0:0 0 1 | CAN 0/0/0/0 0:0 0 0");
    // XYZ is in no team list and still gets a row, because the match names it.
    EXPECT_EQ(describe(groups[1]), "XYZ 1/1/0/0 2:1 1 3 | CAN 1/0/0/1 1:2 -1 0");
}

// A group comes from a placed team or a counted match. A live match is neither, so its group A
// does not appear even as an empty table.
TEST(Standings, NoTeamsAndNoCountedMatchGiveNoGroups)
{
    auto live = finished("A", "MEX", "RSA", 1, 0);
    live.status = MatchStatus::Live;
    EXPECT_TRUE(compute_standings({}, {live}).empty());
}

TEST(Bracket, RoundsComeInBracketOrderWithTheirLabels)
{
    std::vector<Match> matches;
    // Sets the id and the stage and nothing else, since the assertions below look at no other
    // field.
    const auto add = [&](std::int64_t id, const char* stage) {
        Match match;
        match.id = id;
        match.stage = stage;
        matches.push_back(match);
    };
    // The order is mixed on purpose: the final comes before the round of 32, so sorting by arrival
    // would fail. "group" and "eighth" belong to no round and must not produce one.
    add(1, "group");
    add(2, "final");
    add(3, "round_of_32");
    add(4, "semi");
    add(5, "round_of_32");
    add(6, "Round_of_32");  // other letter case: in no round
    add(7, "third_place");
    add(8, "eighth");

    const auto rounds = compute_bracket(matches);
    // Four rounds remain: round of 32, semi-finals, third place and final. Rounds without a match
    // are left out rather than returned empty.
    ASSERT_EQ(rounds.size(), 4u);
    EXPECT_EQ(rounds[0].stage, "round_of_32");
    EXPECT_EQ(rounds[0].stage_label, "32 强");
    ASSERT_EQ(rounds[0].matches.size(), 2u);
    EXPECT_EQ(rounds[0].matches[0].id, 3);
    EXPECT_EQ(rounds[0].matches[1].id, 5);
    EXPECT_EQ(rounds[1].stage_label, "半决赛");
    EXPECT_EQ(rounds[2].stage_label, "季军赛");
    EXPECT_EQ(rounds[3].stage, "final");
    EXPECT_EQ(rounds[3].stage_label, "决赛");
    EXPECT_TRUE(compute_bracket({}).empty());
}

TEST(StandingsCommands, AnswerWithTheRecordsInDeclaredKeyOrder)
{
    MatchDatabase database;
    Dispatcher dispatcher{database.app()};
    register_schedule_commands(dispatcher);
    database.add_team("MEX", "A");
    database.add_team("RSA", "A");
    // The status is stored as FT and the match still counts, so the text is mapped to finished
    // when the row is loaded.
    database.add_match(MatchRow::at(1, "2026-06-11T19:00:00Z", "MEX", "RSA").in_group("A").scored(2, 1).with_status("FT"));
    // The sides are placeholders instead of team codes, and the bracket passes them on unchanged.
    database.add_match(MatchRow::at(2, "2026-06-28T19:00:00Z", "1A", "2B").in_stage("round_of_32"));

    auto answers = testing::call(dispatcher, "get_standings", "{}");
    ASSERT_EQ(answers.size(), 1u);
    // Compares the dumped text rather than parsed values, because parsed objects could hide a
    // different key order.
    EXPECT_EQ(answers[0].json.dump(),
              R"([{"group":"A","rows":[)"
              R"({"teamCode":"MEX","played":1,"win":1,"draw":0,"loss":0,"gf":2,"ga":1,"gd":1,"points":3},)"
              R"({"teamCode":"RSA","played":1,"win":0,"draw":0,"loss":1,"gf":1,"ga":2,"gd":-1,"points":0}]}])");

    answers = testing::call(dispatcher, "get_bracket", "{}");
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_EQ(answers[0].json.size(), 1u);
    const auto& round = answers[0].json[0];
    EXPECT_EQ(round.begin().key(), "stage");
    EXPECT_EQ(round["stage"], "round_of_32");
    EXPECT_EQ(round["stageLabel"], "32 强");
    EXPECT_EQ(round["matches"][0]["id"], 2);
    EXPECT_EQ(round["matches"][0]["home"], "1A");

    // A blob in a text column makes the row unreadable. The damaged row is the group match, which
    // the bracket would not show, yet get_bracket fails as well: one bad row fails the command
    // instead of being skipped.
    database.exec("UPDATE matches SET home = x'01' WHERE id = 1");
    for (const char* command : {"get_standings", "get_bracket"}) {
        SCOPED_TRACE(command);
        answers = testing::call(dispatcher, command, "{}");
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].json["code"], "DATABASE_ERROR");
    }
}

} // namespace
} // namespace terrace
