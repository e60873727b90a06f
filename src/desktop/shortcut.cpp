/*
 * Grabs the key combination on a private X connection and reports its events from a dedicated
 * thread. start() does all the X set-up before it launches the thread; from then on only run()
 * uses the connection, until stop() wakes it through the pipe, joins it and tears everything down.
 * A non-null m_display marks the shortcut as running. Grab failures come back through the
 * process-wide error handler and its two atomics, which watch one connection at a time.
 */
#include "desktop/shortcut.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <unistd.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "base/logger.h"

namespace terrace {

namespace {

constexpr unsigned int kModifiers = ControlMask | Mod1Mask;

// The X error handler is one per process. Ours records errors of the shortcut's own connection
// and hands every other error to the handler it replaced (GDK's or Xlib's), so the GUI keeps its
// own error handling.
std::atomic<Display*> g_watched_display{nullptr};
std::atomic<int> g_watched_error{0};
XErrorHandler g_previous_handler = nullptr;
std::once_flag g_handler_once;

int on_x_error(Display* display, XErrorEvent* event)
{
    if (display == g_watched_display.load()) {
        g_watched_error = event->error_code;
        return 0;
    }
    return g_previous_handler ? g_previous_handler(display, event) : 0;
}

std::string error_text(Display* display, int code)
{
    char text[256] = {};
    XGetErrorText(display, code, text, sizeof text);
    return text;
}

// The modifier bit of NumLock on this server (usually Mod2).
unsigned int numlock_mask(Display* display)
{
    unsigned int mask = 0;
    const KeyCode numlock = XKeysymToKeycode(display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map)
        return Mod2Mask;
    // The map is eight rows of max_keypermod keycodes, one row per modifier. With four per row, a
    // match at index 17 is row 4, giving 1 << 4, which is Mod2Mask. Unused slots hold 0, so a
    // missing NumLock key (keycode 0) must not be compared.
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int k = 0; k < map->max_keypermod; ++k)
            if (numlock != 0 && map->modifiermap[modifier * map->max_keypermod + k] == numlock)
                mask = 1u << modifier;
    XFreeModifiermap(map);
    return mask ? mask : Mod2Mask;
}

} // namespace

GlobalShortcut::~GlobalShortcut() { stop(); }

std::optional<std::string> GlobalShortcut::start(Handler handler)
{
    if (m_display)
        return std::string("已注册");
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return std::string("无法连接 X 显示服务器");
    std::call_once(g_handler_once, [] { g_previous_handler = XSetErrorHandler(on_x_error); });

    // Looked up once, so a later change of keyboard layout does not move the shortcut to another
    // key.
    m_keycode = XKeysymToKeycode(display, XK_c);
    m_numlock_mask = numlock_mask(display);
    // A grab matches the modifier state exactly, so each lock combination needs its own. With
    // NumLock on Mod2 the four states are 12, 14, 28 and 30.
    const unsigned int locks[] = {0, LockMask, m_numlock_mask, LockMask | m_numlock_mask};
    const Window root = DefaultRootWindow(display);

    // Grab errors arrive asynchronously; XSync collects them before the outcome is read.
    g_watched_error = 0;
    g_watched_display = display;
    for (unsigned int lock : locks)
        XGrabKey(display, static_cast<int>(m_keycode), kModifiers | lock, root, False, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    const int error = g_watched_error.exchange(0);
    // A keycode of 0 means no key produces the symbol, but X reads 0 as AnyKey, so this case has
    // to go through the ungrab as well.
    if (error != 0 || m_keycode == 0) {
        // Which variants were refused cannot be told apart: release them all.
        for (unsigned int lock : locks)
            XUngrabKey(display, static_cast<int>(m_keycode), kModifiers | lock, root);
        XSync(display, False);
        g_watched_display = nullptr;
        const std::string text = m_keycode == 0 ? "没有 C 键" : error_text(display, error);
        XCloseDisplay(display);
        return text;
    }
    if (::pipe2(m_wake, O_CLOEXEC) != 0) {
        g_watched_display = nullptr;
        // Closing the connection makes the server drop its grabs, so no explicit ungrab is needed
        // here.
        XCloseDisplay(display);
        return std::string("pipe: ") + std::strerror(errno);
    }
    m_display = display;
    m_handler = std::move(handler);
    // Started last, because run() reads the display, handler, keycode and pipe without a lock.
    m_thread = std::thread([this] { run(); });
    return std::nullopt;
}

// Does nothing when not running, so repeated calls are harmless. It joins the event thread and so
// must not be called from the handler.
void GlobalShortcut::stop()
{
    if (!m_display)
        return;
    const char byte = 0;
    while (::write(m_wake[1], &byte, 1) < 0 && errno == EINTR) {
    }
    m_thread.join();
    const unsigned int locks[] = {0, LockMask, m_numlock_mask, LockMask | m_numlock_mask};
    for (unsigned int lock : locks)
        XUngrabKey(m_display, static_cast<int>(m_keycode), kModifiers | lock, DefaultRootWindow(m_display));
    XSync(m_display, False);
    // Cleared only after the XSync, so that errors from the ungrabs are still recorded here, and
    // before the close, since a later connection could reuse the address.
    g_watched_display = nullptr;
    XCloseDisplay(m_display);
    m_display = nullptr;
    ::close(m_wake[0]);
    ::close(m_wake[1]);
    m_wake[0] = m_wake[1] = -1;
}

void GlobalShortcut::run()
{
    const unsigned int ignored = LockMask | m_numlock_mask;
    pollfd fds[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    for (;;) {
        // Drained before each poll: Xlib may already have read events into its own queue, and
        // those would not make the socket readable again.
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != KeyPress && event.type != KeyRelease)
                continue;
            const XKeyEvent& key = event.xkey;
            // Lock bits are masked out before comparing: state 28 (Ctrl, Alt, NumLock on Mod2)
            // becomes 12 and matches, while an added Shift leaves 13 and is skipped.
            if (key.keycode != m_keycode || (key.state & ~ignored) != kModifiers)
                continue;
            try {
                m_handler(event.type == KeyPress);
            } catch (...) {
                // The handler ignores its own failures; a stray one must not end the thread.
            }
        }
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents != 0)
            return;
    }
}

bool register_global_shortcut(GlobalShortcut& shortcut, GlobalShortcut::Handler handler)
{
    if (const auto failure = shortcut.start(std::move(handler))) {
        LOG_WARN(log::kTargetLib, "注册全局热键失败（可能已被占用）: " + *failure);
        return false;
    }
    LOG_INFO(log::kTargetLib, "全局热键 Ctrl+Alt+C 已注册（呼出赛程）");
    return true;
}

} // namespace terrace
