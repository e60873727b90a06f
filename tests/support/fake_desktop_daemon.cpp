// A stand-alone process offering the desktop's notification service and StatusNotifierWatcher on
// the session bus, for the whole-application test: the application under test reaches it exactly
// as it would reach the real desktop. Everything it sees is written to standard output as one JSON
// object per line:
//
//   {"event":"ready"}                    both bus names are ours (or "refused" when one is not)
//   {"event":"notify","app":...,"icon":...,"desktop_entry":...,"summary":...,"body":...,"actions":[...],"id":...}
//   {"event":"item","service":...}       a tray item registered with the watcher
//   {"event":"signal","name":...}        a tray item signal (NewToolTip, ...)
//
// It also acts as the user at the desktop: each line on standard input is one JSON command, and
// its outcome comes back as {"event":"done","seq":...,"ok":...,...}:
//
//   {"seq":1,"do":"activate","service":S}          a left click on the tray item S
//   {"seq":2,"do":"menu","service":S,"label":L}    a click on the menu entry L of item S
//   {"seq":3,"do":"layout","service":S}            the menu's entries ("labels", "---" a separator)
//   {"seq":4,"do":"tooltip","service":S}           the tooltip's title ("text")
//   {"seq":5,"do":"click","id":N}                  a click on the body of notification N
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

using terrace::testing::FakeDesktopBus;

void say(const nlohmann::json& line)
{
    std::cout << line.dump() << '\n' << std::flush;
}

nlohmann::json run(FakeDesktopBus& bus, const nlohmann::json& command)
{
    const std::string what = command.value("do", "");
    const std::string service = command.value("service", "");
    nlohmann::json done = {{"event", "done"}, {"seq", command.value("seq", 0)}, {"ok", false}};
    std::string error;
    if (what == "activate") {
        done["ok"] = bus.call(service, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
                              g_variant_new("(ii)", 0, 0), &error) != nullptr;
    } else if (what == "menu") {
        done["ok"] = bus.click_menu_entry(service, "/MenuBar", command.value("label", ""));
    } else if (what == "layout") {
        if (const auto layout = bus.menu_layout(service, "/MenuBar")) {
            nlohmann::json labels = nlohmann::json::array();
            for (const auto& entry : *layout)
                labels.push_back(entry.type == "separator" ? "---" : entry.label);
            done["labels"] = labels;
            done["ok"] = true;
        }
    } else if (what == "tooltip") {
        if (auto tooltip = bus.item_property(service, "ToolTip")) {
            const gchar* title = nullptr;
            g_variant_get(tooltip.get(), "(&s@a(iiay)&s&s)", nullptr, nullptr, &title, nullptr);
            done["text"] = title;
            done["ok"] = true;
        }
    } else if (what == "click") {
        bus.click_notification(command.value("id", 0u));
        done["ok"] = true;
    }
    if (!error.empty())
        done["error"] = error;
    return done;
}

// Reads what standard input has, waiting up to `timeout`; false once it has closed.
bool read_input(std::string& pending, std::chrono::milliseconds timeout)
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&input, 1, static_cast<int>(timeout.count()));
    if (ready <= 0)
        return ready == 0 || errno == EINTR;
    char buffer[4096];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got > 0)
        pending.append(buffer, static_cast<std::size_t>(got));
    return got > 0 || (got < 0 && errno == EINTR);
}

} // namespace

int main()
{
    if (!terrace::testing::have_session_bus()) {
        std::cerr << "fake_desktop_daemon: no session bus\n";
        return 2;
    }
    FakeDesktopBus bus({.notifications = true, .body_markup = true, .status_notifier_watcher = true, .actions = true});
    say({{"event", bus.ready() ? "ready" : "refused"}});

    std::size_t notifications_told = 0;
    std::size_t items_told = 0;
    std::size_t signals_told = 0;
    std::string pending;
    while (read_input(pending, std::chrono::milliseconds(50))) {
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            const auto command = nlohmann::json::parse(line, nullptr, false);
            if (command.is_object())
                say(run(bus, command));
        }
        const auto notifications = bus.notifications();
        for (; notifications_told < notifications.size(); ++notifications_told) {
            const auto& n = notifications[notifications_told];
            say({{"event", "notify"}, {"app", n.app_name}, {"icon", n.app_icon}, {"desktop_entry", n.desktop_entry},
                 {"summary", n.summary}, {"body", n.body}, {"actions", n.actions}, {"id", n.id}});
        }
        const auto items = bus.registered_items();
        for (; items_told < items.size(); ++items_told)
            say({{"event", "item"}, {"service", items[items_told]}});
        const auto signals = bus.item_signals();
        for (; signals_told < signals.size(); ++signals_told)
            say({{"event", "signal"}, {"name", signals[signals_told]}});
    }
    return 0;
}
