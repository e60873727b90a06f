#pragma once
// The tray icon `main-tray` with its menu and its 30-second updater. The icon is published as a
// StatusNotifierItem on the session bus (the item object at /StatusNotifierItem under the name
// org.kde.StatusNotifierItem-<pid>-<n>) and the menu through dbusmenu at /MenuBar; the item
// registers with org.kde.StatusNotifierWatcher and registers again whenever the watcher comes back.
// Built by the setup step; lives until the process ends. Main thread only: every bus callback runs
// on the main context, and nothing here waits for the bus.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gio/gio.h>

#include "desktop/tray_actions.h"
#include "shell/gobject_ptr.h"

typedef struct _DbusmenuMenuitem DbusmenuMenuitem;
typedef struct _DbusmenuServer DbusmenuServer;

namespace terrace {

namespace shell {
class Application;
}

// Unminimises, shows and focuses the window `main`, ignoring every failure; does nothing when it
// does not exist. Any thread: the work runs on the main thread.
void show_main_window(shell::Application& app);

// A click on one of the program's reminders (main thread): brings the window `main` to the front
// like the tray does and tells its page, the only one granted notifications, which navigates to
// the scores.
void on_notification_clicked(shell::Application& app, std::uint32_t id);

// The window operations of the tray and shortcut handlers, on this application.
DesktopControls desktop_controls(shell::Application& app);

inline constexpr const char* kTrayItemPath = "/StatusNotifierItem";
inline constexpr const char* kTrayMenuPath = "/MenuBar";

class Tray : public std::enable_shared_from_this<Tray> {
public:
    // Builds the menu and the icon and starts publishing them (main thread). Throws
    // std::runtime_error with "应用图标未配置" when the program carries no usable icon. A desktop
    // without a tray watcher is not an error: one warning is logged and the item waits for one.
    static std::shared_ptr<Tray> create(shell::Application& app);
    ~Tray();
    Tray(const Tray&) = delete;
    Tray& operator=(const Tray&) = delete;

    // The well-known bus name the item is published under.
    const std::string& bus_name() const { return m_bus_name; }
    const std::string& tooltip() const { return m_tooltip; }

    // Applies one updater pass (main thread): the tooltip (announced with NewToolTip when it
    // changes) and the `live` item.
    void apply(const TrayTexts& texts);

private:
    struct ItemBinding {
        Tray* tray;
        std::string id;
    };

    explicit Tray(shell::Application& app);
    void build_menu();
    void publish();
    void register_with_watcher(GDBusConnection* bus);

    static void on_bus_acquired(GDBusConnection* bus, const gchar* name, gpointer self);
    static void on_name_lost(GDBusConnection* bus, const gchar* name, gpointer self);
    static void on_watcher_appeared(GDBusConnection* bus, const gchar* name, const gchar* owner, gpointer self);
    static void on_watcher_vanished(GDBusConnection* bus, const gchar* name, gpointer self);
    static void on_registered(GObject* bus, GAsyncResult* result, gpointer weak_self);
    static void on_item_activated(DbusmenuMenuitem* item, guint timestamp, gpointer binding);
    static void on_method_call(GDBusConnection* bus, const gchar* sender, const gchar* path, const gchar* interface,
                               const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                               gpointer self);
    static GVariant* on_get_property(GDBusConnection* bus, const gchar* sender, const gchar* path,
                                     const gchar* interface, const gchar* property, GError** error, gpointer self);

    GVariant* tooltip_value() const;
    void warn_once(const std::string& text);

    // The name owner, the watcher watch and the item object call back with a plain pointer to
    // the tray: the destructor ends all three first, and none calls back after that. The one
    // asynchronous call (the registration) holds a weak pointer instead.
    shell::Application& m_app;
    std::string m_bus_name;
    std::string m_tooltip;
    GVariant* m_icon_pixmaps = nullptr;   // a(iiay), owned (sunk)
    shell::GObjectPtr<DbusmenuMenuitem> m_root;
    DbusmenuMenuitem* m_live_item = nullptr;   // owned by m_root
    shell::GObjectPtr<DbusmenuServer> m_menu_server;
    std::vector<std::unique_ptr<ItemBinding>> m_bindings;
    GDBusConnection* m_bus = nullptr;   // a reference held while the item object is exported
    guint m_owner_id = 0;
    guint m_watch_id = 0;
    guint m_object_id = 0;
    bool m_registered = false;
    bool m_warned = false;
};

// Sets the `live` item's text and enabled state (main thread).
void update_live_menu_item(DbusmenuMenuitem* live_item, const TrayTexts& texts);

// Starts the 30-second tray loop on the worker pool (first pass at once): each pass computes the
// texts on the worker and applies them on the main thread. Returns at once.
void start_tray_updater(shell::Application& app, std::shared_ptr<Tray> tray);

} // namespace terrace
