// Mapping the openfootball document: kickoff composition, stages, group labels, team rows and
// match records, on hand-made rows and on a full 104-match document.

#include <map>
#include <set>

#include <gtest/gtest.h>

#include "fixture_file.h"
#include "match/schedule_document.h"

namespace terrace {
namespace {

// Constructing a std::string from a null pointer is undefined, so null is mapped to an empty
// optional first. The tables below can then write nullptr for a field that the document does not
// have.
std::optional<std::string> opt(const char* text) { return text ? std::optional<std::string>(text) : std::nullopt; }

using testing::read_fixture;

// The offset is subtracted from the local time, so 13:00 at UTC-6 becomes 19:00 UTC. No input
// throws: whatever cannot be used falls back to a simpler reading, and the result is always the
// date text or a computed date followed by a time.
TEST(ScheduleDocumentTest, ComposesUtcKickoffs)
{
    struct Case {
        const char* date;
        const char* time;
        const char* expected;
    };
    // The time text is split at blanks into clock and zone, so "13:00UTC-6" is one unreadable
    // clock and gives midnight. "25:00 UTC-6" also falls back to midnight but keeps its offset and
    // gives 06:00. A zone that is not "UTC" in capitals with a readable number is ignored, while
    // an offset out of range such as +25 discards the clock too. "9:5 UTC-5:30" adds 5:30 to 09:05
    // and gives 14:35.
    const Case cases[] = {
        {"2026-06-11", "13:00 UTC-6", "2026-06-11T19:00:00Z"},
        {"2026-06-11", "21:00 UTC+2", "2026-06-11T19:00:00Z"},
        {"2026-06-11", "22:00 UTC-4", "2026-06-12T02:00:00Z"},
        {"2026-06-11", "15:00", "2026-06-11T15:00:00Z"},
        {"2026-06-11", "15:00 CET", "2026-06-11T15:00:00Z"},
        {"2026-06-11", "15:00 GMT+1", "2026-06-11T15:00:00Z"},
        {"2026-06-11", "15:00 Utc-6", "2026-06-11T15:00:00Z"},
        {"2026-06-11", "15:00 UTC", "2026-06-11T15:00:00Z"},
        {"2026-06-11", nullptr, "2026-06-11T00:00:00Z"},
        {"2026-06-11", "25:00 UTC-6", "2026-06-11T06:00:00Z"},
        {"2026-06-11", "9:5 UTC-5:30", "2026-06-11T14:35:00Z"},
        {"2026-06-11", "+9:+5", "2026-06-11T09:05:00Z"},
        {"2026-06-11", "13:00:45 UTC-6", "2026-06-11T19:00:00Z"},
        {"2026-06-11", "13", "2026-06-11T13:00:00Z"},
        {"2026-06-11", "13:00UTC-6", "2026-06-11T00:00:00Z"},
        {"2026-06-11", "\t13:00 \u3000 UTC-6 local", "2026-06-11T19:00:00Z"},
        {"2026-06-11", "15:00 UTC+25", "2026-06-11T00:00:00Z"},
        {"2026-06-11", "15:00 UTC-24", "2026-06-11T00:00:00Z"},
        {"2026-06-11", "15:00 UTC+99999999999999999999", "2026-06-11T15:00:00Z"},
        {"2026-06-11", "15:00 UTC+x", "2026-06-11T15:00:00Z"},
        {"2026-12-31", "23:30 UTC-1", "2027-01-01T00:30:00Z"},
        {" 2026-06-11 ", "13:00 UTC-6", "2026-06-11T19:00:00Z"},
        {"June 11", "13:00", "June 11T00:00:00Z"},
        {"2026-02-30", "13:00", "2026-02-30T00:00:00Z"},
        {nullptr, "13:00", "T00:00:00Z"},
        {"9999-12-31", "23:00 UTC-2", "9999-12-31T00:00:00Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.date ? c.date : "(none)") + " / " + (c.time ? c.time : "(none)"));
        EXPECT_EQ(compose_utc_kickoff(opt(c.date), opt(c.time)), c.expected);
    }
}

TEST(ScheduleDocumentTest, ReadsStagesAndGroupLabels)
{
    // The order of the checks matters, because "Quarter-final", "Semi-final" and "Third place and
    // Final" all contain "final". The narrower stages must be tried first; a round that matches
    // none of them, or no round at all, counts as the group stage.
    const std::pair<const char*, const char*> stages[] = {
        {"Round of 32", "round_of_32"}, {"round-of-16", "round_of_16"}, {"Quarter-final", "quarter"},
        {"Semi-final", "semi"},         {"Match for third place", "third_place"},
        {"Final", "final"},             {"Third place and Final", "third_place"},
        {"Matchday 2", "group"},        {nullptr, "group"},
    };
    for (const auto& [round, stage] : stages) {
        SCOPED_TRACE(round ? round : "(none)");
        EXPECT_EQ(stage_from_round(opt(round)), stage);
    }
    // The outer blanks are trimmed first, then exactly "Group " with one blank is removed, with
    // letter case respected. "Group  D" therefore keeps its second blank as " D", and "group C" is
    // left as it is.
    const std::pair<const char*, const char*> groups[] = {
        {"Group A", "A"}, {"  Group B ", "B"}, {"group C", "group C"}, {"Group  D", " D"}, {nullptr, ""},
    };
    for (const auto& [group, label] : groups) {
        SCOPED_TRACE(group ? group : "(none)");
        EXPECT_EQ(strip_group_prefix(opt(group)), label);
    }
}

TEST(ScheduleDocumentTest, MapsEntriesAsTheyStand)
{
    // The entries differ in what they leave out: `num`, date, time, round, group, score or a team.
    // A `ft` with four numbers supplies its first two, and one with a single number or none
    // supplies no score.
    const auto document = parse_openfootball(R"({"matches":[
        {"num":1,"date":"2026-06-11","time":"13:00 UTC-6","team1":"Mexico","team2":" Ruritania ","group":"Group A",
         "score":{"ft":[2,1,4,3]},"ground":"Mexico City"},
        {"date":"2026-06-12","team1":" Korea Republic ","team2":"Mexico","group":"Group B","score":{"ft":[1]}},
        {"num":2,"round":"Round of 32","team1":"Canada","team2":"2B","score":{"ft":[]}},
        {"num":4,"group":"Group C","team1":"Canada"}
    ]})");
    const auto matches = build_match_records(document);
    // Four entries give four records even though two of them end up with the id 2; nothing is
    // merged at this step.
    ASSERT_EQ(matches.size(), 4u);
    EXPECT_EQ(matches[0].id, 1);
    EXPECT_EQ(matches[0].utc_kickoff, "2026-06-11T19:00:00Z");
    EXPECT_EQ(matches[0].beijing_kickoff, "2026-06-12 03:00");
    EXPECT_EQ(matches[0].away, "Ruritania");
    EXPECT_EQ(matches[0].home_score, 2);
    EXPECT_EQ(matches[0].away_score, 1);
    EXPECT_EQ(matches[0].status, MatchStatus::Finished);
    EXPECT_EQ(matches[0].venue, "Mexico City");
    // Without `num` the id is the position; here it collides with the later entry's num 2.
    EXPECT_EQ(matches[1].id, 2);
    // Team names are trimmed and then looked up, so " Korea Republic " becomes KOR. A name that is
    // not known, such as Ruritania above or the placeholder 2B below, stays as text.
    EXPECT_EQ(matches[1].home, "KOR");
    EXPECT_EQ(matches[1].status, MatchStatus::Scheduled);
    EXPECT_FALSE(matches[1].home_score);
    EXPECT_EQ(matches[2].stage, "round_of_32");
    EXPECT_EQ(matches[2].group, "");
    EXPECT_EQ(matches[2].away, "2B");
    EXPECT_EQ(matches[2].status, MatchStatus::Scheduled);
    EXPECT_EQ(matches[3].away, "");
    // Without a date the kickoff is only the time part, which is no valid instant. The record is
    // kept all the same.
    EXPECT_EQ(matches[3].utc_kickoff, "T00:00:00Z");

    const auto teams = build_team_rows(document);
    ASSERT_EQ(teams.size(), 3u);  // Ruritania resolves to nothing; Canada keeps its first group (C)
    // The rows are sorted by code, not by first appearance, since Mexico comes first in the
    // document. Canada's first entry has no group and does not settle the question; the later one
    // with Group C does.
    EXPECT_EQ(teams[0].code, "CAN");
    EXPECT_EQ(teams[0].group, "C");
    EXPECT_EQ(teams[1].code, "KOR");
    EXPECT_EQ(teams[1].name_zh, "韩国");
    // The names come from the program's own team table, not from the document, which wrote "Korea
    // Republic".
    EXPECT_EQ(teams[1].name_en, "South Korea");
    EXPECT_EQ(teams[1].group, "B");
    EXPECT_EQ(teams[2].code, "MEX");
    // Mexico appears first in Group A and then in Group B, and the first group is kept.
    EXPECT_EQ(teams[2].group, "A");
}

TEST(ScheduleDocumentTest, MapsAFullTournamentDocument)
{
    const auto document = parse_openfootball(read_fixture("worldcup-2026.json"));
    const auto matches = build_match_records(document);
    ASSERT_EQ(matches.size(), 104u);

    // Collecting the ids in a set reveals duplicates, because the set would then be smaller than
    // the list. A repeated id would make one match overwrite another when stored.
    std::set<std::int64_t> ids;
    std::map<std::string, int> per_stage;
    for (const auto& match : matches) {
        ids.insert(match.id);
        ++per_stage[match.stage];
        EXPECT_NE(match.beijing_kickoff, match.utc_kickoff) << match.id;  // every kickoff parses
    }
    EXPECT_EQ(ids.size(), 104u);
    // The counts add up to the whole document: 72+16+8+4+2+1+1 = 104. A round text that was not
    // recognised would raise the group count and lower another one.
    EXPECT_EQ(per_stage, (std::map<std::string, int>{{"group", 72}, {"round_of_32", 16}, {"round_of_16", 8},
                                                     {"quarter", 4}, {"semi", 2}, {"third_place", 1}, {"final", 1}}));
    EXPECT_EQ(matches[0].home, "MEX");
    EXPECT_EQ(matches[0].status, MatchStatus::Finished);
    EXPECT_EQ(matches[2].home_score, 1);
    // The 72 group matches take the indexes 0 to 71, so index 72 is the first knockout match.
    EXPECT_EQ(matches[72].home, "2A");  // knockout placeholders stay as written
    EXPECT_EQ(matches[103].away, "W102");

    // 48 slots in 12 groups; the six play-off winners are not known teams and get no row.
    const auto teams = build_team_rows(document);
    // 48 less 6 leaves 42 teams. With twelve groups of three or four, that means six groups lack
    // one team: 6 times 3 plus 6 times 4 is 42.
    EXPECT_EQ(teams.size(), 42u);
    std::map<std::string, int> per_group;
    for (const auto& team : teams)
        ++per_group[team.group];
    EXPECT_EQ(per_group.size(), 12u);
    for (const auto& [group, count] : per_group)
        EXPECT_TRUE(count == 3 || count == 4) << group;
    // A play-off winner gets no team row, but its match must keep the written name, or the page
    // would have nothing to show for that side.
    const auto placeholder = std::find_if(matches.begin(), matches.end(),
                                          [](const Match& m) { return m.away == "UEFA Play-off D Winner"; });
    EXPECT_NE(placeholder, matches.end());
}

} // namespace
} // namespace terrace
