/*
 * Keeps one outcome pick per match and grades the picks against the match data. Saving parses the
 * pick, looks up the match, checks its status and its kickoff, and writes a row only when all of
 * that has passed. Listing reads the rows, joins each to its match in grade_predictions and sorts
 * the result by kickoff. prediction_stats counts streaks by walking that order, so it needs the
 * list as grading returns it.
 */
#include "predict/predictions.h"

#include <algorithm>

#include "base/app_error.h"
#include "store/database.h"
#include "match/kickoff.h"
#include "match/match.h"
#include "match/text_fold.h"

namespace terrace {

namespace {

constexpr const char* kInvalidPickText = "无效的预测选项";
constexpr const char* kMatchStartedText = "比赛已开始，无法竞猜";

// A graded pick with the kickoff text it is ordered by.
struct GradedPick {
    // Compared as text, so the order is chronological only while the kickoffs share one
    // fixed-width format.
    std::string utc_kickoff;
    Prediction prediction;
};

// The result points into `matches`, so it is valid only while that vector lives unchanged; callers
// keep the vector in a variable or parameter for as long as they use the match.
const Match* find_match(const std::vector<Match>& matches, std::int64_t id)
{
    const auto found = std::find_if(matches.begin(), matches.end(), [id](const Match& match) { return match.id == id; });
    return found == matches.end() ? nullptr : &*found;
}

} // namespace

std::optional<Pick> parse_pick(std::string_view text)
{
    // Folding first means " home_win " is compared as "HOME_WIN".
    const std::string word = ascii_upper(trim_white_space(text));
    if (word == "HOME_WIN")
        return Pick::HomeWin;
    if (word == "DRAW")
        return Pick::Draw;
    if (word == "AWAY_WIN")
        return Pick::AwayWin;
    return std::nullopt;
}

const char* pick_word(Pick pick)
{
    switch (pick) {
    case Pick::HomeWin:
        return "HOME_WIN";
    case Pick::Draw:
        return "DRAW";
    case Pick::AwayWin:
        return "AWAY_WIN";
    }
    // Reached only by a value outside the three enumerators; it keeps every path returning a word.
    return "HOME_WIN";
}

nlohmann::ordered_json serialize_pick(Pick pick) { return pick_word(pick); }

Pick outcome_of(std::int64_t home_score, std::int64_t away_score)
{
    if (home_score > away_score)
        return Pick::HomeWin;
    if (home_score < away_score)
        return Pick::AwayWin;
    return Pick::Draw;
}

std::int64_t whole_hit_rate(std::int64_t hits, std::int64_t revealed)
{
    // Multiplying before dividing keeps the fraction: 2 hits of 3 give 200 / 3 = 66, while 2 / 3 *
    // 100 would give 0.
    return revealed > 0 ? hits * 100 / revealed : 0;
}

StoredPick read_prediction_row(const Statement& row) { return {row.integer(0), row.text(1)}; }

std::vector<Prediction> grade_predictions(const std::vector<StoredPick>& rows, const std::vector<Match>& matches)
{
    std::vector<GradedPick> graded;
    for (const StoredPick& row : rows) {
        const auto pick = parse_pick(row.pick);
        const Match* match = find_match(matches, row.match_id);
        if (!pick || !match)
            continue;
        // Starts as pending, with no outcome and no grade; the block below fills all three fields
        // together.
        Prediction prediction{row.match_id, *pick, false, std::nullopt, std::nullopt};
        // The status alone is not enough: a finished match that lacks either score has no outcome
        // to compare with and stays pending.
        if (match->status == MatchStatus::Finished && match->home_score && match->away_score) {
            prediction.revealed = true;
            prediction.actual = outcome_of(*match->home_score, *match->away_score);
            prediction.correct = *pick == *prediction.actual;
        }
        graded.push_back({match->utc_kickoff, prediction});
    }
    // Rows from load_graded_predictions arrive by match id, so matches with the same kickoff text
    // stay in id order.
    std::stable_sort(graded.begin(), graded.end(),
                     [](const GradedPick& a, const GradedPick& b) { return a.utc_kickoff < b.utc_kickoff; });

    std::vector<Prediction> predictions;
    predictions.reserve(graded.size());
    for (GradedPick& entry : graded)
        predictions.push_back(entry.prediction);
    return predictions;
}

std::vector<Prediction> load_graded_predictions(Database& database)
{
    // The explicit order is the key order SQLite would use anyway; saying it keeps the tie order
    // of equal kickoffs from depending on the query plan.
    const auto rows = database.with([](Connection& connection) {
        std::vector<StoredPick> stored;
        auto query = connection.prepare("SELECT match_id, pick FROM predictions ORDER BY match_id");
        while (query.step())
            stored.push_back(read_prediction_row(query));
        return stored;
    });
    // The matches are read after the callback has returned, not inside it.
    return grade_predictions(rows, load_matches(database));
}

PredictionStats prediction_stats(const std::vector<Prediction>& predictions)
{
    PredictionStats stats;
    // For hit, hit, miss, pending, hit the result is 4 revealed, 3 hits, 1 pending, best streak 2,
    // current streak 1 and a hit rate of 75.
    for (const Prediction& prediction : predictions) {
        if (!prediction.revealed) {
            ++stats.pending;
            continue;
        }
        ++stats.revealed;
        // A revealed entry without a grade would count as a miss.
        if (prediction.correct.value_or(false)) {
            ++stats.hits;
            ++stats.current_streak;
            // Raised on each hit rather than when a streak ends, so one still running at the end
            // of the list counts too.
            stats.best_streak = std::max(stats.best_streak, stats.current_streak);
        } else {
            stats.current_streak = 0;
        }
    }
    stats.hit_rate = whole_hit_rate(stats.hits, stats.revealed);
    return stats;
}

void save_prediction(Database& database, std::int64_t match_id, std::string_view pick,
                     std::chrono::system_clock::time_point now)
{
    const auto parsed = parse_pick(pick);
    if (!parsed)
        throw AppError::invalid_input(kInvalidPickText);

    const auto matches = load_matches(database);
    const Match* match = find_match(matches, match_id);
    if (!match)
        throw AppError::not_found("比赛 " + std::to_string(match_id) + " 不存在");
    if (match->status != MatchStatus::Scheduled)
        throw AppError::invalid_input(kMatchStartedText);
    // A kickoff that does not parse cannot be compared, so it does not close the match.
    const auto kickoff = parse_kickoff(match->utc_kickoff);
    // A match still marked Scheduled is closed as well once the clock reaches its kickoff. The
    // kickoff instant itself is too late: for 18:00:00, a pick at 17:59:59 is accepted and one at
    // 18:00:00 is refused.
    if (kickoff && KickoffInstant::from(now) >= *kickoff)
        throw AppError::invalid_input(kMatchStartedText);

    // A second pick for the same match updates its row and renews created_at; SQLite needs a
    // unique key on match_id for this conflict clause. The canonical word is bound, not the
    // caller's text, so "draw" is stored as "DRAW". created_at comes from SQLite's clock, not from
    // `now`.
    database.with([&](Connection& connection) {
        connection
            .prepare("INSERT INTO predictions (match_id, pick, created_at) VALUES (?1, ?2, datetime('now')) "
                     "ON CONFLICT(match_id) DO UPDATE SET pick = excluded.pick, created_at = excluded.created_at")
            .bind(1, match_id)
            .bind(2, pick_word(*parsed))
            .run();
    });
}

nlohmann::ordered_json to_json(const Prediction& prediction)
{
    // A pending pick keeps the keys "actual" and "correct", with null as their value.
    return {
        {"matchId", prediction.match_id},
        {"pick", serialize_pick(prediction.pick)},
        {"revealed", prediction.revealed},
        {"actual", prediction.actual ? serialize_pick(*prediction.actual) : nlohmann::ordered_json(nullptr)},
        {"correct", prediction.correct ? nlohmann::ordered_json(*prediction.correct) : nlohmann::ordered_json(nullptr)},
    };
}

nlohmann::ordered_json to_json(const std::vector<Prediction>& predictions)
{
    // Starting from an explicit array makes an empty list come out as [] instead of null.
    auto list = nlohmann::ordered_json::array();
    for (const Prediction& prediction : predictions)
        list.push_back(to_json(prediction));
    return list;
}

nlohmann::ordered_json to_json(const PredictionStats& stats)
{
    return {
        {"revealed", stats.revealed},         {"hits", stats.hits},
        {"hitRate", stats.hit_rate},          {"currentStreak", stats.current_streak},
        {"bestStreak", stats.best_streak},    {"pending", stats.pending},
    };
}

} // namespace terrace
