#pragma once
// The global keyboard shortcut Ctrl+Alt+C, grabbed on the X server's root window through a
// connection and a thread of its own, so presses arrive whatever window has the focus and without
// waiting on the GUI's main loop.

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>

typedef struct _XDisplay Display;

namespace terrace {

class GlobalShortcut {
public:
    // Called on the shortcut's thread for every press (true) and release (false) of the keys.
    using Handler = std::function<void(bool pressed)>;

    GlobalShortcut() = default;
    ~GlobalShortcut();
    GlobalShortcut(const GlobalShortcut&) = delete;
    GlobalShortcut& operator=(const GlobalShortcut&) = delete;

    // Opens the display named by DISPLAY, grabs Ctrl+Alt+C with every combination of the lock
    // modifiers (CapsLock, NumLock) and starts the event thread. Returns the failure's text when
    // the display cannot be opened or another client holds the combination (BadAccess), in which
    // case nothing is left grabbed and no thread runs.
    std::optional<std::string> start(Handler handler);

    // Ungrabs, stops the thread and closes the connection. Also done by the destructor.
    void stop();

private:
    void run();

    Display* m_display = nullptr;
    Handler m_handler;
    std::thread m_thread;
    int m_wake[2] = {-1, -1};   // a pipe whose write end stops the thread
    unsigned int m_keycode = 0;
    unsigned int m_numlock_mask = 0;
};

// Registers the shortcut for the application's lifetime and logs the outcome: the Warn line
// "注册全局热键失败（可能已被占用）: {}" on failure, after which start-up simply goes on.
// Returns whether the shortcut is registered.
bool register_global_shortcut(GlobalShortcut& shortcut, GlobalShortcut::Handler handler);

} // namespace terrace
