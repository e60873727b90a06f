/*
 * Checks which shell commands each window may call, as a table of window label, command name and
 * expected verdict passed one by one to shell_command_granted. The function gets nothing but the
 * two texts, so the rows do not depend on each other or on their order.
 */
#include <gtest/gtest.h>

#include "shell/grants.h"

namespace terrace::shell {
namespace {

// A change to the grants needs its row changed here as well, and a new command should get one row
// for each window, the refused ones included.
TEST(Grants, FollowTheWindowThatReceivedTheCall)
{
    struct Case {
        const char* window;
        const char* command;
        bool granted;
    };
    // Hide, close and start_dragging are granted to both windows, show and set_focus only to
    // `ticker`, and unminimize to neither. Labels and names must match exactly, including case and
    // spaces. The false for `greet` does not mean that the page cannot call it: it is no shell
    // command, and the router answers it without such a grant.
    const Case cases[] = {
        {"main", "shell:window.minimize", true},
        {"main", "shell:window.maximize", true},
        {"main", "shell:window.toggle_maximize", true},
        {"main", "shell:window.is_maximized", true},
        {"main", "shell:window.hide", true},
        {"main", "shell:window.close", true},
        {"main", "shell:window.start_dragging", true},
        {"main", "shell:window.show", false},
        {"main", "shell:window.set_focus", false},
        {"main", "shell:window.unminimize", false},
        {"ticker", "shell:window.show", true},
        {"ticker", "shell:window.set_focus", true},
        {"ticker", "shell:window.hide", true},
        {"ticker", "shell:window.close", true},
        {"ticker", "shell:window.start_dragging", true},
        {"ticker", "shell:window.minimize", false},
        {"ticker", "shell:window.maximize", false},
        {"ticker", "shell:window.toggle_maximize", false},
        {"ticker", "shell:window.unminimize", false},
        {"main", "shell:autostart.enable", true},
        {"main", "shell:autostart.is_enabled", true},
        {"ticker", "shell:autostart.enable", false},
        {"ticker", "shell:autostart.disable", false},
        {"ticker", "shell:autostart.is_enabled", false},
        {"main", "shell:opener.open_url", true},
        {"ticker", "shell:opener.open_url", false},
        {"main", "shell:process.exit", true},
        {"main", "shell:process.restart", true},
        {"ticker", "shell:process.exit", false},
        {"ticker", "shell:process.restart", false},
        {"main", "shell:updater.check", true},
        {"main", "shell:updater.download", true},
        {"main", "shell:updater.install", true},
        {"main", "shell:updater.download_and_install", true},
        {"ticker", "shell:updater.check", false},
        {"ticker", "shell:updater.download_and_install", false},
        {"main", "shell:store.get", true},
        {"ticker", "shell:store.save", true},
        {"ticker", "shell:log.log", true},
        // Hostile rows: names and labels that only look like granted ones.
        {"Main", "shell:window.minimize", false},
        {"main ", "shell:window.minimize", false},
        {"", "shell:store.get", false},
        {"other", "shell:store.get", false},
        {"main", "shell:window.MINIMIZE", false},
        {"main", "window.minimize", false},
        {"main", "shell:global_shortcut.register", false},
        {"main", "shell:opener.open_path", false},
        {"main", "greet", false},
    };
    for (const Case& c : cases) {
        // Both texts are in the trace because the same command appears in several rows.
        SCOPED_TRACE(std::string(c.window) + " " + c.command);
        EXPECT_EQ(shell_command_granted(c.window, c.command), c.granted);
    }
}

} // namespace
} // namespace terrace::shell
