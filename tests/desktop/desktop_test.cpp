// The desktop pieces on a real X display (Xvfb): the ticker window read back with xprop and the
// global shortcut pressed with xdotool.

#include <atomic>
#include <chrono>
#include <string>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "base/app_error.h"
#include "base/logger.h"
#include "desktop_fixture.h"
#include "desktop/shortcut.h"
#include "desktop/ticker.h"
#include "main_loop.h"

namespace terrace {
namespace {

using namespace std::chrono_literals;

using testing::DesktopTest;
using testing::have_display;
using testing::read_file;
using testing::run_command;
using testing::spin_until;
using testing::visible;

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