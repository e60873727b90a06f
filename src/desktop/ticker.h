#pragma once
// The floating score window `ticker`: a small, undecorated, always-on-top window showing the
// page's ticker view. Created by the first toggle, then only hidden and shown again.

namespace terrace {

namespace shell {
class Application;
struct WindowOptions;
}

// The window's fixed settings.
shell::WindowOptions ticker_window_options();

// One toggle on the main thread: absent -> created (true), visible -> hidden (false),
// hidden -> shown and focused (true). Throws AppError::custom.
bool toggle_ticker_on_main(shell::Application& app);

// Any thread: carries the toggle to the main thread and waits for its outcome there (runs it
// inline when called on the main thread).
bool toggle_ticker(shell::Application& app);

// Makes `toggle_ticker` of the page use this application's window.
void install_ticker_toggle(shell::Application& app);

} // namespace terrace
