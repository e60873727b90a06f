#pragma once
// The asynchronous runtime: a pool of worker threads for asynchronous commands and background
// loops, with timers on the same executor.

#include <algorithm>
#include <functional>
#include <thread>

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

namespace terrace {

class WorkerPool {
public:
    // One worker per CPU, at least four: network calls block their worker (a 20 s schedule fetch,
    // a 60 s AI answer), and a small machine must still serve the ticker meanwhile.
    WorkerPool() : m_pool(std::max(4u, std::thread::hardware_concurrency())) {}
    explicit WorkerPool(unsigned threads) : m_pool(threads) {}

    void spawn(std::function<void()> work) { asio::post(m_pool, std::move(work)); }
    asio::thread_pool::executor_type executor() { return m_pool.get_executor(); }
    void join() { m_pool.join(); }

private:
    asio::thread_pool m_pool;
};

} // namespace terrace
