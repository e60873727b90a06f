#pragma once
// Driving the GTK main loop from a test.

#include <chrono>

#include <glib.h>

namespace terrace::testing {

// Runs the main loop until `done` holds or the time-out passes; false on time-out.
template <class Predicate>
bool spin_until(Predicate done, std::chrono::milliseconds timeout = std::chrono::seconds(15))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        g_main_context_iteration(nullptr, FALSE);
        if (!g_main_context_pending(nullptr))
            g_usleep(1000);
    }
    return true;
}

} // namespace terrace::testing
