/*
 * Fills Match values directly, with no database. finished() goes through match_value(), so both
 * set the same fields.
 */
#pragma once
// Compact builders of in-memory Match values for the tests of the rating model and the analysis.

#include <cstdint>
#include <optional>
#include <string>

#include "match/match.h"

namespace terrace::testing {

// With the defaults this is a scheduled match without a score. Scores and status are stored as
// given, with no check that they agree.
inline Match match_value(std::int64_t id, std::string kickoff, std::string home, std::string away,
                         std::optional<std::int64_t> home_score = std::nullopt,
                         std::optional<std::int64_t> away_score = std::nullopt,
                         MatchStatus status = MatchStatus::Scheduled)
{
    Match match;
    match.id = id;
    match.utc_kickoff = std::move(kickoff);
    match.home = std::move(home);
    match.away = std::move(away);
    match.home_score = home_score;
    match.away_score = away_score;
    match.status = status;
    return match;
}

// Takes plain integers for the scores, so a finished match cannot be built without both.
inline Match finished(std::int64_t id, std::string kickoff, std::string home, std::string away,
                      std::int64_t home_score, std::int64_t away_score)
{
    return match_value(id, std::move(kickoff), std::move(home), std::move(away), home_score, away_score,
                       MatchStatus::Finished);
}

} // namespace terrace::testing
