// The tray and the reminder clicks on a real X display (Xvfb) and a private session bus: the tray
// item and its menu as a stand-in tray host reads and clicks them, and a click on a reminder at a
// stand-in notification server.

#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include "base/logger.h"
#include "desktop/notifications.h"
#include "desktop/tray.h"
#include "desktop_fixture.h"
#include "fake_desktop_bus.h"
#include "match_fixture.h"
#include "utc_time.h"

namespace terrace {
namespace {

using testing::DesktopTest;
using testing::read_file;
using testing::spin_until;
using testing::visible;
using namespace std::chrono_literals;

// The desktop's tray host and notification server on the test's session bus: the tray item and
// its menu as a host reads and clicks them, and a click on a reminder.
class DesktopBusTest : public DesktopTest {
protected:
    // The bus check comes before the base set-up, so a skip leaves the fixture's own set-up
    // undone. googletest still calls TearDown after a skip, so TearDown must cope with that state.
    void SetUp() override
    {
        if (!testing::have_session_bus())
            GTEST_SKIP() << "needs a session bus (run under dbus-run-session)";
        DesktopTest::SetUp();
    }

    // The events the main window's page has received, in order, after its own title "page".
    std::string page_events()
    {
        // The page reports through its document title. The view has none until the page sets one,
        // and the null then becomes an empty string, which page_loaded() takes as not loaded yet.
        const gchar* title = webkit_web_view_get_title(m_app->find_window("main")->web_view());
        return title ? title : "";
    }
    bool page_loaded()
    {
        // rfind with position 0 is a prefix test, so a page that has already added events after
        // "page" still counts as loaded.
        return spin_until([&] { return page_events().rfind("page", 0) == 0; });
    }

    void add_live_match()
    {
        // Only the first score is set. The texts checked later read 1-0, so the missing second
        // score is shown as 0.
        m_app->state().db.with([](Connection& connection) {
            testing::insert_match(connection, testing::MatchRow::at(1, testing::kicked_off_minutes_ago(30), "MEX", "RSA")
                                                  .scored(1, std::nullopt)
                                                  .with_status("LIVE"));
        });
    }

    std::string tooltip_title(testing::FakeDesktopBus& bus, const std::string& service)
    {
        auto tooltip = from_worker([&] { return bus.item_property(service, "ToolTip"); });
        if (!tooltip)
            return "<none>";
        const gchar* title = nullptr;
        // Null pointers skip the fields that are not wanted. The & in the format borrows the
        // string from the variant, so title is valid only while tooltip lives; the return copies
        // it into a std::string before tooltip is released.
        g_variant_get(tooltip.get(), "(&s@a(iiay)&s&s)", nullptr, nullptr, &title, nullptr);
        return title;
    }

    std::vector<std::string> menu_texts(testing::FakeDesktopBus& bus, const std::string& service)
    {
        std::optional<std::vector<testing::MenuEntry>> layout;
        // The menu is exported as soon as its server has the bus, which may trail the item a little.
        spin_until([&] {
            // Each try overwrites layout, so after a timeout it is still empty and the caller gets
            // an empty list instead of a crash. Callers that go on to use the menu assert that the
            // list is not empty.
            layout = from_worker([&] { return bus.menu_layout(service, kTrayMenuPath); });
            return layout.has_value();
        });
        std::vector<std::string> texts;
        // Separators turn into "---" and disabled entries get a suffix, so comparing one list
        // checks order, kind and enabled state together.
        for (const auto& entry : layout.value_or(std::vector<testing::MenuEntry>{}))
            texts.push_back(entry.type == "separator" ? "---" : entry.label + (entry.enabled ? "" : " (disabled)"));
        return texts;
    }
};

// True once the watcher lists the tray under the tray's own bus name. Registration happens while
// the main loop runs, so callers poll this with spin_until.
bool registered(testing::FakeDesktopBus& bus, const Tray& tray)
{
    const auto items = bus.registered_items();
    return std::find(items.begin(), items.end(), tray.bus_name()) != items.end();
}

TEST_F(DesktopBusTest, TrayItemShowsItsPropertiesMenuAndTooltipToTheHost)
{
    // The bus is declared before the tray, so the tray is destroyed first and its watcher is still
    // there at that moment.
    testing::FakeDesktopBus bus({.notifications = false, .status_notifier_watcher = true});
    ASSERT_TRUE(bus.ready());
    auto tray = Tray::create(*m_app);
    ASSERT_TRUE(spin_until([&] { return registered(bus, *tray); })) << "no StatusNotifierItem registered";
    // The name must start with the process id between dashes: for process 4242 that is
    // "org.kde.StatusNotifierItem-4242-". What follows the last dash is left open.
    EXPECT_EQ(tray->bus_name().rfind("org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-", 0), 0u);

    const std::string service = tray->bus_name();
    auto text = [&](const char* name) {
        auto value = from_worker([&] { return bus.item_property(service, name); });
        return value && g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING) ? g_variant_get_string(value.get(), nullptr)
                                                                                 : std::string("<none>");
    };
    EXPECT_EQ(text("Category"), "ApplicationStatus");
    EXPECT_EQ(text("Id"), "main-tray");
    EXPECT_EQ(text("Title"), "看台 Terrace");
    EXPECT_EQ(text("Status"), "Active");
    auto menu = from_worker([&] { return bus.item_property(service, "Menu"); });
    ASSERT_TRUE(menu);
    // menu_texts() asks at kTrayMenuPath and not at the path read here, so this check ties what a
    // host is told to where the menu is looked up.
    EXPECT_STREQ(g_variant_get_string(menu.get(), nullptr), "/MenuBar");
    auto is_menu = from_worker([&] { return bus.item_property(service, "ItemIsMenu"); });
    ASSERT_TRUE(is_menu);
    EXPECT_FALSE(g_variant_get_boolean(is_menu.get())) << "a left click must arrive as Activate";
    // The icon: the embedded 32 x 32 image as one ARGB pixmap, opaque somewhere.
    auto pixmaps = from_worker([&] { return bus.item_property(service, "IconPixmap"); });
    ASSERT_TRUE(pixmaps);
    ASSERT_EQ(g_variant_n_children(pixmaps.get()), 1u);
    // The child value and the @ay array below each come with a reference of their own, which a
    // VariantPtr takes over. argb points into that array and is valid only as long as bytes_owner.
    testing::VariantPtr pixmap(g_variant_get_child_value(pixmaps.get(), 0));
    gint32 width = 0, height = 0;
    GVariant* bytes = nullptr;
    g_variant_get(pixmap.get(), "(ii@ay)", &width, &height, &bytes);
    testing::VariantPtr bytes_owner(bytes);
    gsize size = 0;
    const auto* argb = static_cast<const guint8*>(g_variant_get_fixed_array(bytes, &size, 1));
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 32);
    ASSERT_EQ(size, 32u * 32u * 4u);
    bool opaque = false;
    // With 4 bytes a pixel, offsets 0, 4, 8 and so on hold the alpha values. One byte of 0xFF
    // among the 1024 is enough; a fully transparent icon has none.
    for (gsize i = 0; i < size; i += 4)
        opaque = opaque || argb[i] == 0xFF;
    EXPECT_TRUE(opaque) << "alpha comes first in each pixel";

    EXPECT_EQ(tooltip_title(bus, service), "看台 Terrace");
    EXPECT_EQ(menu_texts(bus, service), (std::vector<std::string>{"（暂无进行中比赛） (disabled)", "---", "今日概览",
                                                                  "比分", "显示窗口", "---", "退出"}));

    // An updater pass with a live match changes the tooltip (announced once) and the live entry;
    // the same texts again announce nothing.
    add_live_match();
    const TrayTexts live = tray_update_pass(*m_app, std::chrono::system_clock::now());
    tray->apply(live);
    tray->apply(live);
    ASSERT_TRUE(spin_until([&] { return !bus.item_signals().empty(); })) << "no NewToolTip";
    EXPECT_EQ(tooltip_title(bus, service), "看台 Terrace · 进行中 墨西哥 1-0 南非");
    const auto texts = menu_texts(bus, service);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "🔴 正在直播  墨西哥 1-0 南非");
    // Going back to the idle texts is the second real change. Three apply calls have then been
    // made, live, live and idle, and two signals are expected.
    tray->apply(tray_texts(std::nullopt));
    ASSERT_TRUE(spin_until([&] { return bus.item_signals().size() >= 2; }));
    // The predicate is never true, so this just runs the main loop for 200 ms. A surplus signal
    // gets time to arrive before the exact count below.
    spin_until([] { return false; }, 200ms);
    EXPECT_EQ(bus.item_signals(), (std::vector<std::string>{"NewToolTip", "NewToolTip"}));
    EXPECT_EQ(tooltip_title(bus, service), "看台 Terrace");
}

TEST_F(DesktopBusTest, ActivateShowsTheHiddenWindowAndRoutesToTheScoresOnlyWhileAMatchIsLive)
{
    struct Case {
        const char* name;
        bool live;
        const char* events;   // what the page has received afterwards
    };
    // The rows build on each other: the match added for the second stays in the database and the
    // page title keeps growing. The events column is therefore the whole title so far, and the row
    // without a match has to come first.
    const Case cases[] = {
        {"no live match: the window only", false, "page"},
        {"a live match: the window and the scores", true, "page tray-navigate=\"/scores\""},
    };
    testing::FakeDesktopBus bus({.notifications = false, .status_notifier_watcher = true});
    ASSERT_TRUE(bus.ready());
    auto tray = Tray::create(*m_app);
    ASSERT_TRUE(spin_until([&] { return registered(bus, *tray); }));
    shell::Window* main = m_app->find_window("main");
    ASSERT_TRUE(page_loaded());
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        if (row.live)
            add_live_match();
        // The window is hidden anew for each row, so its being visible later can only come from
        // the activation.
        main->act("hide");
        ASSERT_FALSE(visible(main));
        std::string error;
        auto reply = from_worker([&] {
            return bus.call(tray->bus_name(), kTrayItemPath, "org.kde.StatusNotifierItem", "Activate",
                            g_variant_new("(ii)", 10, 10), &error);
        });
        ASSERT_TRUE(reply) << error;
        EXPECT_TRUE(spin_until([&] { return visible(main); }));
        // Only the live row has an event to wait for. In the other the title is already "page" and
        // a wait would pass at once; that nothing was sent is shown by the pause and the
        // comparison at the end of the round.
        if (row.live) {
            EXPECT_TRUE(spin_until([&] { return page_events() == row.events; })) << page_events();
        }
        // The other buttons and the wheel do nothing, and nothing more reaches the page.
        for (const char* method : {"SecondaryActivate", "ContextMenu"})
            EXPECT_TRUE(from_worker([&] {
                return bus.call(tray->bus_name(), kTrayItemPath, "org.kde.StatusNotifierItem", method,
                                g_variant_new("(ii)", 10, 10));
            }));
        // Scroll takes an amount and a direction, not a position, hence the different argument
        // types. The call must still be answered although it has no effect.
        EXPECT_TRUE(from_worker([&] {
            return bus.call(tray->bus_name(), kTrayItemPath, "org.kde.StatusNotifierItem", "Scroll",
                            g_variant_new("(is)", 120, "vertical"));
        }));
        spin_until([] { return false; }, 200ms);
        EXPECT_EQ(page_events(), row.events);
    }
}

TEST_F(DesktopBusTest, MenuEventsReachTheMenuHandlerAndQuitAsksForStatusZero)
{
    testing::FakeDesktopBus bus({.notifications = false, .status_notifier_watcher = true});
    ASSERT_TRUE(bus.ready());
    auto tray = Tray::create(*m_app);
    ASSERT_TRUE(spin_until([&] { return registered(bus, *tray); }));
    // This also waits until the menu is exported, which may be later than the item's registration.
    // Without it the first click could find no menu.
    ASSERT_FALSE(menu_texts(bus, tray->bus_name()).empty());
    ASSERT_TRUE(page_loaded());
    shell::Window* main = m_app->find_window("main");

    // The disabled live entry offers nothing, even to a host that sends the click anyway.
    main->act("hide");
    // The label is given as the menu holds it; the "(disabled)" suffix exists only in the output
    // of menu_texts(). The click itself is accepted, and the checks after the pause show that it
    // had no effect.
    EXPECT_TRUE(from_worker([&] { return bus.click_menu_entry(tray->bus_name(), kTrayMenuPath, "（暂无进行中比赛）"); }));
    spin_until([] { return false; }, 200ms);
    EXPECT_FALSE(visible(main));
    EXPECT_EQ(page_events(), "page");

    EXPECT_TRUE(from_worker([&] { return bus.click_menu_entry(tray->bus_name(), kTrayMenuPath, "今日概览"); }));
    // The window and the event are awaited together, since either may come first. The exact title
    // also shows that the earlier click on the disabled entry left nothing behind.
    EXPECT_TRUE(spin_until([&] { return visible(main) && page_events() == "page tray-navigate=\"/overview\""; }))
        << page_events();
    // The exit code is still -1 here, so the 0 awaited below can only come from the quit entry.
    EXPECT_EQ(m_exit_code, -1);
    EXPECT_TRUE(from_worker([&] { return bus.click_menu_entry(tray->bus_name(), kTrayMenuPath, "退出"); }));
    EXPECT_TRUE(spin_until([&] { return m_exit_code == 0; }));
}

TEST_F(DesktopBusTest, WithoutAWatcherOneWarningThenTheItemRegistersWhenOneAppearsAndAgainAfterARestart)
{
    const std::filesystem::path log_file = m_dir.path() / "terrace.log";
    // The log file is opened before the tray is created, so that a warning given during creation
    // is caught too.
    log::open_file(log_file);
    auto tray = Tray::create(*m_app);
    const std::string warning = "[terrace_lib][WARN] 系统托盘不可用: 桌面没有 StatusNotifierWatcher，托盘图标不显示";
    EXPECT_TRUE(spin_until([&] { return read_file(log_file).find(warning) != std::string::npos; }))
        << read_file(log_file);

    // The bus lives for one round only and takes its watcher with it at the end of the body. The
    // tray stays the same throughout, so the second round passes only if it notices the new
    // watcher and registers again.
    for (const char* round : {"the first watcher", "the watcher after a restart"}) {
        SCOPED_TRACE(round);
        testing::FakeDesktopBus bus({.notifications = false, .status_notifier_watcher = true});
        ASSERT_TRUE(bus.ready());
        EXPECT_TRUE(spin_until([&] { return registered(bus, *tray); }));
    }
    spin_until([] { return false; }, 200ms);
    log::open_file(std::nullopt);
    const std::string log = read_file(log_file);
    // The first and last position are equal when the text occurs once. They would also be equal if
    // it were absent, but the wait above has already found it.
    EXPECT_EQ(log.find(warning), log.rfind(warning)) << "exactly one warning: " << log;
}

TEST_F(DesktopBusTest, AClickOnAReminderBringsTheMainWindowBackAndTellsOnlyItsPage)
{
    testing::FakeDesktopBus bus({.notifications = true, .body_markup = false, .actions = true});
    ASSERT_TRUE(bus.ready());
    ASSERT_TRUE(page_loaded());
    // The second window is the control: it shows whether the click event goes to more pages than
    // the main one. It must have loaded before the click, or its unchanged title would prove
    // nothing.
    shell::WindowOptions other;
    other.label = "ticker";
    other.title = "ticker";
    shell::Window& ticker = m_app->open_window(other);
    ASSERT_TRUE(spin_until([&] {
        const gchar* title = webkit_web_view_get_title(ticker.web_view());
        return title && std::string(title) == "page";
    }));
    shell::Window* main = m_app->find_window("main");
    main->act("hide");

    // The callback gets the id of the clicked reminder and passes it to on_notification_clicked,
    // the code under test that shows the window and tells the page.
    DesktopNotifier notifier([this](std::uint32_t id) { on_notification_clicked(*m_app, id); });
    from_worker([&] {
        notifier.notify("⚽ 开赛提醒", "墨西哥 vs 南非 将于北京时间 2026-06-12 03:00 开赛");
        return true;
    });
    ASSERT_TRUE(bus.wait_for_notifications(1));
    const auto posted = bus.notifications().front();
    // The list alternates keys and labels: "default" is the key that comes back with a click,
    // "查看比分" the label the user sees.
    EXPECT_EQ(posted.actions, (std::vector<std::string>{"default", "查看比分"}));
    bus.click_notification(posted.id);
    EXPECT_TRUE(spin_until([&] { return visible(main); }));
    // The page must see the id the server gave out. With id 7 the event would end in
    // {"action":"default","id":7}.
    const std::string expected =
        "page shell:notification.actionPerformed={\"action\":\"default\",\"id\":" + std::to_string(posted.id) + "}";
    EXPECT_TRUE(spin_until([&] { return page_events() == expected; })) << page_events();
    EXPECT_STREQ(webkit_web_view_get_title(ticker.web_view()), "page") << "the ticker is not granted notifications";
}

} // namespace
} // namespace terrace
