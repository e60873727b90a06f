#include "match/overview.h"

#include "match/kickoff.h"

namespace terrace {

Overview compute_overview(const std::vector<Match>& matches, std::chrono::system_clock::time_point now)
{
    const auto now_instant = KickoffInstant::from(now);
    Overview overview;
    std::optional<KickoffInstant> next_kickoff;
    for (const auto& match : matches) {
        // A match still stored live long after any match could have ended missed its final
        // refresh; showing it "live" with an old score would mislead the tray, the ticker and
        // the header, so it is left out here. Its row is not changed: only a refresh knows
        // the real result, and grading never counts a match that is not finished.
        if (match.status == MatchStatus::Live && may_be_in_play(match.utc_kickoff, now))
            overview.live.push_back(match);
        if (is_today_local(match.utc_kickoff, now))
            overview.today.push_back(match);
        if (match.status != MatchStatus::Scheduled)
            continue;
        const auto kickoff = parse_kickoff(match.utc_kickoff);
        // A kickoff equal to now is still ahead; among equal kickoffs the first in load order stays.
        if (kickoff && *kickoff >= now_instant && (!next_kickoff || *kickoff < *next_kickoff)) {
            next_kickoff = kickoff;
            overview.next_match = match;
        }
    }
    return overview;
}

Overview build_overview(Database& database, std::chrono::system_clock::time_point now)
{
    return compute_overview(load_matches(database), now);
}

nlohmann::ordered_json to_json(const Overview& overview)
{
    nlohmann::ordered_json out;
    out["live"] = to_json(overview.live);
    out["today"] = to_json(overview.today);
    out["nextMatch"] = overview.next_match ? to_json(*overview.next_match) : nlohmann::ordered_json(nullptr);
    return out;
}

} // namespace terrace
