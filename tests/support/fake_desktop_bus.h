#pragma once
// Stand-ins for the desktop's services on the private session bus of a test run
// (dbus-run-session): a notification daemon that records every Notify call, and a
// StatusNotifierWatcher that lets tray icons register. They run on a thread of their own with
// their own main context and their own bus connection, so the code under test reaches them
// exactly as it would reach the real ones.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gio/gio.h>

namespace terrace::testing {

inline bool have_session_bus()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address && *address;
}

struct RecordedNotification {
    std::string app_name;
    std::string summary;
    std::string body;
};

class FakeDesktopBus {
public:
    struct Options {
        bool notifications = true;
        bool body_markup = true;        // advertised in GetCapabilities
        bool status_notifier_watcher = false;
    };

    explicit FakeDesktopBus(Options options) : m_options(options)
    {
        m_thread = std::thread([this] { run(); });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_ready; });
    }
    FakeDesktopBus() : FakeDesktopBus(Options{}) {}

    ~FakeDesktopBus()
    {
        g_main_context_invoke(m_context, [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        }, m_loop);
        m_thread.join();
    }

    // Whether every requested bus name was acquired.
    bool ready() const { return m_owned == m_wanted; }

    std::vector<RecordedNotification> notifications()
    {
        std::lock_guard lock(m_mutex);
        return m_notifications;
    }
    bool wait_for_notifications(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_notifications.size() >= count; });
    }

    // Bus names of the items registered with the watcher.
    std::vector<std::string> registered_items()
    {
        std::lock_guard lock(m_mutex);
        return m_items;
    }
    bool wait_for_items(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_items.size() >= count; });
    }

private:
    static constexpr const char* kNotificationsXml =
        "<node><interface name='org.freedesktop.Notifications'>"
        "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
        "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
        "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
        "<arg type='u' direction='out'/></method>"
        "<method name='GetServerInformation'><arg type='s' direction='out'/><arg type='s' direction='out'/>"
        "<arg type='s' direction='out'/><arg type='s' direction='out'/></method>"
        "</interface></node>";
    static constexpr const char* kWatcherXml =
        "<node><interface name='org.kde.StatusNotifierWatcher'>"
        "<method name='RegisterStatusNotifierItem'><arg type='s' direction='in'/></method>"
        "<method name='RegisterStatusNotifierHost'><arg type='s' direction='in'/></method>"
        "<property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
        "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
        "<property name='ProtocolVersion' type='i' access='read'/>"
        "<signal name='StatusNotifierItemRegistered'><arg type='s'/></signal>"
        "</interface></node>";

    void run()
    {
        m_context = g_main_context_new();
        g_main_context_push_thread_default(m_context);
        m_loop = g_main_loop_new(m_context, FALSE);
        GError* error = nullptr;
        GDBusConnection* bus = nullptr;
        if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            bus = g_dbus_connection_new_for_address_sync(
                address,
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &error);
        g_clear_error(&error);
        std::vector<guint> owners;
        std::vector<guint> objects;
        if (bus) {
            if (m_options.notifications)
                serve(bus, kNotificationsXml, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                      owners, objects);
            if (m_options.status_notifier_watcher)
                serve(bus, kWatcherXml, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher", owners, objects);
        }
        // Wait until every name is ours (or refused) before the test goes on.
        while (bus && m_owned + m_refused < m_wanted)
            g_main_context_iteration(m_context, TRUE);
        {
            std::lock_guard lock(m_mutex);
            m_ready = true;
        }
        m_changed.notify_all();
        g_main_loop_run(m_loop);
        for (guint id : owners)
            g_bus_unown_name(id);
        for (guint id : objects)
            g_dbus_connection_unregister_object(bus, id);
        if (bus) {
            g_dbus_connection_flush_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        g_main_loop_unref(m_loop);
        g_main_context_pop_thread_default(m_context);
        g_main_context_unref(m_context);
    }

    void serve(GDBusConnection* bus, const char* xml, const char* path, const char* name, std::vector<guint>& owners,
               std::vector<guint>& objects)
    {
        static const GDBusInterfaceVTable vtable = {&FakeDesktopBus::on_call, &FakeDesktopBus::on_get_property,
                                                    nullptr, {}};
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
        objects.push_back(g_dbus_connection_register_object(bus, path, node->interfaces[0], &vtable, this, nullptr,
                                                            nullptr));
        g_dbus_node_info_unref(node);
        ++m_wanted;
        owners.push_back(g_bus_own_name_on_connection(
            bus, name, G_BUS_NAME_OWNER_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, gpointer self) { ++static_cast<FakeDesktopBus*>(self)->m_owned; },
            [](GDBusConnection*, const gchar*, gpointer self) { ++static_cast<FakeDesktopBus*>(self)->m_refused; },
            this, nullptr));
    }

    static void on_call(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* self = static_cast<FakeDesktopBus*>(data);
        const std::string name = method;
        if (name == "GetCapabilities") {
            GVariantBuilder caps;
            g_variant_builder_init(&caps, G_VARIANT_TYPE("as"));
            g_variant_builder_add(&caps, "s", "body");
            if (self->m_options.body_markup)
                g_variant_builder_add(&caps, "s", "body-markup");
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", &caps));
        } else if (name == "Notify") {
            const gchar* app = nullptr;
            const gchar* summary = nullptr;
            const gchar* body = nullptr;
            g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app, nullptr, nullptr, &summary, &body, nullptr,
                          nullptr, nullptr);
            {
                std::lock_guard lock(self->m_mutex);
                self->m_notifications.push_back({app, summary, body});
            }
            self->m_changed.notify_all();
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 1u));
        } else if (name == "GetServerInformation") {
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "fake", "terrace", "1", "1.2"));
        } else if (name == "RegisterStatusNotifierItem") {
            const gchar* item = nullptr;
            g_variant_get(parameters, "(&s)", &item);
            // An item may register with its object path; the bus name is then the sender's.
            std::string service = item && item[0] == '/' ? std::string(sender) : std::string(item ? item : "");
            {
                std::lock_guard lock(self->m_mutex);
                self->m_items.push_back(service);
            }
            self->m_changed.notify_all();
            g_dbus_method_invocation_return_value(invocation, nullptr);
        } else {
            g_dbus_method_invocation_return_value(invocation, nullptr);
        }
    }

    static GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                     GError**, gpointer data)
    {
        auto* self = static_cast<FakeDesktopBus*>(data);
        const std::string name = property;
        if (name == "RegisteredStatusNotifierItems") {
            GVariantBuilder items;
            g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
            std::lock_guard lock(self->m_mutex);
            for (const auto& item : self->m_items)
                g_variant_builder_add(&items, "s", item.c_str());
            return g_variant_builder_end(&items);
        }
        if (name == "IsStatusNotifierHostRegistered")
            return g_variant_new_boolean(TRUE);
        return g_variant_new_int32(0);
    }

    Options m_options;
    std::thread m_thread;
    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    int m_wanted = 0;
    std::atomic<int> m_owned{0};
    std::atomic<int> m_refused{0};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ready = false;
    std::vector<RecordedNotification> m_notifications;
    std::vector<std::string> m_items;
};

} // namespace terrace::testing
