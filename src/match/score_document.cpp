/*
 * Turns the service's match list into the stored matches that need a new score or status.
 * parse_football_data reads the body into optional fields, so a gap in an entry is carried along
 * and not taken for zero. compute_fd_changes then reduces both sides to the same kind of MatchKey,
 * pairs them, takes the goals from stored_score_line and returns the pairs that differ. No state
 * is kept between calls, and the results are whole rows, ready for an upsert by id.
 */
#include "match/score_document.h"

#include <chrono>
#include <cstdio>
#include <map>

#include "match/kickoff.h"
#include "net/lenient_json.h"
#include "match/teams.h"
#include "match/text_fold.h"

namespace terrace {

namespace {

using lenient_json::Record;
using nlohmann::json;

FdTeam read_team(const json& value, const std::string& path)
{
    // The numbers passed to text() are positions in this name list, so the two must change
    // together; the other readers here work the same way.
    const Record record(value, {"tla", "name"}, 2, path);
    return {record.text(0), record.text(1)};
}

std::optional<FdScoreLine> read_score_line(const Record& record, std::size_t index)
{
    const json* line = record.record(index);
    if (!line)
        return std::nullopt;
    const Record goals(*line, {"home", "away"}, 2, record.path(index));
    return FdScoreLine{goals.integer(0), goals.integer(1)};
}

FdScore read_score(const json& value, const std::string& path)
{
    const Record record(value, {"fullTime", "duration", "regularTime", "extraTime", "penalties"}, 1, path);
    FdScore score;
    score.full_time = read_score_line(record, 0);
    score.duration = record.text(1);
    score.regular_time = read_score_line(record, 2);
    score.extra_time = read_score_line(record, 3);
    score.penalties = read_score_line(record, 4);
    return score;
}

using SideGoals = std::optional<std::int64_t> FdScoreLine::*;

std::optional<std::int64_t> part(const std::optional<FdScoreLine>& line, SideGoals side)
{
    return line ? (*line).*side : std::nullopt;
}

// One side's goals without the shoot-out (see stored_score_line).
std::optional<std::int64_t> goals_without_shootout(const FdScore& score, SideGoals side)
{
    const auto regular = part(score.regular_time, side);
    const auto extra = part(score.extra_time, side);
    const auto full = part(score.full_time, side);
    const auto shootout = part(score.penalties, side);
    std::int64_t result = 0;
    // Regular plus extra time comes first; taking the shoot-out off the full score is the
    // fallback. For a 1-1 match with a goalless extra time, a 4-2 shoot-out and a full score of
    // 5-3, the home side gets 1 + 0 = 1 the first way and 5 - 4 = 1 the second.
    if (regular && extra) {
        if (__builtin_add_overflow(*regular, *extra, &result))
            return std::nullopt;
    } else if (full && shootout) {
        if (__builtin_sub_overflow(*full, *shootout, &result))
            return std::nullopt;
    } else if (full) {
        result = *full;
    } else {
        return std::nullopt;
    }
    // Parts that contradict each other, such as a full score of 1 with 4 shoot-out goals, would
    // give -3; the side is left without a score instead.
    if (result < 0)
        return std::nullopt;
    return result;
}

FdMatch read_match(const json& value, const std::string& path)
{
    const Record record(value, {"utcDate", "status", "homeTeam", "awayTeam", "score"}, 5, path);
    FdMatch match;
    match.utc_date = record.text(0);
    match.status = record.text(1);
    if (const json* team = record.record(2))
        match.home_team = read_team(*team, record.path(2));
    if (const json* team = record.record(3))
        match.away_team = read_team(*team, record.path(3));
    if (const json* score = record.record(4))
        match.score = read_score(*score, record.path(4));
    return match;
}

std::string utc_date_text(const KickoffInstant& instant)
{
    const std::chrono::year_month_day day(std::chrono::floor<std::chrono::days>(instant.seconds));
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return text;
}

} // namespace

FdScoreLine stored_score_line(const FdScore& score)
{
    // Only a shoot-out adds goals that are not the match's own; after REGULAR and EXTRA_TIME,
    // fullTime already is the score (extra-time goals included), exactly as the service sends it.
    if (!score.duration || ascii_upper(trim_white_space(*score.duration)) != "PENALTY_SHOOTOUT")
        return score.full_time.value_or(FdScoreLine{});
    return {goals_without_shootout(score, &FdScoreLine::home), goals_without_shootout(score, &FdScoreLine::away)};
}

FdDoc parse_football_data(std::string_view body)
{
    const json root = lenient_json::parse_strict(body, {kFootballDataMaxItems, kFootballDataMaxTextChars});
    const Record record(root, {"matches"}, 0, "$");
    FdDoc document;
    if (const json* matches = record.list(0)) {
        document.matches.reserve(matches->size());
        for (std::size_t i = 0; i < matches->size(); ++i)
            document.matches.push_back(read_match((*matches)[i], record.path(0) + "[" + std::to_string(i) + "]"));
    }
    return document;
}

// The key holds the UTC date and not the time, so a kickoff moved from 19:00 to 19:30 still pairs,
// while one moved past midnight UTC does not. Swapping home and away makes a different key.
std::optional<MatchKey> match_key(std::string_view kickoff, std::string_view home, std::string_view away)
{
    const auto instant = parse_kickoff(kickoff);
    if (!instant)
        return std::nullopt;
    std::string home_code = ascii_upper(trim_white_space(home));
    std::string away_code = ascii_upper(trim_white_space(away));
    // Without this test, entries with unnamed teams on the same date would share a key.
    if (home_code.empty() || away_code.empty())
        return std::nullopt;
    return MatchKey{utc_date_text(*instant), std::move(home_code), std::move(away_code)};
}

// A blank tla counts as missing. The last resort, the upper-cased name, pairs only with a stored
// code of the same text; an empty result makes match_key return nothing.
std::string fd_team_code(const FdTeam& team)
{
    if (team.tla) {
        std::string code = ascii_upper(trim_white_space(*team.tla));
        if (!code.empty())
            return code;
    }
    if (team.name) {
        if (auto code = team_code_for_name(*team.name))
            return *code;
        return ascii_upper(trim_white_space(*team.name));
    }
    return {};
}

std::vector<Match> compute_fd_changes(const std::vector<Match>& stored, const FdDoc& document)
{
    std::map<MatchKey, const Match*> index;
    for (const auto& match : stored) {
        // If two stored matches have the same key, the later one stays in the index. The pointers
        // hold because stored is not changed during the call.
        if (auto key = match_key(match.utc_kickoff, match.home, match.away))
            index[*key] = &match;
    }

    // The new values of each paired stored match, in order of first pairing. When two list
    // entries pair with the same stored match, the later one decides, so the row does not flip
    // between the two on every refresh and the match is counted once.
    std::vector<Match> candidates;
    std::map<std::int64_t, std::size_t> position_of;  // stored id -> its entry in `candidates`
    std::vector<const Match*> originals;
    for (const auto& fd : document.matches) {
        if (!fd.home_team || !fd.away_team || !fd.utc_date)
            continue;
        const auto key = match_key(*fd.utc_date, fd_team_code(*fd.home_team), fd_team_code(*fd.away_team));
        if (!key)
            continue;
        const auto found = index.find(*key);
        if (found == index.end())
            continue;
        const Match& current = *found->second;

        // Starting from a full copy keeps the id, venue and other columns as stored, which matters
        // because the upsert writes them back too.
        Match updated = current;
        // An entry without a score empties both goals, whereas one without a status keeps the
        // stored status.
        const FdScoreLine line = fd.score ? stored_score_line(*fd.score) : FdScoreLine{};
        updated.home_score = line.home;
        updated.away_score = line.away;
        updated.status = fd.status ? status_category(*fd.status) : current.status;
        if (auto seen = position_of.find(updated.id); seen != position_of.end()) {
            candidates[seen->second] = std::move(updated);
        } else {
            // The size before push_back is the index the new entry will get. originals grows in
            // the same branch, so an index names the same match in both vectors.
            position_of.emplace(updated.id, candidates.size());
            candidates.push_back(std::move(updated));
            originals.push_back(&current);
        }
    }

    std::vector<Match> changes;
    // Comparing after the loop tests the final values: if one entry says 2-0 and a later one
    // repeats the stored 1-0 and status, the match is not returned.
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Match& before = *originals[i];
        const Match& after = candidates[i];
        if (after.status != before.status || after.home_score != before.home_score ||
            after.away_score != before.away_score)
            changes.push_back(after);
    }
    return changes;
}

} // namespace terrace
