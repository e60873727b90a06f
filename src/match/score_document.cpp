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
    const Record record(value, {"tla", "name"}, 2, path);
    return {record.text(0), record.text(1)};
}

FdScore read_score(const json& value, const std::string& path)
{
    const Record record(value, {"fullTime"}, 1, path);
    FdScore score;
    if (const json* line = record.record(0)) {
        const Record full_time(*line, {"home", "away"}, 2, record.path(0));
        score.full_time = FdScoreLine{full_time.integer(0), full_time.integer(1)};
    }
    return score;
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

FdDoc parse_football_data(std::string_view body)
{
    const json root = lenient_json::parse_strict(body);
    const Record record(root, {"matches"}, 0, "$");
    FdDoc document;
    if (const json* matches = record.list(0)) {
        document.matches.reserve(matches->size());
        for (std::size_t i = 0; i < matches->size(); ++i)
            document.matches.push_back(read_match((*matches)[i], record.path(0) + "[" + std::to_string(i) + "]"));
    }
    return document;
}

std::optional<MatchKey> match_key(std::string_view kickoff, std::string_view home, std::string_view away)
{
    const auto instant = parse_kickoff(kickoff);
    if (!instant)
        return std::nullopt;
    std::string home_code = ascii_upper(trim_white_space(home));
    std::string away_code = ascii_upper(trim_white_space(away));
    if (home_code.empty() || away_code.empty())
        return std::nullopt;
    return MatchKey{utc_date_text(*instant), std::move(home_code), std::move(away_code)};
}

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

        Match updated = current;
        updated.home_score.reset();
        updated.away_score.reset();
        if (fd.score && fd.score->full_time) {
            updated.home_score = fd.score->full_time->home;
            updated.away_score = fd.score->full_time->away;
        }
        updated.status = fd.status ? status_category(*fd.status) : current.status;
        if (auto seen = position_of.find(updated.id); seen != position_of.end()) {
            candidates[seen->second] = std::move(updated);
        } else {
            position_of.emplace(updated.id, candidates.size());
            candidates.push_back(std::move(updated));
            originals.push_back(&current);
        }
    }

    std::vector<Match> changes;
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
