#include "desktop/notifications.h"

#include <set>
#include <utility>

#include <gio/gio.h>

#include "base/data_dir.h"

namespace terrace {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kObjectPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr const char* kAppName = "看台 Terrace";
constexpr const char* kDefaultAction = "default";
// Long enough for a busy server on the local bus, short enough not to stall a reminder pass.
constexpr int kCapabilitiesTimeoutMs = 2000;

struct UnrefObject {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct UnrefVariant {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
struct FreeError {
    void operator()(GError* error) const { g_error_free(error); }
};
struct FreeText {
    void operator()(gchar* text) const { g_free(text); }
};

using BusPtr = std::unique_ptr<GDBusConnection, UnrefObject>;

BusPtr session_bus()
{
    GError* raw_error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error);
    std::unique_ptr<GError, FreeError> error(raw_error);
    return BusPtr(bus);
}

} // namespace

// Shared by the notifier and the bus callbacks on the main context. A notification is known by
// the server's unique bus name and the id it returned, so no other peer can click it.
struct DesktopNotifier::Clicks {
    explicit Clicks(ClickHandler handler) : on_click(std::move(handler)) {}

    ClickHandler on_click;
    std::mutex mutex;
    bool ended = false;                                    // the notifier is gone
    std::set<std::pair<std::string, std::uint32_t>> posted; // (server's unique name, id)
    GDBusConnection* bus = nullptr;                        // a reference while subscribed
    guint action_subscription = 0;
    guint closed_subscription = 0;

    // Subscribes once, before the first notification is sent, so no click can come first.
    void subscribe(GDBusConnection* connection)
    {
        std::lock_guard lock(mutex);
        if (bus)
            return;
        bus = G_DBUS_CONNECTION(g_object_ref(connection));
        action_subscription = g_dbus_connection_signal_subscribe(
            bus, kService, kInterface, "ActionInvoked", kObjectPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            &Clicks::on_signal, new std::shared_ptr<Clicks>(self()), &Clicks::release);
        closed_subscription = g_dbus_connection_signal_subscribe(
            bus, kService, kInterface, "NotificationClosed", kObjectPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            &Clicks::on_signal, new std::shared_ptr<Clicks>(self()), &Clicks::release);
    }

    void unsubscribe()
    {
        std::lock_guard lock(mutex);
        ended = true;
        if (!bus)
            return;
        g_dbus_connection_signal_unsubscribe(bus, action_subscription);
        g_dbus_connection_signal_unsubscribe(bus, closed_subscription);
        g_object_unref(bus);
        bus = nullptr;
    }

    std::shared_ptr<Clicks> self() { return weak_self.lock(); }
    std::weak_ptr<Clicks> weak_self;

    static void release(gpointer data) { delete static_cast<std::shared_ptr<Clicks>*>(data); }

    static void on_notify_reply(GObject* source, GAsyncResult* result, gpointer data)
    {
        std::unique_ptr<std::shared_ptr<Clicks>> clicks(static_cast<std::shared_ptr<Clicks>*>(data));
        GError* raw_error = nullptr;
        std::unique_ptr<GDBusMessage, UnrefObject> reply(
            g_dbus_connection_send_message_with_reply_finish(G_DBUS_CONNECTION(source), result, &raw_error));
        std::unique_ptr<GError, FreeError> error(raw_error);
        if (!reply || g_dbus_message_get_message_type(reply.get()) != G_DBUS_MESSAGE_TYPE_METHOD_RETURN)
            return;
        GVariant* body = g_dbus_message_get_body(reply.get());
        const char* sender = g_dbus_message_get_sender(reply.get());
        if (!body || !sender || !g_variant_is_of_type(body, G_VARIANT_TYPE("(u)")))
            return;
        guint32 id = 0;
        g_variant_get(body, "(u)", &id);
        std::lock_guard lock((*clicks)->mutex);
        (*clicks)->posted.emplace(sender, id);
    }

    static void on_signal(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* signal,
                          GVariant* parameters, gpointer data)
    {
        Clicks& clicks = **static_cast<std::shared_ptr<Clicks>*>(data);
        if (!sender)
            return;
        const std::string_view name = signal;
        guint32 id = 0;
        const gchar* action = nullptr;
        bool clicked = false;
        if (name == "ActionInvoked" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
            g_variant_get(parameters, "(u&s)", &id, &action);
            std::lock_guard lock(clicks.mutex);
            clicked = !clicks.ended && g_strcmp0(action, kDefaultAction) == 0 && clicks.posted.count({sender, id});
        } else if (name == "NotificationClosed" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
            guint32 reason = 0;
            g_variant_get(parameters, "(uu)", &id, &reason);
            std::lock_guard lock(clicks.mutex);
            clicks.posted.erase({sender, id});
        }
        // Outside the lock: the handler shows a window and talks to the page.
        if (clicked)
            clicks.on_click(id);
    }
};

std::string escape_notification_markup(const std::string& text)
{
    std::unique_ptr<gchar, FreeText> escaped(g_markup_escape_text(text.data(), static_cast<gssize>(text.size())));
    return escaped ? std::string(escaped.get()) : std::string();
}

DesktopNotifier::DesktopNotifier(ClickHandler on_click)
{
    if (!on_click)
        return;
    m_clicks = std::make_shared<Clicks>(std::move(on_click));
    m_clicks->weak_self = m_clicks;
}

DesktopNotifier::~DesktopNotifier()
{
    if (m_clicks)
        m_clicks->unsubscribe();
}

std::optional<NotificationCapabilities> DesktopNotifier::capabilities()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_capabilities)
            return m_capabilities;
    }
    auto bus = session_bus();
    if (!bus)
        return std::nullopt;
    GError* raw_error = nullptr;
    std::unique_ptr<GVariant, UnrefVariant> reply(g_dbus_connection_call_sync(
        bus.get(), kService, kObjectPath, kInterface, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
        G_DBUS_CALL_FLAGS_NONE, kCapabilitiesTimeoutMs, nullptr, &raw_error));
    std::unique_ptr<GError, FreeError> error(raw_error);
    if (!reply)
        return std::nullopt;
    NotificationCapabilities found;
    GVariantIter* iter = nullptr;
    const gchar* capability = nullptr;
    g_variant_get(reply.get(), "(as)", &iter);
    while (g_variant_iter_loop(iter, "&s", &capability)) {
        found.body_markup = found.body_markup || g_strcmp0(capability, "body-markup") == 0;
        found.actions = found.actions || g_strcmp0(capability, "actions") == 0;
    }
    g_variant_iter_free(iter);
    std::lock_guard lock(m_mutex);
    m_capabilities = found;
    return found;
}

void DesktopNotifier::notify(const std::string& title, const std::string& body)
{
    auto bus = session_bus();
    if (!bus)
        return;
    const auto caps = capabilities();
    // When the capabilities are unknown the body is escaped anyway: a plain-text server then shows
    // an entity, which is better than a markup server loading a remote image.
    const bool escape = caps ? caps->body_markup : true;
    const bool with_action = m_clicks && caps && caps->actions;
    std::string shown = escape ? escape_notification_markup(body) : body;
    if (!g_utf8_validate(shown.data(), static_cast<gssize>(shown.size()), nullptr)) {
        std::unique_ptr<gchar, FreeText> valid(g_utf8_make_valid(shown.data(), static_cast<gssize>(shown.size())));
        shown = valid.get();
    }
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    if (with_action) {
        g_variant_builder_add(&actions, "s", kDefaultAction);
        g_variant_builder_add(&actions, "s", kDefaultActionLabel);
    }
    // The icon is named by the installed theme icon, and the desktop entry lets the server group
    // the reminders under the program and show its icon where the icon name is not honoured.
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(kAppIdentifier));
    GVariant* parameters = g_variant_new("(susssasa{sv}i)", kAppName, 0u, kAppIdentifier, title.c_str(),
                                         shown.c_str(), &actions, &hints, -1);
    if (!with_action) {
        // No callback: the message is sent with "no reply expected", so nothing waits for the server.
        g_dbus_connection_call(bus.get(), kService, kObjectPath, kInterface, "Notify", parameters, nullptr,
                               G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
        g_dbus_connection_flush(bus.get(), nullptr, nullptr, nullptr);
        return;
    }
    // The id comes back in the reply, which is read on the default main context together with the
    // reply's sender: the one peer whose clicks on this id count.
    m_clicks->subscribe(bus.get());
    std::unique_ptr<GDBusMessage, UnrefObject> message(
        g_dbus_message_new_method_call(kService, kObjectPath, kInterface, "Notify"));
    g_dbus_message_set_body(message.get(), parameters);
    g_dbus_connection_send_message_with_reply(bus.get(), message.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE, -1, nullptr,
                                              nullptr, &Clicks::on_notify_reply,
                                              new std::shared_ptr<Clicks>(m_clicks));
}

} // namespace terrace
