#pragma once
// An in-memory application handle for core tests: a real AppState on a real SQLite file, a real
// worker pool, and a record of the events emitted. The "main thread" is simulated by running
// posted work inline.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/app_error.h"
#include "base/app_handle.h"
#include "store/state.h"
#include "base/worker_pool.h"

namespace terrace::testing {

class FakeApp : public AppHandle {
public:
    explicit FakeApp(std::unique_ptr<AppState> state = nullptr, std::filesystem::path data_dir = {})
        : m_state(std::move(state)), m_data_dir(std::move(data_dir))
    {
    }
    ~FakeApp() override { m_pool.join(); }

    AppState& state() override
    {
        if (!m_state)
            throw AppError::custom("state not registered");
        return *m_state;
    }
    void set_state(std::unique_ptr<AppState> state) { m_state = std::move(state); }

    void emit(const std::string& event, const nlohmann::json& payload) override
    {
        std::lock_guard lock(m_mutex);
        m_events.emplace_back(event, payload);
        m_changed.notify_all();
    }
    void emit_outcome(const std::string& topic, const std::string& event, const nlohmann::json& payload) override
    {
        m_outcomes.record(topic, event, payload);
        emit(event, payload);
    }
    std::optional<Outcome> latest_outcome(const std::string& topic) const override
    {
        return m_outcomes.latest(topic);
    }
    void post_to_main(std::function<void()> work) override { work(); }
    void spawn(std::function<void()> work) override { m_pool.spawn(std::move(work)); }
    WorkerPool& worker_pool() override { return m_pool; }
    std::optional<std::filesystem::path> data_dir() const override
    {
        if (m_data_dir.empty())
            return std::nullopt;
        return m_data_dir;
    }

    std::vector<std::pair<std::string, nlohmann::json>> events()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

    // Waits until `count` events have been emitted or the time-out passes.
    bool wait_for_events(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_events.size() >= count; });
    }

private:
    std::unique_ptr<AppState> m_state;
    std::filesystem::path m_data_dir;
    WorkerPool m_pool{4};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::pair<std::string, nlohmann::json>> m_events;
    OutcomeBoard m_outcomes;
};

} // namespace terrace::testing
