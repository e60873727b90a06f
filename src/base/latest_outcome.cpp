/*
 * Numbers outcomes and keeps the newest one per topic, with one mutex guarding both the counter
 * and the map.
 */
#include "base/latest_outcome.h"

namespace terrace {

nlohmann::json outcome_json(const Outcome& outcome)
{
    return {{"seq", outcome.seq}, {"event", outcome.event}, {"payload", outcome.payload}};
}

Outcome OutcomeBoard::record(const std::string& topic, const std::string& event, const nlohmann::json& payload)
{
    std::lock_guard lock(m_mutex);
    // The counter is shared by the topics: outcomes for A, B, A get 1, 2, 3, leaving A at 3 and B
    // at 2.
    Outcome outcome{++m_last_seq, event, payload};
    m_latest[topic] = outcome;
    return outcome;
}

std::optional<Outcome> OutcomeBoard::latest(const std::string& topic) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_latest.find(topic);
    if (found == m_latest.end())
        return std::nullopt;
    // A copy, so the caller reads it without the lock.
    return found->second;
}

nlohmann::json OutcomeBoard::snapshot() const
{
    std::lock_guard lock(m_mutex);
    nlohmann::json all = nlohmann::json::object();
    for (const auto& [topic, outcome] : m_latest)
        all[topic] = outcome_json(outcome);
    return all;
}

} // namespace terrace
