#pragma once
// Writers and readers of the user's picks for tests on a MatchDatabase.

#include <cstdint>
#include <string>

#include "match_fixture.h"

namespace terrace::testing {

// A MatchDatabase with helpers for the predictions table.
class PredictionDatabase : public MatchDatabase {
public:
    void add_pick(std::int64_t match_id, const std::string& pick)
    {
        db().with([&](Connection& connection) {
            connection.prepare("INSERT INTO predictions (match_id, pick) VALUES (?1, ?2)").bind(1, match_id).bind(2, pick).run();
        });
    }

    // The stored pick and time of a match, or empty texts when it has no row.
    std::pair<std::string, std::string> stored(std::int64_t match_id)
    {
        return db().with([&](Connection& connection) {
            auto query = connection.prepare("SELECT pick, created_at FROM predictions WHERE match_id = ?1");
            query.bind(1, match_id);
            if (!query.step())
                return std::pair<std::string, std::string>{};
            return std::pair{query.text(0), query.text(1)};
        });
    }

    std::int64_t pick_count()
    {
        return db().with([](Connection& connection) {
            auto query = connection.prepare("SELECT COUNT(*) FROM predictions");
            query.step();
            return query.integer(0);
        });
    }
};

} // namespace terrace::testing
