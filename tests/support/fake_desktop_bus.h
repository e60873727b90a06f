/*
 * The constructor starts a service thread that connects to the bus, registers the objects and
 * requests their names before it lets the constructor return. That thread then dispatches incoming
 * calls and signals, appends what it saw to lists under one mutex and wakes waiters through one
 * condition variable; tests take copies or wait for a count. In the other direction, tests send
 * clicks and blocking calls over the same connection from their own thread. The destructor stops
 * the loop and joins the thread, which gives up names, objects and connection on its way out.
 */
#pragma once
// Stand-ins for the desktop's services on the private session bus of a test run
// (dbus-run-session): a notification daemon that records every Notify call and can report a click
// on a notification, and a StatusNotifierWatcher that lets tray icons register, with the calls a
// tray host makes on an item and its dbusmenu. They run on a thread of their own with their own
// main context and their own bus connection, so the code under test reaches them exactly as it
// would reach the real ones.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gio/gio.h>

namespace terrace::testing {

inline bool have_session_bus()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // An address that is set but empty counts as no bus. No connection is tried, so true says only
    // that an address is there.
    return address && *address;
}

struct RecordedNotification {
    std::string app_name;
    std::string app_icon;
    std::string desktop_entry;          // the "desktop-entry" hint; empty when absent
    std::string summary;
    std::string body;
    // Flat pairs as sent, so one action "default" labelled "Open" gives two elements. The keys sit
    // at the even indexes.
    std::vector<std::string> actions;   // key, label, key, label, ...
    std::uint32_t id = 0;               // what Notify returned
};

// Adopts a reference the caller already owns and does not sink a floating one. Wrap results of
// calls that hand over a full reference, not a fresh g_variant_new().
struct VariantUnref {
    void operator()(GVariant* value) const
    {
        if (value)
            g_variant_unref(value);
    }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

// One entry of a dbusmenu layout: its id and properties, its children in order.
struct MenuEntry {
    // The defaults stay in place for properties the reply leaves out: empty label and type, and
    // enabled.
    std::int32_t id = 0;
    std::string label;
    std::string type;
    bool enabled = true;
};

class FakeDesktopBus {
public:
    struct Options {
        // A service switched off here is not registered and its name is not requested, so it does
        // not count in m_wanted either.
        bool notifications = true;
        bool body_markup = true;        // advertised in GetCapabilities
        bool status_notifier_watcher = false;
        bool actions = false;           // advertised in GetCapabilities
    };

    explicit FakeDesktopBus(Options options) : m_options(options)
    {
        // Started in the body, not in the initializer list, because run() uses members declared
        // after m_thread, such as the mutex and the lists, which must be constructed first.
        m_thread = std::thread([this] { run(); });
        std::unique_lock lock(m_mutex);
        // Returning only after m_ready also makes m_context, m_loop, m_bus and m_wanted, written
        // by the service thread before it took the mutex, visible to the test without further
        // locking.
        m_changed.wait(lock, [this] { return m_ready; });
    }
    // Delegates instead of giving the other constructor a default argument: GCC and Clang refuse
    // Options{} there, because the member initializers of a nested class are not usable until the
    // enclosing class is complete.
    FakeDesktopBus() : FakeDesktopBus(Options{}) {}

    ~FakeDesktopBus()
    {
        // The service thread owns the context from its push on, so the quit is queued and runs
        // from inside the loop. A direct g_main_loop_quit() could come before g_main_loop_run()
        // and be lost, and the join below would then hang.
        g_main_context_invoke(m_context, [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        }, m_loop);
        // The thread uses the members until run() returns, so it must have ended before they are
        // destroyed.
        m_thread.join();
    }

    // Whether every requested bus name was acquired.
    bool ready() const { return m_owned == m_wanted; }

    std::vector<RecordedNotification> notifications()
    {
        // Returns a copy, since the service thread may append to the list as soon as the lock is
        // released.
        std::lock_guard lock(m_mutex);
        return m_notifications;
    }
    bool wait_for_notifications(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        // The count is a total since construction, as the list is never cleared. To wait for one
        // more after two have been recorded, pass 3; passing 1 returns true at once. False means
        // the time ran out.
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

    // Names of the tray item signals (NewToolTip, ...) received so far, in order.
    std::vector<std::string> item_signals()
    {
        std::lock_guard lock(m_mutex);
        return m_item_signals;
    }
    // Works whatever the options are, because run() subscribes to the item signals whenever it has
    // a connection. Signals of all items land in one list, so with several items the count covers
    // them together.
    bool wait_for_item_signals(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_item_signals.size() >= count; });
    }

    // The user clicks notification `id` (the action `key`): the server reports the action, then
    // closes the notification, as servers do; to every listener, or only to the bus name
    // `destination`, which receives it whatever its match rules say. Any thread.
    void click_notification(std::uint32_t id, const std::string& key = "default", const char* destination = nullptr)
    {
        g_dbus_connection_emit_signal(m_bus, destination, "/org/freedesktop/Notifications",
                                      "org.freedesktop.Notifications", "ActionInvoked",
                                      g_variant_new("(us)", id, key.c_str()), nullptr);
        g_dbus_connection_emit_signal(m_bus, destination, "/org/freedesktop/Notifications",
                                      "org.freedesktop.Notifications", "NotificationClosed",
                                      g_variant_new("(uu)", id, 2u), nullptr);
        // Messages are written by GDBus in the background; the flush blocks until both signals
        // have left this connection. It does not wait for the client to handle them, so the test
        // still has to wait for the effect.
        g_dbus_connection_flush_sync(m_bus, nullptr, nullptr);
    }

    // A blocking call from this stand-in's own connection, as a tray host makes it; the answer, or
    // null with the error text in `error`. Never from the thread that serves the callee.
    VariantPtr call(const std::string& destination, const std::string& path, const std::string& interface,
                    const std::string& method, GVariant* parameters, std::string* error = nullptr)
    {
        GError* raw = nullptr;
        // Gives up after 5000 ms. A floating `parameters` value, as g_variant_new() returns it, is
        // consumed by the call, so callers can build it in place and need not free it.
        GVariant* reply = g_dbus_connection_call_sync(m_bus, destination.c_str(), path.c_str(), interface.c_str(),
                                                      method.c_str(), parameters, nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                      5000, nullptr, &raw);
        // On failure the reply is null, so the returned pointer is empty. On success `error` is
        // left untouched, so test the pointer and not the text.
        if (raw) {
            if (error)
                *error = raw->message;
            g_error_free(raw);
        }
        return VariantPtr(reply);
    }

    // One property of a tray item, unboxed.
    VariantPtr item_property(const std::string& service, const std::string& name)
    {
        auto reply = call(service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                          g_variant_new("(ss)", "org.kde.StatusNotifierItem", name.c_str()));
        if (!reply)
            return nullptr;
        // Properties.Get answers with the value boxed in a variant. Reading "(v)" yields a new
        // reference to the inner value, which stays valid after the reply is released.
        GVariant* boxed = nullptr;
        g_variant_get(reply.get(), "(v)", &boxed);
        return VariantPtr(boxed);
    }

    // The top level of the item's menu as GetLayout returns it; nothing on failure.
    std::optional<std::vector<MenuEntry>> menu_layout(const std::string& service, const std::string& menu_path)
    {
        // Asks for the children of the root item 0, one level deep. The empty name list asks for
        // all properties.
        auto reply = call(service, menu_path, "com.canonical.dbusmenu", "GetLayout",
                          g_variant_new("(ii@as)", 0, 1, g_variant_new_strv(nullptr, 0)));
        if (!reply)
            return std::nullopt;
        std::vector<MenuEntry> entries;
        guint revision = 0;
        GVariant* root = nullptr;
        // The "@" hands out the root tuple as a new reference, hence the owner on the next line.
        // Its members are id, properties and children, so the children are at index 2.
        g_variant_get(reply.get(), "(u@(ia{sv}av))", &revision, &root);
        VariantPtr root_owner(root);
        GVariant* children = g_variant_get_child_value(root, 2);
        VariantPtr children_owner(children);
        for (gsize i = 0; i < g_variant_n_children(children); ++i) {
            // The children have type "av": each element is a variant box around an (ia{sv}av)
            // tuple, so it takes two steps, and two references, to reach the tuple.
            VariantPtr boxed(g_variant_get_child_value(children, i));
            VariantPtr child(g_variant_get_variant(boxed.get()));
            MenuEntry entry;
            GVariant* properties = nullptr;
            GVariant* grandchildren = nullptr;
            g_variant_get(child.get(), "(i@a{sv}@av)", &entry.id, &properties, &grandchildren);
            VariantPtr properties_owner(properties);
            VariantPtr grandchildren_owner(grandchildren);
            // "&s" lends a pointer into `properties`. The text is copied into the entry before
            // properties_owner releases it at the end of this round.
            const gchar* text = nullptr;
            if (g_variant_lookup(properties, "label", "&s", &text))
                entry.label = text;
            if (g_variant_lookup(properties, "type", "&s", &text))
                entry.type = text;
            // g_variant_lookup() writes a gboolean, which is an int, so it needs this variable and
            // cannot write into the bool field directly.
            gboolean enabled = TRUE;
            if (g_variant_lookup(properties, "enabled", "b", &enabled))
                entry.enabled = enabled;
            entries.push_back(entry);
        }
        return entries;
    }

    // Clicks the menu entry with `label`, as a host does; false when there is none or the call fails.
    bool click_menu_entry(const std::string& service, const std::string& menu_path, const std::string& label)
    {
        // The layout is fetched anew for each click, so the id sent belongs to the menu as it is
        // now, even if the application has rebuilt it since the last call.
        const auto layout = menu_layout(service, menu_path);
        if (!layout)
            return false;
        // The first entry with the label wins and later duplicates are not reached. Event returns
        // no values, but a successful call still gives an empty tuple, so non-null means success.
        for (const MenuEntry& entry : *layout)
            if (entry.label == label)
                return call(service, menu_path, "com.canonical.dbusmenu", "Event",
                            g_variant_new("(isvu)", entry.id, "clicked", g_variant_new_int32(0), 0u)) != nullptr;
        return false;
    }

private:
    // GDBus checks incoming calls against this description before on_call() sees them, so the
    // format strings there must agree with the argument types here. Change both together.
    static constexpr const char* kNotificationsXml =
        "<node><interface name='org.freedesktop.Notifications'>"
        "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
        "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
        "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
        "<arg type='u' direction='out'/></method>"
        "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
        "<signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>"
        "<signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>"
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
        // Subscriptions, object registrations and name requests deliver their callbacks to the
        // context that is the thread's default when they are made. The push must therefore come
        // before them, or the callbacks would go to the main context of the test.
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
        // The reason for a failed connection is dropped. `bus` is then null, the serving steps are
        // skipped, and the loop still runs so that the destructor can stop it as usual.
        g_clear_error(&error);
        std::vector<guint> owners;
        std::vector<guint> objects;
        m_bus = bus;
        guint item_signals = 0;
        if (bus) {
            item_signals = g_dbus_connection_signal_subscribe(
                bus, nullptr, "org.kde.StatusNotifierItem", nullptr, nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal, GVariant*,
                   gpointer self) {
                    auto* fake = static_cast<FakeDesktopBus*>(self);
                    {
                        // The inner scope releases the mutex before the notify, so a woken waiter
                        // does not block on it straight away.
                        std::lock_guard lock(fake->m_mutex);
                        fake->m_item_signals.push_back(signal);
                    }
                    fake->m_changed.notify_all();
                },
                this, nullptr);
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
        // Clean-up runs on the service thread while its context is still the default. `bus` can be
        // used without a check for the two lists, because they are filled only when there is a
        // connection.
        for (guint id : owners)
            g_bus_unown_name(id);
        for (guint id : objects)
            g_dbus_connection_unregister_object(bus, id);
        if (bus) {
            g_dbus_connection_signal_unsubscribe(bus, item_signals);
            g_dbus_connection_flush_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        g_main_loop_unref(m_loop);
        g_main_context_pop_thread_default(m_context);
        g_main_context_unref(m_context);
    }

    // Registers the object before requesting the name, so a client that calls as soon as the name
    // appears finds the object in place. Both services share one handler table, and on_call()
    // tells methods apart by name alone, so method names must not clash between the two
    // descriptions.
    void serve(GDBusConnection* bus, const char* xml, const char* path, const char* name, std::vector<guint>& owners,
               std::vector<guint>& objects)
    {
        static const GDBusInterfaceVTable vtable = {&FakeDesktopBus::on_call, &FakeDesktopBus::on_get_property,
                                                    nullptr, {}};
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
        objects.push_back(g_dbus_connection_register_object(bus, path, node->interfaces[0], &vtable, this, nullptr,
                                                            nullptr));
        // The registration keeps its own reference to the interface description, so the parsed
        // node can be released here.
        g_dbus_node_info_unref(node);
        // Each name is answered by one of the two callbacks below. With two names wanted, one
        // owned and one refused, 1 + 1 reaches 2 and run() goes on, while ready() compares 1 with
        // 2 and returns false.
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
            if (self->m_options.actions)
                g_variant_builder_add(&caps, "s", "actions");
            // Building the tuple consumes the builder, so it needs no clearing.
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", &caps));
        } else if (name == "Notify") {
            const gchar* app = nullptr;
            const gchar* icon = nullptr;
            const gchar* summary = nullptr;
            const gchar* body = nullptr;
            GVariant* actions = nullptr;
            GVariant* hints = nullptr;
            // The "&s" strings are borrowed from `parameters`, while "@as" and "@a{sv}" give new
            // references that are released below. The null targets skip the second argument and
            // the last one.
            g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app, nullptr, &icon, &summary, &body, &actions,
                          &hints, nullptr);
            // Filled by position, so the order must follow the fields of RecordedNotification. The
            // two empty braces are the desktop entry and the actions, set below.
            RecordedNotification recorded{app, icon, {}, summary, body, {}, ++self->m_last_id};
            const gchar* entry = nullptr;
            if (g_variant_lookup(hints, "desktop-entry", "&s", &entry))
                recorded.desktop_entry = entry;
            g_variant_unref(hints);
            gsize count = 0;
            // Only the array is allocated; its strings belong to `actions`. They are copied first,
            // then the array is freed with g_free() and the variant released.
            const gchar** keys = g_variant_get_strv(actions, &count);
            recorded.actions.assign(keys, keys + count);
            g_free(keys);
            g_variant_unref(actions);
            // The reply is queued before the test learns of the call, so a click the test sends
            // next reaches the client after the id.
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", recorded.id));
            {
                std::lock_guard lock(self->m_mutex);
                self->m_notifications.push_back(recorded);
            }
            self->m_changed.notify_all();
        } else if (name == "GetServerInformation") {
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "fake", "terrace", "1", "1.2"));
        } else if (name == "RegisterStatusNotifierItem") {
            // Registering as "/StatusNotifierItem" from the connection ":1.42" records ":1.42";
            // any other text is recorded as sent.
            const gchar* item = nullptr;
            g_variant_get(parameters, "(&s)", &item);
            // An item may register with its object path; the bus name is then the sender's.
            std::string service = item && item[0] == '/' ? std::string(sender) : std::string(item ? item : "");
            {
                std::lock_guard lock(self->m_mutex);
                self->m_items.push_back(service);
            }
            self->m_changed.notify_all();
            // Answered after recording, unlike Notify, so once the item has its answer
            // registered_items() already contains it.
            g_dbus_method_invocation_return_value(invocation, nullptr);
        } else {
            // The remaining methods, CloseNotification and RegisterStatusNotifierHost, get an
            // empty answer and leave no record. A method added with an out argument needs a branch
            // of its own, as an empty answer would not match its description.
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
        // True from the start, without any host having registered, so an item that asks finds a
        // tray to show itself in.
        if (name == "IsStatusNotifierHostRegistered")
            return g_variant_new_boolean(TRUE);
        // ProtocolVersion, the one property left in the watcher's description; the notification
        // interface has none.
        return g_variant_new_int32(0);
    }

    Options m_options;
    std::thread m_thread;
    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    GDBusConnection* m_bus = nullptr;
    std::uint32_t m_last_id = 0;   // the service thread's alone
    // A plain int is enough: the service thread changes it only before m_ready is set. The two
    // counters below are atomic because ready() reads them without the mutex and a name can still
    // be lost later.
    int m_wanted = 0;
    std::atomic<int> m_owned{0};
    std::atomic<int> m_refused{0};
    // Guards m_ready and the three lists.
    std::mutex m_mutex;
    // Shared by all waiters, each with its own condition, so changes are announced with
    // notify_all(); waking a single thread could pick one whose condition still fails.
    std::condition_variable m_changed;
    bool m_ready = false;
    std::vector<RecordedNotification> m_notifications;
    std::vector<std::string> m_items;
    std::vector<std::string> m_item_signals;
};

} // namespace terrace::testing
