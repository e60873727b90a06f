#include "shell/grants.h"

#include <array>

namespace terrace::shell {

namespace {

enum Window : unsigned { kMain = 1, kTicker = 2, kBoth = kMain | kTicker, kNone = 0 };

struct Grant {
    std::string_view command;
    unsigned windows;
};

// The main window is brought forward only by the core (tray, shortcut), so its page may not
// show, focus or unminimise it; the ticker is a fixed-size strip that is neither minimised nor
// maximised. Launch at login, the URL opener, the process facility and the updater belong to the
// main page.
constexpr std::array kGrants{
    Grant{"shell:window.minimize", kMain},
    Grant{"shell:window.maximize", kMain},
    Grant{"shell:window.toggle_maximize", kMain},
    Grant{"shell:window.is_maximized", kBoth},
    Grant{"shell:window.close", kBoth},
    Grant{"shell:window.hide", kBoth},
    Grant{"shell:window.start_dragging", kBoth},
    Grant{"shell:window.show", kTicker},
    Grant{"shell:window.set_focus", kTicker},
    Grant{"shell:window.unminimize", kNone},
    Grant{"shell:store.get", kBoth},
    Grant{"shell:store.set", kBoth},
    Grant{"shell:store.save", kBoth},
    Grant{"shell:store.delete", kBoth},
    Grant{"shell:log.log", kBoth},
    Grant{"shell:opener.open_url", kMain},
    Grant{"shell:process.exit", kMain},
    Grant{"shell:process.restart", kMain},
    Grant{"shell:autostart.enable", kMain},
    Grant{"shell:autostart.disable", kMain},
    Grant{"shell:autostart.is_enabled", kMain},
    Grant{"shell:updater.check", kMain},
    Grant{"shell:updater.download", kMain},
    Grant{"shell:updater.install", kMain},
    Grant{"shell:updater.download_and_install", kMain},
};

const Grant* find(std::string_view command)
{
    for (const Grant& grant : kGrants)
        if (grant.command == command)
            return &grant;
    return nullptr;
}

unsigned window_bit(std::string_view window)
{
    if (window == "main")
        return kMain;
    if (window == "ticker")
        return kTicker;
    return kNone;
}

} // namespace

bool is_shell_command(std::string_view command) { return find(command) != nullptr; }

bool shell_command_granted(std::string_view window, std::string_view command)
{
    const Grant* grant = find(command);
    return grant && (grant->windows & window_bit(window)) != 0;
}

} // namespace terrace::shell
