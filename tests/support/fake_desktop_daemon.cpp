// A stand-alone process offering the desktop's notification service and StatusNotifierWatcher on
// the session bus, for the whole-application test: the application under test reaches it exactly
// as it would reach the real desktop. Everything it sees is written to standard output as one JSON
// object per line:
//
//   {"event":"ready"}                    both bus names are ours (or "refused" when one is not)
//   {"event":"notify","app":...,"summary":...,"body":...}
//   {"event":"item","service":...}       a tray item registered with the watcher
//
// It ends when its standard input reaches end of file, so it never outlives the test that reads
// it even when that test is killed.

#include <cerrno>
#include <chrono>
#include <iostream>
#include <poll.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "fake_desktop_bus.h"

namespace {

void say(const nlohmann::json& line)
{
    std::cout << line.dump() << '\n' << std::flush;
}

// Whether standard input is still open, waiting up to `timeout` for it to close.
bool parent_still_there(std::chrono::milliseconds timeout)
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&input, 1, static_cast<int>(timeout.count()));
    if (ready <= 0)
        return ready == 0 || errno == EINTR;
    char buffer[256];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    return got > 0 || (got < 0 && errno == EINTR);
}

} // namespace

int main()
{
    if (!terrace::testing::have_session_bus()) {
        std::cerr << "fake_desktop_daemon: no session bus\n";
        return 2;
    }
    terrace::testing::FakeDesktopBus bus(
        {.notifications = true, .body_markup = true, .status_notifier_watcher = true});
    say({{"event", bus.ready() ? "ready" : "refused"}});

    std::size_t notifications_told = 0;
    std::size_t items_told = 0;
    while (parent_still_there(std::chrono::milliseconds(50))) {
        const auto notifications = bus.notifications();
        for (; notifications_told < notifications.size(); ++notifications_told) {
            const auto& n = notifications[notifications_told];
            say({{"event", "notify"}, {"app", n.app_name}, {"summary", n.summary}, {"body", n.body}});
        }
        const auto items = bus.registered_items();
        for (; items_told < items.size(); ++items_told)
            say({{"event", "item"}, {"service", items[items_told]}});
    }
    return 0;
}
