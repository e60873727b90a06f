#include "desktop/interval_loop.h"

#include <memory>

#include <asio/steady_timer.hpp>

#include "base/worker_pool.h"

namespace terrace {

namespace {

// Owned by the pending timer wait; each wait holds the next one alive, so the loop needs no
// owner of its own.
struct IntervalLoop : std::enable_shared_from_this<IntervalLoop> {
    IntervalLoop(WorkerPool& pool, std::chrono::steady_clock::duration period_, std::function<void()> pass_)
        : timer(pool.executor()), period(period_), pass(std::move(pass_))
    {
    }

    void tick()
    {
        try {
            pass();
        } catch (...) {
            // A pass reports its own failures; the loop itself must not end with it.
        }
        timer.expires_at(timer.expiry() + period);
        timer.async_wait([self = shared_from_this()](const std::error_code& error) {
            if (!error)
                self->tick();
        });
    }

    asio::steady_timer timer;
    std::chrono::steady_clock::duration period;
    std::function<void()> pass;
};

} // namespace

void start_interval_loop(WorkerPool& pool, std::chrono::steady_clock::duration period, std::function<void()> pass)
{
    auto loop = std::make_shared<IntervalLoop>(pool, period, std::move(pass));
    loop->timer.expires_at(std::chrono::steady_clock::now());
    pool.spawn([loop] { loop->tick(); });
}

} // namespace terrace
