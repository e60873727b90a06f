#pragma once
// Desktop notifications through the freedesktop notification service on the session bus. GIO
// only, so the core can post them from a worker thread without the GUI.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace terrace {

// The event the main window's page receives when the user clicks one of the program's
// notifications; the payload is {"id": notification id, "action": action key}.
inline constexpr const char* kNotificationActionEvent = "shell:notification.actionPerformed";
// The text of the default action: what a click on the notification's body does.
inline constexpr const char* kDefaultActionLabel = "查看比分";

// Posts one notification; implementations never throw and never wait for the user.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void notify(const std::string& title, const std::string& body) = 0;
};

// Escapes the five XML special characters, for notification servers that read the body as
// markup (they would otherwise interpret, say, an <img> in a team code taken from outside data).
std::string escape_notification_markup(const std::string& text);

// What the notification server said it supports.
struct NotificationCapabilities {
    bool body_markup = false;
    bool actions = false;
};

// Calls org.freedesktop.Notifications.Notify on the session bus. The server's capabilities are
// asked once (with a short time-out); a missing or stuck server never holds up the caller, and
// failures are dropped: a notification is a courtesy, not something the caller can act on. Any
// thread.
//
// With a click handler and a server that supports actions, each notification carries the default
// action and the handler is called with the notification's id when the user clicks it. Only the
// ids that this notifier's own Notify calls returned count, and only when the server that returned
// them sends the click; an id is forgotten when the server reports it closed. The Notify replies
// and the server's signals are handled on the main context of the thread that calls notify, which
// for a worker thread without one of its own is the default main context (the GTK main loop): the
// handler then runs on the main thread.
class DesktopNotifier : public Notifier {
public:
    using ClickHandler = std::function<void(std::uint32_t id)>;

    DesktopNotifier() = default;
    explicit DesktopNotifier(ClickHandler on_click);
    ~DesktopNotifier() override;
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    void notify(const std::string& title, const std::string& body) override;

    // The clicks the notifier listens for; shared with the bus callbacks, which may outlive it.
    struct Clicks;

private:
    // Nothing while the server has not answered yet.
    std::optional<NotificationCapabilities> capabilities();

    std::mutex m_mutex;
    std::optional<NotificationCapabilities> m_capabilities;
    std::shared_ptr<Clicks> m_clicks;   // null without a click handler
};

} // namespace terrace
