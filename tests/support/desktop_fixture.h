#pragma once
// A shell application with the window `main` and the match tables, as after the setup step, on a
// real X display (Xvfb); its page writes every core event it hears after its title, so a test can
// read them back. Shared by the desktop tests.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "main_loop.h"
#include "shell/application.h"
#include "store/schema.h"
#include "temp_dir.h"

namespace terrace::testing {

using namespace std::chrono_literals;

inline constexpr const char* kEventPage =
    "<!doctype html><html><head><meta charset=\"UTF-8\"><title>page</title></head><body><script>"
    "for (const name of ['tray-navigate', 'shell:notification.actionPerformed'])"
    "  window.__TERRACE__.listen(name, (e) => { document.title += ' ' + name + '=' + JSON.stringify(e.payload); });"
    "</script></body></html>";

inline std::string run_command(const std::string& command)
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

inline std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool have_display()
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
        // The page writes every event it hears after its title, so a test can read them back.
        options.assets = [](std::string_view path) {
            return ServedAsset{std::string(path), "text/html", kEventPage};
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

    TempDir m_dir;
    std::unique_ptr<shell::Application> m_app;
    int m_exit_code = -1;
};

inline bool visible(shell::Window* window) { return window && gtk_widget_get_visible(GTK_WIDGET(window->gtk_window())); }

} // namespace terrace::testing
