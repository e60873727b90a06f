/*
 * Keeps the GUI's toggle in one mutex-guarded slot, filled by set_ticker_toggle and read by the
 * worker that runs the page command, which fails while the slot is empty.
 */
#include "commands/window.h"

#include <mutex>

#include "base/app_error.h"
#include "commands/dispatcher.h"

namespace terrace {

namespace {

std::mutex g_toggle_mutex;
TickerToggle g_toggle;

// Returns a copy, so the toggle itself runs after the lock is released.
TickerToggle current_toggle()
{
    std::lock_guard lock(g_toggle_mutex);
    return g_toggle;
}

} // namespace

void set_ticker_toggle(TickerToggle toggle)
{
    std::lock_guard lock(g_toggle_mutex);
    g_toggle = std::move(toggle);
}

void register_window_commands(Dispatcher& dispatcher)
{
    dispatcher.add("toggle_ticker", CommandKind::Async, [](const Args&, AppHandle&) -> nlohmann::ordered_json {
        const TickerToggle toggle = current_toggle();
        // Without a GUI (a core-only build) there is no window to toggle.
        if (!toggle)
            throw AppError::custom("创建悬浮条窗口失败: 没有图形界面");
        return toggle();
    });
}

} // namespace terrace
