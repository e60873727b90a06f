#pragma once
// Desktop notifications through the freedesktop notification service on the session bus. GIO
// only, so the core can post them from a worker thread without the GUI.

#include <mutex>
#include <optional>
#include <string>

namespace terrace {

// Posts one notification; implementations never throw and never wait for the user.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void notify(const std::string& title, const std::string& body) = 0;
};

// Escapes the five XML special characters, for notification servers that read the body as
// markup (they would otherwise interpret, say, an <img> in a team code taken from outside data).
std::string escape_notification_markup(const std::string& text);

// Calls org.freedesktop.Notifications.Notify on the session bus. The server's capabilities are
// asked once (with a short time-out) to learn whether it reads markup; the Notify call itself
// expects no reply, so a missing or stuck server never holds up the caller. Failures are
// dropped: a notification is a courtesy, not something the caller can act on. Any thread.
class DesktopNotifier : public Notifier {
public:
    void notify(const std::string& title, const std::string& body) override;

private:
    // Whether the body must be escaped; nothing while the server has not answered yet.
    std::optional<bool> body_markup();

    std::mutex m_mutex;
    std::optional<bool> m_body_markup;
};

} // namespace terrace
