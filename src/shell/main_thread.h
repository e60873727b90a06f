#pragma once
// The hand-over of work to the GTK main thread, the only thread that touches widgets, web views
// and script evaluation.

#include <functional>

namespace terrace::shell {

// Records the calling thread as the main thread; called once by the shell before any window.
void mark_main_thread();
bool on_main_thread();

// Queues `work` on the default main context. Any thread; never blocks and never runs the work
// inline. The closure is freed by the main loop's destroy notification, also when the loop
// ends without running it.
void post_to_main_thread(std::function<void()> work);

} // namespace terrace::shell
