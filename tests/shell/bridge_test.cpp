// The page-to-core channel end to end inside one process: a real web view loads a fixture page
// from the application scheme and calls the core through window.__TERRACE__. Needs a display
// (run under xvfb-run).

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "base/app_error.h"
#include "shell/application.h"
#include "main_loop.h"
#include "page_script.h"

namespace terrace::shell {
namespace {

constexpr const char* kFixturePage =
    "<!doctype html><html><head><meta charset=\"UTF-8\"><title>fixture</title></head>"
    "<body><a id=\"out\" href=\"http://127.0.0.1:8123/outside\">out</a></body></html>";

using testing::spin_until;

class BridgeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_display = gtk_init_check(nullptr, nullptr); }

    void SetUp() override
    {
        if (!s_display)
            GTEST_SKIP() << "no display: run the shell tests under xvfb-run";
        char pattern[] = "/tmp/terrace-bridge-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;

        ShellOptions options;
        options.data_dir = m_dir;
        options.home_dir = m_dir;
        options.executable = "/opt/terrace";
        options.assets = [](std::string_view path) {
            return ServedAsset{std::string(path), "text/html", kFixturePage};
        };
        options.url_launcher = [this](const std::string& url) { m_launched.push_back(url); };
        options.exit_process = [](int) {};
        options.restart_process = [] {};
        m_app = std::make_unique<Application>(std::move(options));

        m_app->dispatcher().add("echo", CommandKind::Sync, [](const Args& args, AppHandle&) -> nlohmann::ordered_json {
            return args.text("text");
        });
        m_app->dispatcher().add("fail", CommandKind::Sync, [](const Args&, AppHandle&) -> nlohmann::ordered_json {
            throw AppError::not_found("配置项 'x' 不存在");
        });
        m_app->dispatcher().add("later", CommandKind::Async, [](const Args&, AppHandle&) -> nlohmann::ordered_json {
            g_usleep(100000);
            return {{"from", "worker"}, {"n", 40}};
        });
        // Answers after the number of milliseconds it is given, from a worker.
        m_app->dispatcher().add("stall", CommandKind::Async, [](const Args& args, AppHandle&) -> nlohmann::ordered_json {
            const auto ms = args.value("ms").get<int>();
            g_usleep(static_cast<gulong>(ms) * 1000);
            return ms;
        });
        m_app->dispatcher().add("announce", CommandKind::Async, [](const Args& args, AppHandle& app) -> nlohmann::ordered_json {
            app.emit("ping", args.value("payload"));
            return nullptr;
        });

        WindowOptions window;
        window.label = "main";
        window.title = "fixture";
        m_window = &m_app->open_window(window);
        ASSERT_TRUE(spin_until([&] {
            return !webkit_web_view_is_loading(m_window->web_view()) && webkit_web_view_get_uri(m_window->web_view());
        }));
        ASSERT_EQ(run("return typeof window.__TERRACE__;"), "object");
    }

    void TearDown() override
    {
        m_app.reset();
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir);
    }

    // Runs an async function body in the page and returns its result (string as is, other
    // values as JSON).
    std::string run(const std::string& body) { return testing::run_page_script(m_window->web_view(), body); }

    // The outcome of one invoke as seen by the page: "resolved:<json>" or
    // "rejected:<typeof>:<json>".
    std::string invoke(const std::string& cmd, const std::string& args_json)
    {
        return run("try { const v = await window.__TERRACE__.invoke(" + nlohmann::json(cmd).dump() + ", " + args_json +
                   "); return 'resolved:' + JSON.stringify(v); } catch (e) { return 'rejected:' + typeof e + ':' + "
                   "JSON.stringify(e); }");
    }

    static inline bool s_display = false;
    std::filesystem::path m_dir;
    std::unique_ptr<Application> m_app;
    Window* m_window = nullptr;
    std::vector<std::string> m_launched;
};

TEST_F(BridgeTest, CallsResolveOrRejectWithTheirShapes)
{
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

// WebKit builds the values of script messages in a script context of its own that it drops after
// some ten to twenty seconds without use. An answer that comes later than that (a stalled download,
// a slow AI service) must still be delivered, and delivering it must not tear that context down
// on the way (it used to take a whole script engine down with it and crash the process).
TEST_F(BridgeTest, AnswersThatArriveAfterTheMessageContextWasDroppedAreDelivered)
{
    constexpr int kRounds = 3;
    constexpr int kStallMs = 22000;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // The call is started and left pending; nothing touches a script value while it stalls.
        run("window.__late = window.__TERRACE__.invoke('stall', {ms: " + std::to_string(kStallMs) +
            "}).then((v) => 'resolved:' + v, (e) => 'rejected:' + JSON.stringify(e)); return '';");
        spin_until([] { return false; }, std::chrono::milliseconds(kStallMs + 2000));
        EXPECT_EQ(run("return await window.__late;"), "resolved:" + std::to_string(kStallMs));
    }
    // The channel still works for quick calls afterwards.
    EXPECT_EQ(invoke("echo", R"({text: "仍在"})"), "resolved:\"仍在\"");
}

TEST_F(BridgeTest, EventsReachListenersUntilTheyUnlisten)
{
    const std::string outcome = run(R"(
        const seen = [];
        const unlisten = await window.__TERRACE__.listen("ping", (m) => seen.push(m));
        await window.__TERRACE__.invoke("announce", { payload: { route: "/scores", text: "</script>\u2028" } });
        await new Promise((r) => setTimeout(r, 200));
        unlisten();
        await window.__TERRACE__.invoke("announce", { payload: "late" });
        await new Promise((r) => setTimeout(r, 200));
        return JSON.stringify(seen);)");
    EXPECT_EQ(outcome, R"([{"event":"ping","payload":{"route":"/scores","text":"</script>)"
                       "\u2028"
                       R"("}}])");
}

TEST_F(BridgeTest, AMessageWithoutTheWindowsTokenIsRefused)
{
    const std::string answer = run(
        R"(return await window.webkit.messageHandlers.terrace.postMessage(JSON.stringify({cmd: "echo", args: {text: "x"}}));)");
    EXPECT_EQ(answer, std::string(R"({"ok":false,"error":")") + kForeignMessageText + "\"}");
    const std::string not_text = run(R"(return await window.webkit.messageHandlers.terrace.postMessage({cmd: "echo"});)");
    EXPECT_EQ(not_text, R"({"ok":false,"error":"invalid IPC message: expected a JSON text"})");
}

TEST_F(BridgeTest, NavigationStaysOnTheApplicationOrigin)
{
    run(R"(window.location.href = "http://127.0.0.1:8123/outside"; return "";)");
    ASSERT_TRUE(spin_until([&] { return !m_launched.empty(); }));
    EXPECT_EQ(m_launched, std::vector<std::string>{"http://127.0.0.1:8123/outside"});

    run(R"(window.location.href = "file:///etc/passwd"; return "";)");
    run(R"(window.open("https://example.com/popup"); return "";)");
    spin_until([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_EQ(run("return window.location.href;"), "terrace://localhost/");
    // A scripted pop-up opens no window of the application; the file URL loads nothing.
    EXPECT_EQ(m_launched, std::vector<std::string>{"http://127.0.0.1:8123/outside"});

    // A page of the application itself may be reached.
    run(R"(window.location.href = "terrace://localhost/other"; return "";)");
    EXPECT_TRUE(spin_until([&] { return std::string(webkit_web_view_get_uri(m_window->web_view())) == "terrace://localhost/other"
                                        && !webkit_web_view_is_loading(m_window->web_view()); }));
}

TEST_F(BridgeTest, ClosingTheWindowHidesIt)
{
    GtkWidget* widget = GTK_WIDGET(m_window->gtk_window());
    ASSERT_TRUE(gtk_widget_get_visible(widget));
    gtk_window_close(m_window->gtk_window());
    EXPECT_TRUE(spin_until([&] { return !gtk_widget_get_visible(widget); }));
    EXPECT_EQ(m_app->find_window("main"), m_window);

    gtk_widget_show(widget);
    EXPECT_EQ(invoke("shell:window.close", "{}"), "resolved:null");
    EXPECT_TRUE(spin_until([&] { return !gtk_widget_get_visible(widget); }));
    EXPECT_EQ(m_app->find_window("main"), m_window);
}

} // namespace
} // namespace terrace::shell
