// The page-to-core channel end to end inside one process: a real web view loads a fixture page
// from the application scheme and calls the core through window.__TERRACE__. Needs a display
// (run under xvfb-run).

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/app_error.h"
#include "bridge_page.h"

namespace terrace::shell {
namespace {

// Each command stands for one way a call can end: a returned value, a thrown AppError, a value
// that comes later from a worker, and an event sent ahead of the answer.
class BridgeTest : public testing::BridgePageTest {
protected:
    void add_commands(Dispatcher& dispatcher) override
    {
        // A call without `text` makes args.text throw, which the page sees as a rejection with a
        // plain string; the second `echo` row below relies on that.
        dispatcher.add("echo", CommandKind::Sync, [](const Args& args, AppHandle&) -> nlohmann::ordered_json {
            return args.text("text");
        });
        dispatcher.add("fail", CommandKind::Sync, [](const Args&, AppHandle&) -> nlohmann::ordered_json {
            throw AppError::not_found("配置项 'x' 不存在");
        });
        // The worker sleeps 100,000 microseconds, a tenth of a second, so the answer comes after
        // the message handler has returned.
        dispatcher.add("later", CommandKind::Async, [](const Args&, AppHandle&) -> nlohmann::ordered_json {
            g_usleep(100000);
            return {{"from", "worker"}, {"n", 40}};
        });
        // The event is emitted on the worker before the command answers null. The payload goes out
        // as the page gave it, so the listener can compare it whole.
        dispatcher.add("announce", CommandKind::Async, [](const Args& args, AppHandle& app) -> nlohmann::ordered_json {
            app.emit("ping", args.value("payload"));
            return nullptr;
        });
    }
};

using testing::spin_until;

TEST_F(BridgeTest, CallsResolveOrRejectWithTheirShapes)
{
    // `args` is JavaScript source, not JSON, so keys may stand without quotes. `outcome` is the
    // text made by invoke: `resolved:` and the value as JSON, or `rejected:`, the JavaScript type
    // and the value.
    struct Case {
        const char* cmd;
        const char* args;
        const char* outcome;
    };
    const Case cases[] = {
        {"echo", R"({text: "看台 </script>\u2028"})", "resolved:\"看台 </script>\u2028\""},
        {"later", "{}", R"(resolved:{"from":"worker","n":40})"},
        {"fail", "{}", R"(rejected:object:{"code":"NOT_FOUND","message":"未找到: 配置项 'x' 不存在"})"},
        {"nope", "{}", R"(rejected:string:"Command nope not found")"},
        {"echo", "{}", R"(rejected:string:"invalid args `text` for command `echo`: command echo missing required key text")"},
        {"shell:window.show", "{}", R"(rejected:string:"shell:window.show not allowed on window 'main'")"},
        {"shell:window.is_maximized", "{}", "resolved:false"},
        {"shell:store.get", R"({key: "absent"})", "resolved:null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        EXPECT_EQ(invoke(c.cmd, c.args), c.outcome);
    }
}

TEST_F(BridgeTest, EventsReachListenersUntilTheyUnlisten)
{
    // The event is not awaited by the invoke call, so each announcement gets 200 ms to arrive. The
    // second one is sent after unlisten and must add nothing to `seen`.
    const std::string outcome = run(R"(
        const seen = [];
        const unlisten = await window.__TERRACE__.listen("ping", (m) => seen.push(m));
        await window.__TERRACE__.invoke("announce", { payload: { route: "/scores", text: "</script>\u2028" } });
        await new Promise((r) => setTimeout(r, 200));
        unlisten();
        await window.__TERRACE__.invoke("announce", { payload: "late" });
        await new Promise((r) => setTimeout(r, 200));
        return JSON.stringify(seen);)");
    // The middle piece is an ordinary literal because a raw one would hold a backslash and `u2028`
    // instead of the character.
    EXPECT_EQ(outcome, R"([{"event":"ping","payload":{"route":"/scores","text":"</script>)"
                       "\u2028"
                       R"("}}])");
}

// The page posts to the handler directly instead of through invoke, so nothing adds the token. The
// first message is otherwise a proper `echo` call; the second is an object and is refused for its
// type.
TEST_F(BridgeTest, AMessageWithoutTheWindowsTokenIsRefused)
{
    // The envelope arrives as the message of the Error the post rejects with.
    const std::string answer = run(
        R"(return await window.webkit.messageHandlers.terrace.postMessage(JSON.stringify({cmd: "echo", args: {text: "x"}})).then(() => "resolved", (e) => e.message);)");
    EXPECT_EQ(answer, std::string(R"({"ok":false,"error":")") + kForeignMessageText + "\"}");
    const std::string not_text = run(R"(return await window.webkit.messageHandlers.terrace.postMessage({cmd: "echo"}).then(() => "resolved", (e) => e.message);)");
    EXPECT_EQ(not_text, R"({"ok":false,"error":"invalid IPC message: expected a JSON text"})");
}

TEST_F(BridgeTest, NavigationStaysOnTheApplicationOrigin)
{
    // The script only starts the navigation and returns, so the launch is waited for below.
    run(R"(window.location.href = "http://127.0.0.1:8123/outside"; return "";)");
    ASSERT_TRUE(spin_until([&] { return !m_launched.empty(); }));
    EXPECT_EQ(m_launched, std::vector<std::string>{"http://127.0.0.1:8123/outside"});

    run(R"(window.location.href = "file:///etc/passwd"; return "";)");
    run(R"(window.open("https://example.com/popup"); return "";)");
    // The predicate never holds, so this spins the main loop for the full 500 ms. That gives an
    // unwanted launch or page load time to show before the checks that nothing happened.
    spin_until([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_EQ(run("return window.location.href;"), "terrace://localhost/");
    // A scripted pop-up opens no window of the application; the file URL loads nothing.
    EXPECT_EQ(m_launched, std::vector<std::string>{"http://127.0.0.1:8123/outside"});

    // A page of the application itself may be reached.
    run(R"(window.location.href = "terrace://localhost/other"; return "";)");
    // The URI can already be the new one while the page is still loading, so both conditions are
    // needed.
    EXPECT_TRUE(spin_until([&] { return std::string(webkit_web_view_get_uri(m_window->web_view())) == "terrace://localhost/other"
                                        && !webkit_web_view_is_loading(m_window->web_view()); }));
}

TEST_F(BridgeTest, ClosingTheWindowHidesIt)
{
    GtkWidget* widget = GTK_WIDGET(m_window->gtk_window());
    ASSERT_TRUE(gtk_widget_get_visible(widget));
    // The close request is handled by the main loop later, hence the spin before visibility is
    // checked.
    gtk_window_close(m_window->gtk_window());
    EXPECT_TRUE(spin_until([&] { return !gtk_widget_get_visible(widget); }));
    // The same pointer must still be registered: closing hides the window and does not destroy it.
    EXPECT_EQ(m_app->find_window("main"), m_window);

    // Shown again so that the page's own close command starts from a visible window.
    gtk_widget_show(widget);
    EXPECT_EQ(invoke("shell:window.close", "{}"), "resolved:null");
    EXPECT_TRUE(spin_until([&] { return !gtk_widget_get_visible(widget); }));
    EXPECT_EQ(m_app->find_window("main"), m_window);
}

} // namespace
} // namespace terrace::shell
