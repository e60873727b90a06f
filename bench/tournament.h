/*
 * Fills a database in the constructor of one struct, so a benchmark only has to create it and send
 * commands through its dispatcher. Teams go in first, then group matches, then knockout matches,
 * with one id running from 1 to 104 across both stages. Rows are computed from fixed rules and the
 * commands get a clock that stands still, so the data is the same on each run.
 */
#pragma once
// A tournament-sized app.db (48 teams in twelve groups, 104 matches, the group stage half played,
// three favourites) with the schedule commands registered on a dispatcher, for the benchmarks.

#include <chrono>
#include <cstdio>
#include <string>

#include "commands/dispatcher.h"
#include "commands/schedule.h"
#include "match/teams.h"
#include "match_fixture.h"

namespace terrace::bench {

using terrace::testing::MatchDatabase;
using terrace::testing::MatchRow;

// "2026-06-11T16:00:00Z" style text for the given day after 11 June and hour.
inline std::string kickoff_text(int day_offset, int hour)
{
    // Going through sys_days carries the offset over month ends: 20 gives 1 July. The hour is not
    // carried, so it must stay within 0 to 23.
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::year{2026} / 6 / 11}
                                           + std::chrono::days{day_offset}};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:00:00Z", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), hour);
    return text;
}

struct Tournament {
    Tournament()
    {
        // Noon on 20 June is day offset 9, the first day whose matches are left unplayed below.
        terrace::register_schedule_commands(dispatcher, [] {
            return std::chrono::sys_days{std::chrono::year{2026} / 6 / 20} + std::chrono::hours{12};
        });
        const std::string groups = "ABCDEFGHIJKL";
        for (std::size_t i = 0; i < 48; ++i) {
            const auto& team = terrace::TEAM_TABLE[i];
            database.add_team(std::string(team.code), std::string(1, groups[i / 4]), std::string(team.name_zh),
                              std::string(team.name_en));
        }
        // Six matches per group, four kickoffs a day from 11 June; those before 20 June finished.
        std::int64_t id = 1;
        // Indexes within a group of four; each team meets the other three once.
        const int pairs[6][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}, {0, 3}, {1, 2}};
        for (std::size_t g = 0; g < 12; ++g) {
            for (const auto& pair : pairs) {
                // Four ids share a day, so ids 1 to 36 fall on days 0 to 8 and are finished:
                // groups A to F are complete, G to L have not started.
                const int day = static_cast<int>(id - 1) / 4;
                auto row = MatchRow::at(id, kickoff_text(day, 16 + static_cast<int>(id % 4) * 2), std::string(terrace::TEAM_TABLE[g * 4 + pair[0]].code),
                                        std::string(terrace::TEAM_TABLE[g * 4 + pair[1]].code))
                               .in_group(std::string(1, groups[g]));
                if (day < 9)
                    row = row.scored(id % 4, id % 3).with_status("FINISHED");
                database.add_match(row);
                ++id;
            }
        }
        const std::pair<const char*, int> rounds[] = {{"round_of_32", 16}, {"round_of_16", 8}, {"quarter", 4},
                                                      {"semi", 2},         {"third_place", 1}, {"final", 1}};
        // Day 17 also holds the last group matches, ids 69 to 72.
        int day = 17;
        for (const auto& [stage, count] : rounds) {
            for (int i = 0; i < count; ++i, ++id) {
                database.add_match(MatchRow::at(id, kickoff_text(day + i / 4, 18 + i % 4), "W" + std::to_string(id),
                                                "L" + std::to_string(id))
                                       .in_stage(stage));
            }
            // Moves past the round's full days plus a gap: 16 matches from day 17 put the next
            // round on day 23. The final lands on day 34.
            day += count / 4 + 2;
        }
        database.exec("INSERT INTO favorites (team_code) VALUES ('MEX'), ('ARG'), ('KOR')");
    }

    // Must stay declared before the dispatcher, whose initializer calls it.
    MatchDatabase database;
    terrace::Dispatcher dispatcher{database.app()};
};

} // namespace terrace::bench
