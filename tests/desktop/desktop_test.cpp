// The desktop pieces on a real X display (Xvfb) and a private session bus: the ticker window read
// back with xprop, the global shortcut pressed with xdotool, and the tray registered with a
// stand-in StatusNotifierWatcher.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include "base/app_error.h"
#include "fake_desktop_bus.h"
#include "base/logger.h"
#include "store/schema.h"
#include "match_fixture.h"
#include "shell/application.h"
#include "desktop/shortcut.h"
#include "desktop/ticker.h"
#include "desktop/tray.h"
#include "main_loop.h"
#include "utc_time.h"

namespace terrace {
namespace {

using namespace std::chrono_literals;

using testing::spin_until;

std::string run_command(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool have_display()
{
    static const bool opened = gtk_init_check(nullptr, nullptr);
    return opened;
}

// A shell application with the window `main` and the match tables, as after the setup step.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!have_display())
            GTEST_SKIP() << "no display: run the shell tests under xvfb-run";
        shell::ShellOptions options;
        options.data_dir = m_dir.path();
        options.home_dir = m_dir.path();
        options.executable = "/opt/terrace";
        options.assets = [](std::string_view path) {
            return ServedAsset{std::string(path), "text/html", "<!doctype html><title>t</title>"};
        };
        options.url_launcher = [](const std::string&) {};
        options.exit_process = [this](int code) { m_exit_code = code; };
        options.restart_process = [] {};
        m_app = std::make_unique<shell::Application>(std::move(options));
        auto connection = open_app_database(m_dir.path() / "app.db");
        m_app->register_state(std::make_unique<AppState>(std::move(connection)));
        shell::WindowOptions main;
        main.label = "main";
        main.title = "main";
        m_app->open_window(main);
    }

    void TearDown() override { m_app.reset(); }

    // Runs `work` on a worker thread while the main loop turns, as a page command would.
    template <class Work>
    auto from_worker(Work work)
    {
        auto result = std::async(std::launch::async, work);
        EXPECT_TRUE(spin_until([&] { return result.wait_for(0s) == std::future_status::ready; }));
        return result.get();
    }

    testing::TempDir m_dir;
    std::unique_ptr<shell::Application> m_app;
    int m_exit_code = -1;
};

bool visible(shell::Window* window) { return window && gtk_widget_get_visible(GTK_WIDGET(window->gtk_window())); }

TEST_F(DesktopTest, TickerIsCreatedThenHiddenThenShownWithItsWindowProperties)
{
    EXPECT_TRUE(from_worker([&] { return toggle_ticker(*m_app); }));
    shell::Window* ticker = m_app->find_window("ticker");
    ASSERT_TRUE(visible(ticker));
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(ticker->gtk_window())); }));
    gdk_display_sync(gdk_display_get_default());

    const auto xid = GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(ticker->gtk_window())));
    const std::string props = run_command("xprop -id " + std::to_string(xid));
    EXPECT_NE(props.find("_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_NORMAL"), std::string::npos) << props;
    EXPECT_NE(props.find("_NET_WM_STATE_ABOVE"), std::string::npos) << props;
    EXPECT_NE(props.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << props;
    EXPECT_NE(props.find("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x2, 0x0, 0x0"), std::string::npos) << props;
    EXPECT_NE(props.find("program specified minimum size: 280 by 44"), std::string::npos) << props;
    EXPECT_NE(props.find("program specified maximum size: 280 by 44"), std::string::npos) << props;
    EXPECT_NE(props.find("_NET_WM_NAME(UTF8_STRING) = \"看台 · 悬浮比分条\""), std::string::npos) << props;
    const std::string geometry = run_command("xwininfo -id " + std::to_string(xid));
    EXPECT_NE(geometry.find("Width: 280"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Height: 44"), std::string::npos) << geometry;

    EXPECT_FALSE(from_worker([&] { return toggle_ticker(*m_app); }));
    EXPECT_FALSE(visible(ticker));
    EXPECT_TRUE(from_worker([&] { return toggle_ticker(*m_app); }));
    EXPECT_TRUE(visible(ticker));
    EXPECT_EQ(m_app->find_window("ticker"), ticker) << "the same window comes back";

    // Closed by the desktop: hidden, and the next toggle shows it again.
    gtk_window_close(ticker->gtk_window());
    ASSERT_TRUE(spin_until([&] { return !visible(ticker); }));
    EXPECT_TRUE(from_worker([&] { return toggle_ticker(*m_app); }));
    EXPECT_TRUE(visible(ticker));
}

TEST_F(DesktopTest, TrayRegistersWithTheWatcherAndItsMenuLeadsToItsActions)
{
    if (!testing::have_session_bus())
        GTEST_SKIP() << "needs a session bus (run under dbus-run-session)";
    testing::FakeDesktopBus bus({.notifications = false, .body_markup = false, .status_notifier_watcher = true});
    ASSERT_TRUE(bus.ready());

    auto tray = Tray::create(*m_app);
    EXPECT_TRUE(spin_until([&] { return !bus.registered_items().empty(); })) << "no StatusNotifierItem registered";
    EXPECT_STREQ(app_indicator_get_id(tray->indicator()), "main-tray");
    EXPECT_EQ(tray->tooltip(), "看台 Terrace");

    // The icon file sits in a directory only this user can enter.
    struct stat info {};
    ASSERT_EQ(::stat(tray->icon_dir().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(std::filesystem::exists(tray->icon_dir() + "/terrace-tray.png"));

    // The menu as built: labels, separators and enabled states in order.
    std::vector<std::string> layout;
    GList* children = gtk_container_get_children(GTK_CONTAINER(tray->menu()));
    for (GList* node = children; node; node = node->next) {
        GtkWidget* item = GTK_WIDGET(node->data);
        if (GTK_IS_SEPARATOR_MENU_ITEM(item))
            layout.push_back("---");
        else
            layout.push_back(std::string(gtk_menu_item_get_label(GTK_MENU_ITEM(item))) +
                             (gtk_widget_get_sensitive(item) ? "" : " (disabled)"));
    }
    g_list_free(children);
    EXPECT_EQ(layout, (std::vector<std::string>{"（暂无进行中比赛） (disabled)", "---", "今日概览", "比分", "显示窗口",
                                                "---", "退出"}));

    // An updater pass with a live match.
    m_app->state().db.with([](Connection& connection) {
        testing::insert_match(connection, testing::MatchRow::at(1, testing::kicked_off_minutes_ago(30), "MEX", "RSA")
                                              .scored(1, std::nullopt)
                                              .with_status("LIVE"));
    });
    tray->apply(tray_update_pass(*m_app, std::chrono::system_clock::now()));
    EXPECT_EQ(tray->tooltip(), "看台 Terrace · 进行中 墨西哥 1-0 南非");
    EXPECT_EQ(std::string(gtk_menu_item_get_label(GTK_MENU_ITEM(tray->live_item()))), "🔴 正在直播  墨西哥 1-0 南非");
    EXPECT_TRUE(gtk_widget_get_sensitive(tray->live_item()));

    // "显示窗口" brings the hidden main window back; "退出" asks for exit status 0.
    shell::Window* main = m_app->find_window("main");
    main->act("hide");
    ASSERT_FALSE(visible(main));
    children = gtk_container_get_children(GTK_CONTAINER(tray->menu()));
    gtk_menu_item_activate(GTK_MENU_ITEM(g_list_nth_data(children, 4)));
    EXPECT_TRUE(visible(main));
    gtk_menu_item_activate(GTK_MENU_ITEM(g_list_nth_data(children, 6)));
    EXPECT_EQ(m_exit_code, 0);
    g_list_free(children);
}

// The global shortcut is grabbed on the root window of the whole display, which other tests
// running at the same time (the application itself, say) grab as well; each shortcut test
// therefore gets an X server of its own.
class ShortcutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (run_command("command -v Xvfb").empty() || run_command("command -v xdotool").empty())
            GTEST_SKIP() << "needs Xvfb and xdotool";
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        m_server = ::fork();
        ASSERT_GE(m_server, 0);
        if (m_server == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            // -noreset: a server whose last client leaves would otherwise reset and refuse the
            // next connection for a moment.
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset", "-screen", "0",
                     "640x480x24", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        m_saved_display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
    }

    void TearDown() override
    {
        if (m_server > 0) {
            ::kill(m_server, SIGTERM);
            ::waitpid(m_server, nullptr, 0);
            if (m_saved_display.empty())
                ::unsetenv("DISPLAY");
            else
                ::setenv("DISPLAY", m_saved_display.c_str(), 1);
        }
    }

    pid_t m_server = -1;
    std::string m_saved_display;
};

TEST_F(ShortcutTest, APressFiresWithAndWithoutTheLocksAndOtherKeysDoNot)
{
    std::atomic<int> presses{0};
    GlobalShortcut shortcut;
    ASSERT_TRUE(register_global_shortcut(shortcut, [&](bool pressed) { presses += pressed ? 1 : 0; }));
    auto wait_for = [&](int count) {
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (presses < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(5ms);
        return presses.load();
    };

    run_command("xdotool key ctrl+alt+c");
    EXPECT_EQ(wait_for(1), 1);
    run_command("xdotool key Caps_Lock key ctrl+alt+c key Caps_Lock");
    EXPECT_EQ(wait_for(2), 2) << "CapsLock on";
    run_command("xdotool key Num_Lock key ctrl+alt+c key Num_Lock");
    EXPECT_EQ(wait_for(3), 3) << "NumLock on";
    // Neither Ctrl+C nor Ctrl+Alt+Shift+C is the shortcut; a last real press proves the thread
    // had its chance to see them.
    run_command("xdotool key ctrl+c key ctrl+alt+shift+c key ctrl+alt+c");
    EXPECT_EQ(wait_for(4), 4);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(presses.load(), 4);
}

TEST_F(ShortcutTest, AShortcutHeldByAnotherClientLogsTheWarningAndGrabsNothing)
{
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const KeyCode c = XKeysymToKeycode(other, XK_c);
    XGrabKey(other, c, ControlMask | Mod1Mask, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
    XSync(other, False);

    testing::TempDir dir;
    log::open_file(dir.path() / "terrace.log");
    GlobalShortcut shortcut;
    const bool registered = register_global_shortcut(shortcut, [](bool) {});
    log::open_file(std::nullopt);
    EXPECT_FALSE(registered);
    const std::string log = read_file(dir.path() / "terrace.log");
    EXPECT_NE(log.find("[terrace_lib][WARN] 注册全局热键失败（可能已被占用）: BadAccess"), std::string::npos) << log;

    // Once the other client lets go, the shortcut can be registered.
    XUngrabKey(other, c, ControlMask | Mod1Mask, DefaultRootWindow(other));
    // Wait until the server has let go: requests of two connections are not ordered otherwise.
    XSync(other, False);
    XCloseDisplay(other);
    EXPECT_TRUE(register_global_shortcut(shortcut, [](bool) {}));
}

} // namespace
} // namespace terrace
