// The notifier's clicks across a real session bus to a stand-in notification server: which
// notifications carry the default action, and which clicks reach the handler. The bus replies and
// signals are handled on the default main context, which the test turns.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/notifications.h"
#include "fake_desktop_bus.h"
#include "main_loop.h"

namespace terrace {
namespace {

using namespace std::chrono_literals;
using testing::spin_until;

TEST(DesktopNotifier, TheDefaultActionIsPostedOnlyWithAHandlerAndAServerThatSupportsActions)
{
    if (!testing::have_session_bus())
        GTEST_SKIP() << "needs a session bus (run under dbus-run-session)";
    struct Case {
        const char* name;
        bool server_actions;
        bool handler;
        std::vector<std::string> actions;
    };
    const Case cases[] = {
        {"actions and a handler", true, true, {"default", "查看比分"}},
        {"a server without actions", false, true, {}},
        {"no handler", true, false, {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        testing::FakeDesktopBus daemon({.notifications = true, .body_markup = false, .actions = row.server_actions});
        ASSERT_TRUE(daemon.ready());
        DesktopNotifier notifier(row.handler ? DesktopNotifier::ClickHandler([](std::uint32_t) {})
                                             : DesktopNotifier::ClickHandler());
        notifier.notify("⚽ 开赛提醒", "墨西哥 vs 南非");
        ASSERT_TRUE(daemon.wait_for_notifications(1));
        EXPECT_EQ(daemon.notifications()[0].actions, row.actions);
        // Without the icon name and the desktop entry a server shows the reminder with no icon.
        EXPECT_EQ(daemon.notifications()[0].app_icon, "com.terrace.app");
        EXPECT_EQ(daemon.notifications()[0].desktop_entry, "com.terrace.app");
    }
}

TEST(DesktopNotifier, OnlyADefaultClickOnAnOpenNotificationOfItsOwnReachesTheHandler)
{
    if (!testing::have_session_bus())
        GTEST_SKIP() << "needs a session bus (run under dbus-run-session)";
    testing::FakeDesktopBus daemon({.notifications = true, .body_markup = false, .actions = true});
    ASSERT_TRUE(daemon.ready());
    std::vector<std::uint32_t> clicked;
    DesktopNotifier notifier([&](std::uint32_t id) { clicked.push_back(id); });
    auto post = [&](std::size_t count) {
        notifier.notify("⚽ 开赛提醒", "墨西哥 vs 南非");
        EXPECT_TRUE(daemon.wait_for_notifications(count));
        return daemon.notifications().back().id;
    };
    const std::uint32_t first = post(1);
    const std::uint32_t second = post(2);

    daemon.click_notification(first);
    ASSERT_TRUE(spin_until([&] { return !clicked.empty(); }, 5s));
    // Each of these is ignored: the same notification again (it was closed with the click), an id
    // this notifier never posted, and another action than the default one.
    daemon.click_notification(first);
    daemon.click_notification(second + 100);
    daemon.click_notification(second, "snooze");
    // A later click that counts proves the ignored ones had their turn first.
    const std::uint32_t third = post(3);
    daemon.click_notification(third);
    ASSERT_TRUE(spin_until([&] { return clicked.size() >= 2; }, 5s));
    spin_until([] { return false; }, 200ms);
    EXPECT_EQ(clicked, (std::vector<std::uint32_t>{first, third}));
}

TEST(DesktopNotifier, ClicksFromAnotherPeerThanTheServerAreIgnored)
{
    if (!testing::have_session_bus())
        GTEST_SKIP() << "needs a session bus (run under dbus-run-session)";
    testing::FakeDesktopBus daemon({.notifications = true, .body_markup = false, .actions = true});
    ASSERT_TRUE(daemon.ready());
    // A second client on the bus that does not own the service name sends the same signal, once
    // to everyone and once straight to the notifier's connection, past the bus's sender filter.
    testing::FakeDesktopBus impostor({.notifications = false});
    std::vector<std::uint32_t> clicked;
    DesktopNotifier notifier([&](std::uint32_t id) { clicked.push_back(id); });
    notifier.notify("⚽ 开赛提醒", "墨西哥 vs 南非");
    ASSERT_TRUE(daemon.wait_for_notifications(1));
    const std::uint32_t id = daemon.notifications()[0].id;
    GDBusConnection* own = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_NE(own, nullptr);
    const std::string own_name = g_dbus_connection_get_unique_name(own);
    g_object_unref(own);
    impostor.click_notification(id);
    impostor.click_notification(id, "default", own_name.c_str());
    daemon.click_notification(id);
    ASSERT_TRUE(spin_until([&] { return !clicked.empty(); }, 5s));
    spin_until([] { return false; }, 200ms);
    EXPECT_EQ(clicked, (std::vector<std::uint32_t>{id})) << "one click, from the server itself";
}

} // namespace
} // namespace terrace
