#include "desktop/notifications.h"

#include <memory>

#include <gio/gio.h>

namespace terrace {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kObjectPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr const char* kAppName = "看台 Terrace";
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

std::unique_ptr<GDBusConnection, UnrefObject> session_bus()
{
    GError* raw_error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error);
    std::unique_ptr<GError, FreeError> error(raw_error);
    return std::unique_ptr<GDBusConnection, UnrefObject>(bus);
}

} // namespace

std::string escape_notification_markup(const std::string& text)
{
    std::unique_ptr<gchar, FreeText> escaped(g_markup_escape_text(text.data(), static_cast<gssize>(text.size())));
    return escaped ? std::string(escaped.get()) : std::string();
}

std::optional<bool> DesktopNotifier::body_markup()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_body_markup)
            return m_body_markup;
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
    bool markup = false;
    GVariantIter* iter = nullptr;
    const gchar* capability = nullptr;
    g_variant_get(reply.get(), "(as)", &iter);
    while (g_variant_iter_loop(iter, "&s", &capability))
        markup = markup || g_strcmp0(capability, "body-markup") == 0;
    g_variant_iter_free(iter);
    std::lock_guard lock(m_mutex);
    m_body_markup = markup;
    return markup;
}

void DesktopNotifier::notify(const std::string& title, const std::string& body)
{
    auto bus = session_bus();
    if (!bus)
        return;
    // When the capabilities are unknown the body is escaped anyway: a plain-text server then shows
    // an entity, which is better than a markup server loading a remote image.
    const bool escape = body_markup().value_or(true);
    std::string shown = escape ? escape_notification_markup(body) : body;
    if (!g_utf8_validate(shown.data(), static_cast<gssize>(shown.size()), nullptr)) {
        std::unique_ptr<gchar, FreeText> valid(g_utf8_make_valid(shown.data(), static_cast<gssize>(shown.size())));
        shown = valid.get();
    }
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    GVariant* parameters = g_variant_new("(susssasa{sv}i)", kAppName, 0u, "", title.c_str(), shown.c_str(), &actions,
                                         &hints, -1);
    // No callback: the message is sent with "no reply expected", so nothing waits for the server.
    g_dbus_connection_call(bus.get(), kService, kObjectPath, kInterface, "Notify", parameters, nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    g_dbus_connection_flush(bus.get(), nullptr, nullptr, nullptr);
}

} // namespace terrace
