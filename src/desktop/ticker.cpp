/*
 * Shows or hides a small floating window, creating it on first use. The work is done on the main
 * thread: a call from another thread is posted there and blocks until the result or exception
 * comes back. The result is true when the window ends up shown and false when it was hidden.
 */
#include "desktop/ticker.h"

#include <future>
#include <memory>

#include <gtk/gtk.h>

#include "base/app_error.h"
#include "commands/window.h"
#include "shell/application.h"
#include "shell/main_thread.h"

namespace terrace {

namespace {

constexpr const char* kTickerLabel = "ticker";

} // namespace

shell::WindowOptions ticker_window_options()
{
    shell::WindowOptions options;
    // Must be the label that the toggle searches for, or each toggle would open another window.
    options.label = kTickerLabel;
    options.title = "看台 · 悬浮比分条";
    options.path = "/ticker.html#ticker";
    options.width = 280;
    options.height = 44;
    options.min_width = 180;
    options.min_height = 36;
    options.center = false;   // the desktop places it
    options.decorated = false;
    options.resizable = false;
    options.visible = true;
    options.always_on_top = true;
    options.skip_taskbar = true;
    return options;
}

bool toggle_ticker_on_main(shell::Application& app)
{
    shell::Window* window = app.find_window(kTickerLabel);
    if (!window) {
        try {
            shell::Window& created = app.open_window(ticker_window_options());
            gtk_window_present(created.gtk_window());
        } catch (const std::exception& error) {
            throw AppError::custom(std::string("创建悬浮条窗口失败: ") + error.what());
        }
        return true;
    }
    // Hiding leaves the window to be found by the next toggle, which then takes the show path
    // below instead of creating one.
    if (gtk_widget_get_visible(GTK_WIDGET(window->gtk_window()))) {
        try {
            window->act("hide");
        } catch (const std::exception& error) {
            throw AppError::custom(error.what());
        }
        return false;
    }
    try {
        window->act("show");
    } catch (const std::exception& error) {
        throw AppError::custom(error.what());
    }
    try {
        window->act("set_focus");
    } catch (const std::exception&) {
        // The window shows either way; the desktop may refuse the focus.
    }
    return true;
}

bool toggle_ticker(shell::Application& app)
{
    // Posting and then waiting from the main thread would deadlock, as the posted task could not
    // run.
    if (shell::on_main_thread())
        return toggle_ticker_on_main(app);
    auto outcome = std::make_shared<std::promise<bool>>();
    auto result = outcome->get_future();
    app.post_to_main([&app, outcome] {
        try {
            outcome->set_value(toggle_ticker_on_main(app));
        } catch (...) {
            outcome->set_exception(std::current_exception());
        }
    });
    // Rethrows what the task caught. The caller must not hold a lock that the main thread needs
    // while it waits here.
    return result.get();
}

void install_ticker_toggle(shell::Application& app)
{
    set_ticker_toggle([&app] { return toggle_ticker(app); });
}

} // namespace terrace
