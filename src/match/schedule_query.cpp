#include "match/schedule_query.h"

#include "match/kickoff.h"
#include "match/text_fold.h"

namespace terrace {

bool filter_accepts(const ScheduleFilter& filter, const Match& match)
{
    if (filter.team && !equals_ascii_ci(match.home, *filter.team) && !equals_ascii_ci(match.away, *filter.team))
        return false;
    if (filter.group && !equals_ascii_ci(match.group, *filter.group))
        return false;
    if (filter.stage && !equals_ascii_ci(match.stage, *filter.stage))
        return false;
    // For a kickoff that does not parse, the Beijing text is the stored text, and that is what a
    // date prefix is tested against.
    if (filter.date && !match.beijing_kickoff.starts_with(*filter.date))
        return false;
    return true;
}

std::vector<Match> query_schedule(Database& database, const ScheduleFilter& filter)
{
    auto matches = load_matches(database);
    std::erase_if(matches, [&](const Match& match) { return !filter_accepts(filter, match); });
    return matches;
}

std::vector<Match> query_today_matches(Database& database, std::chrono::system_clock::time_point now)
{
    auto matches = load_matches(database);
    std::erase_if(matches, [&](const Match& match) { return !is_today_local(match.utc_kickoff, now); });
    return matches;
}

} // namespace terrace
