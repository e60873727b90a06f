// What a window sets up for its page before the page runs: the document-start script with the
// store file's snapshot, and the web view's hardware-acceleration policy. Real web views on the
// application scheme; needs a display (run under xvfb-run).

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "shell/acceleration.h"
#include "shell/application.h"
#include "main_loop.h"
#include "page_script.h"

namespace terrace::shell {
namespace {

using testing::run_page_script;
using testing::spin_until;

// Served for every path, so whatever a test finds in window.__TERRACE__ was put there by the
// window and not by the page.
constexpr const char* kPage = "<!doctype html><html><head><meta charset=\"UTF-8\"><title>page</title></head>"
                              "<body>page</body></html>";

TEST(AccelerationPolicyTest, TheOverrideIsReadOrIgnoredWithTheDefault)
{
    struct Case {
        const char* text;   // nullptr: variable unset
        AccelerationPolicy policy;
    };
    // Case and surrounding blanks are ignored, so " ALWAYS\n" counts as "always". The rest must
    // match as a whole: "alwaysx" and "ondemand" are unknown words and fall back to Never, as an
    // unset variable does.
    const Case cases[] = {
        {nullptr, AccelerationPolicy::Never},
        {"", AccelerationPolicy::Never},
        {"never", AccelerationPolicy::Never},
        {"always", AccelerationPolicy::Always},
        {"on-demand", AccelerationPolicy::OnDemand},
        {" ALWAYS\n", AccelerationPolicy::Always},
        {"On-Demand", AccelerationPolicy::OnDemand},
        {"ondemand", AccelerationPolicy::Never},
        {"on_demand", AccelerationPolicy::Never},
        {"1", AccelerationPolicy::Never},
        {"always; rm -rf /", AccelerationPolicy::Never},
        {"alwaysx", AccelerationPolicy::Never},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(unset)");
        EXPECT_EQ(acceleration_policy_from(c.text), c.policy);
    }
    // The parser itself reports an unknown word as no value, and the fallback to Never is added by
    // acceleration_policy_from. A Never from the parser therefore means that the word was really
    // given.
    EXPECT_FALSE(parse_acceleration_policy("ondemand").has_value());
    EXPECT_EQ(parse_acceleration_policy("never"), AccelerationPolicy::Never);
}

// Runs a real Application on a temporary data directory. open() starts it at the first call and
// adds a window to it at each later one, until m_app is reset.
class WindowScriptTest : public ::testing::Test {
protected:
    // gtk_init_check returns false where gtk_init would end the process, so a run without a
    // display can skip these tests.
    static void SetUpTestSuite() { s_display = gtk_init_check(nullptr, nullptr); }

    void SetUp() override
    {
        // The skip returns from SetUp before m_dir is set, which is why TearDown checks for an
        // empty path.
        if (!s_display)
            GTEST_SKIP() << "no display: run the shell tests under xvfb-run";
        char pattern[] = "/tmp/terrace-window-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // A value from the environment of the test run would otherwise decide the policy of the
        // windows.
        unsetenv(kAccelerationVariable);
    }

    void TearDown() override
    {
        // The application goes first, while its data directory still exists.
        m_app.reset();
        unsetenv(kAccelerationVariable);
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir);
    }

    void write_store(const std::string& text)
    {
        std::ofstream(m_dir / "settings.json", std::ios::binary) << text;
    }

    // Starts the application and opens one window with `label`, waiting for its page.
    WebKitWebView* open(const std::string& label)
    {
        // An existing application is reused, so a case that needs a fresh one has to reset m_app
        // before it calls open().
        if (!m_app) {
            ShellOptions options;
            options.data_dir = m_dir;
            options.home_dir = m_dir;
            options.executable = "/opt/terrace";
            // The path is only echoed back; the content is the same for each request.
            options.assets = [](std::string_view path) { return ServedAsset{std::string(path), "text/html", kPage}; };
            options.url_launcher = [](const std::string&) {};
            // Ending or restarting the process would take the test program with it, so both do
            // nothing.
            options.exit_process = [](int) {};
            options.restart_process = [] {};
            m_app = std::make_unique<Application>(std::move(options));
        }
        WindowOptions window;
        window.label = label;
        window.title = label;
        WebKitWebView* view = m_app->open_window(window).web_view();
        // An ASSERT that fails in wait_for_load leaves only that function. The test goes on with
        // the view, and the failure is still recorded.
        wait_for_load(view);
        return view;
    }

    static void wait_for_load(WebKitWebView* view)
    {
        // A view that has not begun to load isn't loading either, so a URI is required as well.
        ASSERT_TRUE(spin_until([&] { return !webkit_web_view_is_loading(view) && webkit_web_view_get_uri(view); }));
        ASSERT_EQ(run_page_script(view, "return typeof window.__TERRACE__;"), "object");
    }

    // JSON.stringify gives no string for undefined, so that case gets a word of its own. It keeps
    // a page without a snapshot ("undefined") apart from one with an empty store ("{}").
    static std::string snapshot(WebKitWebView* view)
    {
        return run_page_script(view, "const s = window.__TERRACE__.storeSnapshot;"
                                     "return s === undefined ? 'undefined' : JSON.stringify(s);");
    }

    static inline bool s_display = false;
    std::filesystem::path m_dir;
    std::unique_ptr<Application> m_app;
};

TEST_F(WindowScriptTest, ThePageGetsTheStoreFileAsItWasAtLoad)
{
    struct Case {
        const char* name;
        const char* file;   // nullptr: no file
        const char* snapshot;
    };
    // A file that is missing, empty, cut short or not an object gives an empty snapshot, never a
    // missing one, so the page can read keys without a check.
    const Case cases[] = {
        {"present", R"({"agreement_accepted_version":"v1.1","theme":"dark","n":{"a":[1,2]}})",
         R"({"agreement_accepted_version":"v1.1","theme":"dark","n":{"a":[1,2]}})"},
        {"missing", nullptr, "{}"},
        {"corrupt", R"({"agreement_accepted_version": "v1.1")", "{}"},
        {"not an object", R"(["v1.1"])", "{}"},
        {"empty file", "", "{}"},
        // A value that would end an inline script or a line of older script grammars arrives as
        // the same text and runs nothing.
        {"script injection", "{\"theme\":\"</script><script>window.pwned=1</script>\xE2\x80\xA8\xE2\x80\xA9\\u0000\"}",
         "{\"theme\":\"</script><script>window.pwned=1</script>\xE2\x80\xA8\xE2\x80\xA9\\u0000\"}"},
        // Stays an ordinary key instead of replacing the object's prototype.
        {"prototype key", R"({"__proto__":{"polluted":true},"theme":"light"})",
         R"({"__proto__":{"polluted":true},"theme":"light"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the file of the case before; the "missing" case writes none and would find it.
        std::filesystem::remove(m_dir / "settings.json");
        if (c.file)
            write_store(c.file);
        WebKitWebView* view = open("main");
        EXPECT_EQ(snapshot(view), c.snapshot);
        // The first word would change if the text from the file had run as a script, the second if
        // "__proto__" had reached the prototype that all objects share.
        EXPECT_EQ(run_page_script(view, "return String(window.pwned) + ' ' + String(({}).polluted);"),
                  "undefined undefined");
        // The next case needs an application that has not read this file.
        m_app.reset();
    }
}

TEST_F(WindowScriptTest, TheSnapshotIsFrozenAllTheWayDown)
{
    write_store(R"({"theme":"dark","nested":{"list":[{"x":1}]}})");
    WebKitWebView* view = open("main");
    // push throws on a frozen array, and so does an assignment in strict mode, while in sloppy
    // mode it is silently ignored. The catch covers both, and the text of the snapshot at the end
    // shows that nothing changed.
    EXPECT_EQ(run_page_script(view, R"(
        const s = window.__TERRACE__.storeSnapshot;
        try { s.theme = "light"; s.nested.list[0].x = 2; s.nested.list.push(3); s.added = 1; } catch (e) {}
        return [Object.isFrozen(s), Object.isFrozen(s.nested.list[0]), Object.getPrototypeOf(s) === Object.prototype,
                JSON.stringify(s)].join(" ");)"),
              R"(true true true {"theme":"dark","nested":{"list":[{"x":1}]}})");
}

TEST_F(WindowScriptTest, OnlyPagesGrantedTheStoreFileGetIt)
{
    write_store(R"({"theme":"dark"})");
    // All three windows belong to one application and one file, so the label alone makes the
    // difference. The stranger gets no snapshot at all, not an empty one.
    EXPECT_EQ(snapshot(open("main")), R"({"theme":"dark"})");
    EXPECT_EQ(snapshot(open("ticker")), R"({"theme":"dark"})");
    EXPECT_EQ(snapshot(open("stranger")), "undefined");
}

TEST_F(WindowScriptTest, AReloadSeesWhatThePageStoredBefore)
{
    write_store(R"({"theme":"dark"})");
    WebKitWebView* view = open("main");
    // Both calls are awaited in this order because set changes only memory and save writes the
    // file. "saved" comes back only if neither call was rejected.
    ASSERT_EQ(run_page_script(view, R"(
        await window.__TERRACE__.invoke("shell:store.set", { key: "agreement_accepted_version", value: "v1.1" });
        await window.__TERRACE__.invoke("shell:store.save", {});
        return "saved";)"),
              "saved");
    // A window opened later and the reloaded page both see the saved answer.
    EXPECT_EQ(snapshot(open("ticker")), R"({"theme":"dark","agreement_accepted_version":"v1.1"})");
    // The view was opened before the change, so its first snapshot lacks the new key; only loading
    // the page again can bring it.
    webkit_web_view_reload(view);
    wait_for_load(view);
    EXPECT_EQ(snapshot(view), R"({"theme":"dark","agreement_accepted_version":"v1.1"})");
}

TEST_F(WindowScriptTest, AnOutcomeSentBeforeThePageLoadsIsHandedOverAndLaterOnesCarryTheirNumber)
{
    WebKitWebView* first = open("main");
    EXPECT_EQ(run_page_script(first, "return JSON.stringify(window.__TERRACE__.outcomes);"), "{}");
    // Sent while no page listens: a window opened afterwards, and a reload, find it at load.
    m_app->emit_outcome("schedule", "schedule-error", "所有赛程数据源均失败: </script>");
    // The outcome is kept under "schedule", with the event's name inside it. Its payload holds a
    // closing script tag, which must arrive as text.
    const std::string handed = R"({"schedule":{"event":"schedule-error","payload":"所有赛程数据源均失败: </script>","seq":1}})";
    EXPECT_EQ(run_page_script(open("ticker"), "return JSON.stringify(window.__TERRACE__.outcomes);"), handed);
    webkit_web_view_reload(first);
    wait_for_load(first);
    // The attempt to set seq to 9 must have no effect, or the text compared below would differ
    // from what was handed over.
    EXPECT_EQ(run_page_script(first, R"(
        const o = window.__TERRACE__.outcomes;
        try { o.schedule.seq = 9; } catch (e) {}
        return String(Object.isFrozen(o.schedule)) + " " + JSON.stringify(o);)"),
              std::string("true ") + handed);

    // An outcome event hands its number to the listener beside the unchanged payload.
    ASSERT_EQ(run_page_script(first, R"(
        window.__got = [];
        await window.__TERRACE__.listen("schedule-ready", (e) => window.__got.push(e));
        return "listening";)"),
              "listening");
    m_app->emit_outcome("schedule", "schedule-ready", nullptr);
    // A plain event of the same name carries no number, so a listener can tell the two apart by
    // "seq".
    m_app->emit("schedule-ready", nullptr);
    // Events reach the page asynchronously. The array is compared only once both have arrived, or
    // the test would depend on timing.
    ASSERT_TRUE(spin_until([&] { return run_page_script(first, "return String(window.__got.length);") == "2"; }));
    EXPECT_EQ(run_page_script(first, "return JSON.stringify(window.__got);"),
              R"([{"event":"schedule-ready","payload":null,"seq":2},{"event":"schedule-ready","payload":null}])");
    // Still 2: the plain event neither replaced the latest outcome nor used up a number.
    EXPECT_EQ(m_app->latest_outcome("schedule")->seq, 2u);
}

TEST_F(WindowScriptTest, WindowsRenderWithoutCompositingUnlessOverridden)
{
    struct Case {
        const char* variable;   // nullptr: unset
        WebKitHardwareAccelerationPolicy policy;
        // Newer WebKitGTK releases no longer switch compositing per page and keep "on-demand"
        // as "always"; either way the view must not be left at "never".
        bool or_always = false;
    };
    const Case cases[] = {
        {nullptr, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER},
        {"always", WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS},
        {"on-demand", WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND, true},
        {"bogus", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER},
    };
    // The variable is set before open(), and the application is dropped at the end of each round,
    // so no window or application from the case before takes part.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable ? c.variable : "(unset)");
        if (c.variable)
            setenv(kAccelerationVariable, c.variable, 1);
        else
            unsetenv(kAccelerationVariable);
        for (const char* label : {"main", "ticker"}) {
            SCOPED_TRACE(label);
            WebKitWebView* view = open(label);
            const auto policy = webkit_settings_get_hardware_acceleration_policy(webkit_web_view_get_settings(view));
            // Accepts the alternative only where the case allows it, and goes on to the next
            // window; "always" for the unset variable still fails.
            if (c.or_always && policy == WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS)
                continue;
            EXPECT_EQ(policy, c.policy);
        }
        // Removes both windows along with the application.
        m_app.reset();
    }
}

} // namespace
} // namespace terrace::shell
