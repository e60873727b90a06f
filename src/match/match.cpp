/*
 * Reads the tables of matches and teams into records and writes those records as JSON. Each loader
 * runs its query inside database.with and passes every row to a row reader, which fetches columns
 * by position, so a SELECT list and its reader must change together. On the way in, text is
 * checked for UTF-8, the status text is reduced to a category and the Beijing time is computed; on
 * the way out, the category becomes a fixed word again.
 */
#include "match/match.h"

#include "base/app_error.h"
#include "store/database.h"
#include "match/kickoff.h"
#include "match/text_fold.h"

namespace terrace {

namespace {

// Entries in these three lists must be upper case, since status_category upper-cases the text and
// then compares exactly.
constexpr std::string_view kLiveTexts[] = {"IN_PLAY", "LIVE", "PAUSED", "HALFTIME", "HALF_TIME"};
constexpr std::string_view kFinishedTexts[] = {"FINISHED", "FT", "AET", "PEN", "AWARDED", "COMPLETE"};
constexpr std::string_view kPostponedTexts[] = {"POSTPONED", "SUSPENDED", "CANCELLED", "CANCELED"};

template <std::size_t N>
bool listed(const std::string_view (&list)[N], std::string_view text)
{
    for (const auto& entry : list) {
        if (entry == text)
            return true;
    }
    return false;
}

// SQLite hands back whatever bytes were stored; the page record must be valid UTF-8, so a bad
// cell fails the whole read instead of reaching the page.
std::string utf8_text(const Statement& row, int column)
{
    std::string value = row.text(column);
    if (!is_valid_utf8(value))
        throw AppError::database("invalid UTF-8 text at column index " + std::to_string(column));
    return value;
}

nlohmann::ordered_json optional_score(const std::optional<std::int64_t>& score)
{
    // The test is for presence, not value, so a score of 0 is written as 0 and only an absent one
    // as null.
    return score ? nlohmann::ordered_json(*score) : nlohmann::ordered_json(nullptr);
}

} // namespace

const char* status_word(MatchStatus status)
{
    switch (status) {
    case MatchStatus::Scheduled: return "SCHEDULED";
    case MatchStatus::Live: return "LIVE";
    case MatchStatus::Finished: return "FINISHED";
    case MatchStatus::Postponed: return "POSTPONED";
    }
    // Reached only by a value outside the enumerators, for instance one made by a cast.
    return "SCHEDULED";
}

MatchStatus status_category(std::string_view text)
{
    // " half_time " becomes "HALF_TIME" and so counts as live; an empty text matches no list and
    // ends as scheduled.
    const std::string prepared = ascii_upper(trim_white_space(text));
    if (listed(kLiveTexts, prepared))
        return MatchStatus::Live;
    if (listed(kFinishedTexts, prepared))
        return MatchStatus::Finished;
    if (listed(kPostponedTexts, prepared))
        return MatchStatus::Postponed;
    return MatchStatus::Scheduled;
}

nlohmann::ordered_json to_json(const Match& match)
{
    // ordered_json keeps insertion order, so the order of these statements is the key order of the
    // page record.
    nlohmann::ordered_json out;
    out["id"] = match.id;
    out["utcKickoff"] = match.utc_kickoff;
    out["beijingKickoff"] = match.beijing_kickoff;
    out["stage"] = match.stage;
    out["group"] = match.group;
    out["home"] = match.home;
    out["away"] = match.away;
    out["homeScore"] = optional_score(match.home_score);
    out["awayScore"] = optional_score(match.away_score);
    // The category word goes out, not the stored text: a row holding "FT" is sent as "FINISHED".
    out["status"] = status_word(match.status);
    out["venue"] = match.venue;
    return out;
}

nlohmann::ordered_json to_json(const Team& team)
{
    nlohmann::ordered_json out;
    out["code"] = team.code;
    out["nameZh"] = team.name_zh;
    out["nameEn"] = team.name_en;
    out["group"] = team.group;
    return out;
}

nlohmann::ordered_json to_json(const std::vector<Match>& matches)
{
    // Starting from an explicit array makes an empty list come out as []; a default-constructed
    // value would be null.
    auto out = nlohmann::ordered_json::array();
    for (const auto& match : matches)
        out.push_back(to_json(match));
    return out;
}

nlohmann::ordered_json to_json(const std::vector<Team>& teams)
{
    auto out = nlohmann::ordered_json::array();
    for (const auto& team : teams)
        out.push_back(to_json(team));
    return out;
}

Match read_match_row(const Statement& row)
{
    Match match;
    match.id = row.integer(0);
    match.utc_kickoff = utf8_text(row, 1);
    // Needs utc_kickoff to be filled first. A kickoff that does not parse is shown as stored.
    match.beijing_kickoff = format_local_kickoff(match.utc_kickoff);
    match.stage = utf8_text(row, 2);
    match.group = utf8_text(row, 3);
    match.home = utf8_text(row, 4);
    match.away = utf8_text(row, 5);
    match.home_score = row.optional_integer(6);
    match.away_score = row.optional_integer(7);
    match.status = status_category(utf8_text(row, 8));
    match.venue = utf8_text(row, 9);
    return match;
}

Team read_team_row(const Statement& row)
{
    // The braces fill Team in declaration order and are evaluated left to right, so columns 0 to 3
    // must be code, Chinese name, English name and group.
    return Team{utf8_text(row, 0), utf8_text(row, 1), utf8_text(row, 2), utf8_text(row, 3)};
}

std::vector<Match> load_matches(Database& database)
{
    return database.with([](Connection& connection) {
        // The order is that of the kickoff text. It matches time order for the fixed-width UTC
        // form that compose_utc_kickoff normally writes, but not between texts with different
        // offsets; id settles equal texts.
        auto query = connection.prepare(
            "SELECT id, utc_kickoff, stage, group_name, home, away, home_score, away_score, status, venue "
            "FROM matches ORDER BY utc_kickoff, id");
        // The rows are copied into a vector because the statement is local to this lambda and gone
        // once it returns.
        std::vector<Match> matches;
        while (query.step())
            matches.push_back(read_match_row(query));
        return matches;
    });
}

std::vector<Team> load_teams(Database& database)
{
    return database.with([](Connection& connection) {
        auto query = connection.prepare("SELECT code, name_zh, name_en, group_name FROM teams ORDER BY group_name, code");
        std::vector<Team> teams;
        while (query.step())
            teams.push_back(read_team_row(query));
        return teams;
    });
}

} // namespace terrace
