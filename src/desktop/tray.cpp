/*
 * Publishes a tray item and its menu on the session bus and keeps both current. Tray::create
 * builds the menu, decodes the icon and then asks for a bus name; callbacks on the main context do
 * the rest, exporting the item when the bus arrives and registering it when the tray watcher is
 * seen. Clicks go to the handlers of tray_actions, which act through desktop_controls.
 * start_tray_updater computes texts on a worker and posts them to apply. Tray's members carry no
 * lock, so they belong to the main thread.
 */
#include "desktop/tray.h"

#include <atomic>
#include <stdexcept>
#include <unistd.h>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <libdbusmenu-glib/client.h>
#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>

#include "base/logger.h"
#include "desktop/interval_loop.h"
#include "desktop/notifications.h"
#include "match/kickoff.h"
#include "shell/app_icon.h"
#include "shell/application.h"
#include "shell/main_thread.h"

namespace terrace {

namespace {

constexpr const char* kTrayId = "main-tray";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr auto kTrayPeriod = std::chrono::seconds(30);

// GDBus checks requests against this description before it calls on_get_property or
// on_method_call, so a property needs both an entry here and a branch there. The types must agree
// exactly: WindowId is declared i and answered with an int32, ToolTip is (sa(iiay)ss) and answered
// by tooltip_value.
constexpr const char* kItemXml = R"XML(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)XML";

// Each tray of the process gets a name of its own, as the item naming convention asks.
std::atomic<unsigned> g_tray_serial{0};

// The embedded icon as StatusNotifierItem pixmaps: ARGB32 pixels in network byte order.
GVariant* icon_pixmaps()
{
    if (kAppIconPngSize == 0)
        throw std::runtime_error("应用图标未配置");
    auto loader = shell::adopt(gdk_pixbuf_loader_new());
    const bool loaded = gdk_pixbuf_loader_write(loader.get(), kAppIconPng, kAppIconPngSize, nullptr) &&
                        gdk_pixbuf_loader_close(loader.get(), nullptr);
    // The pixbuf belongs to the loader, so the loader has to live until the pixels are copied.
    GdkPixbuf* pixbuf = loaded ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
    // The copy loop reads one byte per channel in red, green, blue order, so any other layout is
    // refused.
    if (!pixbuf || gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB ||
        gdk_pixbuf_get_bits_per_sample(pixbuf) != 8)
        throw std::runtime_error("应用图标未配置");
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    // A row may end in padding, so rows are found by stride, not by width times channels: 3 pixels
    // of 3 channels fill 9 bytes, but the stride can be 12.
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
    std::string argb;
    argb.reserve(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const guint8* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            const guint8* px = row + static_cast<std::ptrdiff_t>(x) * channels;
            // Alpha moves from last to first, and an image without it counts as opaque. The RGBA
            // bytes 10, 20, 30, 255 become 255, 10, 20, 30.
            argb += static_cast<char>(alpha ? px[3] : 0xFF);
            argb.append(reinterpret_cast<const char*>(px), 3);
        }
    }
    // The array copies the bytes, so argb may go out of scope. The new variant is floating and the
    // builder takes it over, so it needs no unref.
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    GVariantBuilder pixmaps;
    g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
    g_variant_builder_add(&pixmaps, "(ii@ay)", width, height, bytes);
    return g_variant_ref_sink(g_variant_builder_end(&pixmaps));
}

} // namespace

void show_main_window(shell::Application& app)
{
    // The window is looked up inside the work, so the lookup happens on the main thread too. The
    // lambda holds app by reference, so app has to outlive the posted work.
    auto work = [&app] {
        shell::Window* main = app.find_window("main");
        if (!main)
            return;
        for (const char* action : {"unminimize", "show", "set_focus"}) {
            // Each action has its own try, so a failed unminimize does not stop show and
            // set_focus.
            try {
                main->act(action);
            } catch (const std::exception&) {
            }
        }
    };
    if (shell::on_main_thread())
        work();
    else
        app.post_to_main(work);
}

void on_notification_clicked(shell::Application& app, std::uint32_t id)
{
    show_main_window(app);
    app.emit_to("main", kNotificationActionEvent, {{"id", id}, {"action", "default"}});
}

DesktopControls desktop_controls(shell::Application& app)
{
    return {[&app] { show_main_window(app); }, [&app](int code) { app.exit_process(code); }};
}

// The process id and the serial keep names apart: the first tray of process 4321 is
// org.kde.StatusNotifierItem-4321-1. The tooltip starts as the plain title, so a first pass with
// no match to show announces no change.
Tray::Tray(shell::Application& app)
    : m_app(app),
      m_bus_name("org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-" + std::to_string(++g_tray_serial)),
      m_tooltip(kTrayTitle)
{
}

std::shared_ptr<Tray> Tray::create(shell::Application& app)
{
    // The private constructor rules out make_shared. A shared owner must exist before publishing,
    // because register_with_watcher calls weak_from_this.
    std::shared_ptr<Tray> tray(new Tray(app));
    tray->build_menu();
    // Decoded before publishing, so when this throws no bus name has been requested yet, and
    // on_get_property can count on a non-null value.
    tray->m_icon_pixmaps = icon_pixmaps();
    tray->publish();
    return tray;
}

void Tray::build_menu()
{
    m_root = shell::adopt(dbusmenu_menuitem_new());
    struct Entry {
        const char* id;   // nullptr: a separator
        const char* text;
        bool enabled;
    };
    const Entry entries[] = {
        {"live", kLivePlaceholder, false},
        {nullptr, nullptr, false},
        {"overview", "今日概览", true},
        {"scores", "比分", true},
        {"show", "显示窗口", true},
        {nullptr, nullptr, false},
        {"quit", "退出", true},
    };
    for (const Entry& entry : entries) {
        auto item = shell::adopt(dbusmenu_menuitem_new());
        if (!entry.id) {
            dbusmenu_menuitem_property_set(item.get(), DBUSMENU_MENUITEM_PROP_TYPE, DBUSMENU_CLIENT_TYPES_SEPARATOR);
        } else {
            dbusmenu_menuitem_property_set(item.get(), DBUSMENU_MENUITEM_PROP_LABEL,
                                           dbusmenu_label(entry.text).c_str());
            dbusmenu_menuitem_property_set_bool(item.get(), DBUSMENU_MENUITEM_PROP_ENABLED, entry.enabled);
            // The signal keeps a plain pointer to the binding. Each binding is allocated
            // separately, so its address stays the same when m_bindings grows.
            auto binding = std::make_unique<ItemBinding>(ItemBinding{this, entry.id});
            g_signal_connect(item.get(), DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(on_item_activated),
                             binding.get());
            m_bindings.push_back(std::move(binding));
            if (std::string_view(entry.id) == "live")
                m_live_item = item.get();
        }
        dbusmenu_menuitem_child_append(m_root.get(), item.get());   // the root takes its own reference
    }
}

void Tray::publish()
{
    // The menu server connects to the bus by itself, asynchronously.
    m_menu_server = shell::adopt(dbusmenu_server_new(kTrayMenuPath));
    dbusmenu_server_set_root(m_menu_server.get(), m_root.get());
    // Owning the name connects asynchronously too; the item object is exported once the bus is
    // there, before the name is taken, so a watcher that asks at once finds it.
    m_owner_id = g_bus_own_name(G_BUS_TYPE_SESSION, m_bus_name.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, &on_bus_acquired,
                                nullptr, &on_name_lost, this, nullptr);
}

Tray::~Tray()
{
    // The watch ends first so that no new registration starts, and the object is unregistered
    // while m_bus is still held. An id of zero means that step was never reached, for example when
    // the icon could not be decoded.
    if (m_watch_id)
        g_bus_unwatch_name(m_watch_id);
    if (m_object_id)
        g_dbus_connection_unregister_object(m_bus, m_object_id);
    if (m_owner_id)
        g_bus_unown_name(m_owner_id);
    if (m_bus)
        g_object_unref(m_bus);
    m_menu_server.reset();
    // The bindings die with the tray; no activation may reach them after this.
    if (m_root)
        for (GList* node = dbusmenu_menuitem_get_children(m_root.get()); node; node = node->next)
            g_signal_handlers_disconnect_matched(node->data, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                                 reinterpret_cast<gpointer>(&on_item_activated), nullptr);
    // Released after the object is unregistered, since IconPixmap reads hand out this value.
    if (m_icon_pixmaps)
        g_variant_unref(m_icon_pixmaps);
}

void Tray::warn_once(const std::string& text)
{
    // All failure paths share this flag and nothing resets it, so only the first problem in the
    // tray's life is logged, even if a later one has another cause.
    if (m_warned)
        return;
    m_warned = true;
    LOG_WARN(log::kTargetLib, text);
}

void Tray::on_bus_acquired(GDBusConnection* bus, const gchar*, gpointer data)
{
    auto* self = static_cast<Tray*>(data);
    static const GDBusInterfaceVTable vtable = {&Tray::on_method_call, &Tray::on_get_property, nullptr, {}};
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kItemXml, nullptr);
    shell::GErrorPtr error;
    GError* raw = nullptr;
    self->m_object_id =
        g_dbus_connection_register_object(bus, kTrayItemPath, node->interfaces[0], &vtable, self, nullptr, &raw);
    error.reset(raw);
    // The registration holds its own reference to the interface description, so the parsed node
    // can go.
    g_dbus_node_info_unref(node);
    // Without the object a host has nothing to read, so the watch is not started and the tray
    // never registers. m_bus stays null, which makes apply skip its signal.
    if (!self->m_object_id) {
        self->warn_once(std::string("系统托盘不可用: ") + (error ? error->message : "cannot export the tray item"));
        return;
    }
    self->m_bus = G_DBUS_CONNECTION(g_object_ref(bus));
    // Watching starts after the export, so the object can already answer when the watcher is told
    // of it. GIO reports the current state once and then each change.
    self->m_watch_id = g_bus_watch_name_on_connection(bus, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                      &on_watcher_appeared, &on_watcher_vanished, self, nullptr);
}

void Tray::on_name_lost(GDBusConnection* bus, const gchar* name, gpointer data)
{
    // Without a bus there is nothing to publish on; with one, the name is held by someone else.
    auto* self = static_cast<Tray*>(data);
    self->warn_once(std::string("系统托盘不可用: ") + (bus ? "总线名称已被占用: " + std::string(name) : "无法连接会话总线"));
}

void Tray::on_watcher_appeared(GDBusConnection* bus, const gchar*, const gchar*, gpointer data)
{
    static_cast<Tray*>(data)->register_with_watcher(bus);
}

void Tray::on_watcher_vanished(GDBusConnection*, const gchar*, gpointer data)
{
    // Called once at start when the desktop has no tray; later, when the tray host restarts, the
    // item registers again as soon as the watcher is back.
    auto* self = static_cast<Tray*>(data);
    // m_registered tells a restart from an absence: after a successful registration the loss is
    // silent, otherwise it earns the warning.
    if (!self->m_registered)
        self->warn_once("系统托盘不可用: 桌面没有 StatusNotifierWatcher，托盘图标不显示");
    self->m_registered = false;
}

void Tray::register_with_watcher(GDBusConnection* bus)
{
    // The reply arrives on the main context; the tray may be gone by then.
    auto* weak = new std::weak_ptr<Tray>(weak_from_this());
    // The watcher's name serves as both bus name and interface name. on_registered runs once
    // whatever the outcome and frees the weak pointer; -1 selects the default timeout.
    g_dbus_connection_call(bus, kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                           g_variant_new("(s)", m_bus_name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                           &on_registered, weak);
}

void Tray::on_registered(GObject* bus, GAsyncResult* result, gpointer weak_self)
{
    // Taking ownership first frees the heap-held weak pointer on every return path.
    std::unique_ptr<std::weak_ptr<Tray>> weak(static_cast<std::weak_ptr<Tray>*>(weak_self));
    GError* raw = nullptr;
    // The call is finished even if the tray is gone, so that its reply or error is released.
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &raw);
    shell::GErrorPtr error(raw);
    if (reply)
        g_variant_unref(reply);
    auto self = weak->lock();
    if (!self)
        return;
    // After an error m_registered is left as it was, and the next attempt comes only when the
    // watcher appears again.
    if (error)
        self->warn_once(std::string("系统托盘不可用: ") + error->message);
    else
        self->m_registered = true;
}

void Tray::on_item_activated(DbusmenuMenuitem* item, guint, gpointer data)
{
    // A host may send a click to a disabled item; the menu offers nothing there.
    if (!dbusmenu_menuitem_property_get_bool(item, DBUSMENU_MENUITEM_PROP_ENABLED))
        return;
    // This pointer stays valid because the destructor disconnects the handler before the bindings
    // are freed.
    auto* binding = static_cast<ItemBinding*>(data);
    Tray& tray = *binding->tray;
    on_tray_menu_event(tray.m_app, desktop_controls(tray.m_app), binding->id);
}

void Tray::on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                          GVariant*, GDBusMethodInvocation* invocation, gpointer data)
{
    auto* self = static_cast<Tray*>(data);
    const std::string_view name = method;
    // Answer first: the handler may end the process or take a moment on the database.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // A host sends Activate for a primary (left) click, SecondaryActivate for a middle click and
    // ContextMenu for a right click when it does not show the exported menu by itself.
    PointerButton button = PointerButton::Other;
    if (name == "Activate")
        button = PointerButton::Left;
    else if (name == "SecondaryActivate")
        button = PointerButton::Middle;
    else if (name == "ContextMenu")
        button = PointerButton::Right;
    else
        return;   // Scroll means nothing to this tray
    // Each click is passed on as a release. on_tray_icon_event acts on Left alone, so middle and
    // right clicks get a reply but no action.
    on_tray_icon_event(self->m_app, desktop_controls(self->m_app), IconEventKind::Release, button);
}

GVariant* Tray::tooltip_value() const
{
    // The parts are icon name, icon pixmaps, title and text, and only the title is filled. The
    // empty array names its element type because it has no child to infer it from.
    return g_variant_new("(s@a(iiay)ss)", "", g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
                         m_tooltip.c_str(), "");
}

GVariant* Tray::on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                GError** error, gpointer data)
{
    auto* self = static_cast<Tray*>(data);
    const std::string_view name = property;
    if (name == "Category")
        return g_variant_new_string("ApplicationStatus");
    if (name == "Id")
        return g_variant_new_string(kTrayId);
    if (name == "Title")
        return g_variant_new_string(kTrayTitle);
    if (name == "Status")
        return g_variant_new_string("Active");
    if (name == "WindowId")
        return g_variant_new_int32(0);
    if (name == "IconName")
        return g_variant_new_string("");   // the pixmap below is the icon
    // GDBus takes over one reference of the returned value. The new values in the other branches
    // are floating, but the icon belongs to the tray, so without an extra reference a read would
    // use up the tray's own.
    if (name == "IconPixmap")
        return g_variant_ref(self->m_icon_pixmaps);
    if (name == "ToolTip")
        return self->tooltip_value();
    if (name == "ItemIsMenu")
        return g_variant_new_boolean(FALSE);
    if (name == "Menu")
        return g_variant_new_object_path(kTrayMenuPath);
    // Returning null demands an error. GDBus already turns away undeclared names, so this serves a
    // property that is in the XML but has no branch above.
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
    return nullptr;
}

void Tray::apply(const TrayTexts& texts)
{
    if (texts.tooltip != m_tooltip) {
        // Stored before the signal, because NewToolTip carries no text and a host has to read
        // ToolTip again. Before the export the text is just kept for the first read.
        m_tooltip = texts.tooltip;
        if (m_bus && m_object_id)
            g_dbus_connection_emit_signal(m_bus, nullptr, kTrayItemPath, kItemInterface, "NewToolTip", nullptr,
                                          nullptr);
    }
    update_live_menu_item(m_live_item, texts);
}

void update_live_menu_item(DbusmenuMenuitem* live_item, const TrayTexts& texts)
{
    dbusmenu_menuitem_property_set(live_item, DBUSMENU_MENUITEM_PROP_LABEL, dbusmenu_label(texts.live_label).c_str());
    dbusmenu_menuitem_property_set_bool(live_item, DBUSMENU_MENUITEM_PROP_ENABLED, texts.live_enabled);
}

void start_tray_updater(shell::Application& app, std::shared_ptr<Tray> tray)
{
    // The loop and each posted lambda hold a shared_ptr, so the tray outlives a pass that is still
    // queued. The texts are copied in, since the worker's local may be gone when the main thread
    // applies them.
    start_interval_loop(app.worker_pool(), kTrayPeriod, [&app, tray] {
        const TrayTexts texts = tray_update_pass(app, system_clock_now());
        app.post_to_main([tray, texts] { tray->apply(texts); });
    });
}

} // namespace terrace
