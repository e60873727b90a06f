#pragma once
// A background loop that runs a pass at once and then once per period, for the life of the
// process, on the worker pool's timers. Used by the kickoff reminders and the tray updater.

#include <chrono>
#include <functional>

namespace terrace {

class WorkerPool;

// Runs `pass` on a worker right away and then at start + k * period. Deadlines are anchored to the
// start, so a late tick is delivered as soon as the previous pass ends and no tick is skipped;
// passes never overlap. An exception from a pass is swallowed so that the loop keeps going.
void start_interval_loop(WorkerPool& pool, std::chrono::steady_clock::duration period, std::function<void()> pass);

} // namespace terrace
