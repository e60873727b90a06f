#pragma once
// The window command of the page: `toggle_ticker`, which opens, hides or shows again the floating
// score window. The window itself belongs to the GUI, which installs the toggle at start-up.

#include <functional>

namespace terrace {

class Dispatcher;

// Carries out one toggle of the floating window and returns whether it is showing afterwards.
// Called on a worker; the GUI does the window work on the main thread and waits for it there.
// Throws AppError::custom with the text the page sees.
using TickerToggle = std::function<bool()>;

// Installs the GUI's toggle; called once by the setup step, before the first page call.
void set_ticker_toggle(TickerToggle toggle);

// Adds `toggle_ticker` (asynchronous, no arguments, boolean result).
void register_window_commands(Dispatcher& dispatcher);

} // namespace terrace
