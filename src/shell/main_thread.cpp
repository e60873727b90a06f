/*
 * Carries closures from any thread to the default GLib main context. Each is moved to the heap,
 * run once by an idle source, and deleted when that source is destroyed.
 */
#include "shell/main_thread.h"

#include <atomic>
#include <exception>
#include <thread>

#include <glib.h>

#include "base/logger.h"

namespace terrace::shell {

namespace {

// The default id matches no running thread, so on_main_thread() is false until mark_main_thread()
// has run.
std::atomic<std::thread::id> g_main_thread{};

gboolean run_once(gpointer data)
{
    auto* work = static_cast<std::function<void()>*>(data);
    // An exception must not unwind into GLib's C frames.
    try {
        (*work)();
    } catch (const std::exception& error) {
        LOG_ERROR(log::kTargetLib, std::string("main-thread task failed: ") + error.what());
    } catch (...) {
        LOG_ERROR(log::kTargetLib, std::string("main-thread task failed"));
    }
    return G_SOURCE_REMOVE;
}

void free_work(gpointer data) { delete static_cast<std::function<void()>*>(data); }

} // namespace

void mark_main_thread() { g_main_thread = std::this_thread::get_id(); }

bool on_main_thread() { return g_main_thread.load() == std::this_thread::get_id(); }

void post_to_main_thread(std::function<void()> work)
{
    g_idle_add_full(G_PRIORITY_DEFAULT, run_once, new std::function<void()>(std::move(work)), free_work);
}

} // namespace terrace::shell
