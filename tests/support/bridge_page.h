#pragma once
// A real web view in one application: the window "main" loads a fixture page from the
// application scheme, and the test calls the core through window.__TERRACE__ as the page does.
// Needs a display (run under xvfb-run); without one every test of the fixture is skipped.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include "main_loop.h"
#include "page_script.h"
#include "shell/application.h"

namespace terrace::testing {

class BridgePageTest : public ::testing::Test {
protected:
    static constexpr const char* kFixturePage =
        "<!doctype html><html><head><meta charset=\"UTF-8\"><title>fixture</title></head>"
        "<body><a id=\"out\" href=\"http://127.0.0.1:8123/outside\">out</a></body></html>";

    static void SetUpTestSuite() { s_display = gtk_init_check(nullptr, nullptr); }

    // The commands of the test, added before the window opens.
    virtual void add_commands(Dispatcher& dispatcher) = 0;

    void SetUp() override
    {
        if (!s_display)
            GTEST_SKIP() << "no display: run the shell tests under xvfb-run";
        char pattern[] = "/tmp/terrace-bridge-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;

        shell::ShellOptions options;
        options.data_dir = m_dir;
        options.home_dir = m_dir;
        options.executable = "/opt/terrace";
        options.assets = [](std::string_view path) {
            return ServedAsset{std::string(path), "text/html", kFixturePage};
        };
        options.url_launcher = [this](const std::string& url) { m_launched.push_back(url); };
        options.exit_process = [](int) {};
        options.restart_process = [] {};
        m_app = std::make_unique<shell::Application>(std::move(options));
        add_commands(m_app->dispatcher());

        shell::WindowOptions window;
        window.label = "main";
        window.title = "fixture";
        m_window = &m_app->open_window(window);
        g_signal_connect(m_window->web_view(), "load-changed", G_CALLBACK(on_load_changed), &m_loads_finished);
        ASSERT_TRUE(spin_until([&] {
            return !webkit_web_view_is_loading(m_window->web_view()) && webkit_web_view_get_uri(m_window->web_view());
        }));
        ASSERT_EQ(run("return typeof window.__TERRACE__;"), "object");
    }

    void TearDown() override
    {
        if (m_window)
            g_signal_handlers_disconnect_by_data(m_window->web_view(), &m_loads_finished);
        m_app.reset();
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir);
    }

    // Runs an async function body in the page and returns its result (string as is, other
    // values as JSON).
    std::string run(const std::string& body, std::chrono::milliseconds timeout = std::chrono::seconds(15))
    {
        return run_page_script(m_window->web_view(), body, timeout);
    }

    // The outcome of one invoke as seen by the page: "resolved:<json>" or
    // "rejected:<typeof>:<json>".
    std::string invoke(const std::string& cmd, const std::string& args_json)
    {
        return run("try { const v = await window.__TERRACE__.invoke(" + nlohmann::json(cmd).dump() + ", " + args_json +
                   "); return 'resolved:' + JSON.stringify(v); } catch (e) { return 'rejected:' + typeof e + ':' + "
                   "JSON.stringify(e); }");
    }

    // Reloads the page and waits until the new document has its channel.
    void reload()
    {
        const int before = m_loads_finished;
        webkit_web_view_reload(m_window->web_view());
        ASSERT_TRUE(spin_until([&] { return m_loads_finished > before; }));
        ASSERT_EQ(run("return typeof window.__TERRACE__;"), "object");
    }

    static inline bool s_display = false;
    std::filesystem::path m_dir;
    std::unique_ptr<shell::Application> m_app;
    shell::Window* m_window = nullptr;
    std::vector<std::string> m_launched;

private:
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data)
    {
        if (event == WEBKIT_LOAD_FINISHED)
            ++*static_cast<int*>(data);
    }

    int m_loads_finished = 0;
};

} // namespace terrace::testing
