#pragma once
// What the core needs of the running application: the managed state, events to the pages, the
// main thread and the worker pool. The shell implements it on GTK; tests implement it in memory.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/latest_outcome.h"

namespace terrace {

struct AppState;
class WorkerPool;

class AppHandle {
public:
    virtual ~AppHandle() = default;

    // The state registered by setup_app. Throws AppError::custom before it is registered, which
    // cannot happen for a page call: setup_app runs first on the same thread.
    virtual AppState& state() = 0;

    // Delivers an event to every page. Any thread; the payload travels as JSON, never as script.
    virtual void emit(const std::string& event, const nlohmann::json& payload) = 0;

    // Delivers an event that reports how a piece of background work ended, and keeps it,
    // numbered, as the latest outcome of `topic`: a page that loads or starts listening after it
    // was sent still learns it (latest_outcome, and the number travels beside the payload). Any
    // thread.
    virtual void emit_outcome(const std::string& topic, const std::string& event, const nlohmann::json& payload) = 0;
    virtual std::optional<Outcome> latest_outcome(const std::string& topic) const = 0;

    // Runs `work` on the main thread. Any thread; never blocks.
    virtual void post_to_main(std::function<void()> work) = 0;

    // Runs `work` on the worker pool, detached. Any thread.
    virtual void spawn(std::function<void()> work) = 0;

    // The worker pool itself, whose executor carries the timers of the background loops.
    virtual WorkerPool& worker_pool() = 0;

    // The application data directory, when it can be resolved.
    virtual std::optional<std::filesystem::path> data_dir() const = 0;
};

} // namespace terrace
