#pragma once
// The latest outcome of each kind of background work (the schedule import, for one), numbered.
// An event reaches only the pages listening when it is sent; a page that loads or starts
// listening later reads the outcome from here, and the number tells it whether it has seen it
// already. Any thread.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace terrace {

struct Outcome {
    std::uint64_t seq = 0;   // increases with every outcome of any topic; the first is 1
    std::string event;
    nlohmann::json payload;
};

// {"seq": ..., "event": ..., "payload": ...}
nlohmann::json outcome_json(const Outcome& outcome);

class OutcomeBoard {
public:
    // Keeps the outcome as the latest of `topic` and returns it with its number.
    Outcome record(const std::string& topic, const std::string& event, const nlohmann::json& payload);
    std::optional<Outcome> latest(const std::string& topic) const;
    // Every topic's latest outcome as one object, {topic: outcome_json, ...}.
    nlohmann::json snapshot() const;

private:
    mutable std::mutex m_mutex;
    std::uint64_t m_last_seq = 0;
    std::map<std::string, Outcome> m_latest;
};

} // namespace terrace
