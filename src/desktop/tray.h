#pragma once
// The tray icon `main-tray` with its menu, shown through AppIndicator (StatusNotifierItem on the
// session bus), and its 30-second updater. Built by the setup step; lives until the process ends.
// Every widget call happens on the main thread.

#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "desktop/tray_actions.h"
#include "shell/gobject_ptr.h"

typedef struct _AppIndicator AppIndicator;

namespace terrace {

namespace shell {
class Application;
}

// Unminimises, shows and focuses the window `main`, ignoring every failure; does nothing when it
// does not exist. Any thread: the work runs on the main thread.
void show_main_window(shell::Application& app);

// The window operations of the tray and shortcut handlers, on this application.
DesktopControls desktop_controls(shell::Application& app);

class Tray {
public:
    // Builds the menu and the icon (main thread). Throws std::runtime_error with "应用图标未配置"
    // when the program carries no icon, or with the failure's text when the icon cannot be written.
    static std::shared_ptr<Tray> create(shell::Application& app);
    ~Tray();
    Tray(const Tray&) = delete;
    Tray& operator=(const Tray&) = delete;

    // The texts shown now: the indicator's title stands in for the tooltip, which AppIndicator
    // does not have.
    std::string tooltip() const;
    GtkWidget* live_item() const { return m_live_item; }
    GtkMenu* menu() const { return m_menu; }
    AppIndicator* indicator() const { return m_indicator.get(); }
    // The private directory that holds the icon file.
    const std::string& icon_dir() const { return m_icon_dir; }

    // Applies one updater pass (main thread).
    void apply(const TrayTexts& texts);

private:
    struct ItemBinding {
        Tray* tray;
        std::string id;
    };

    explicit Tray(shell::Application& app) : m_app(app) {}
    static void on_activate(GtkMenuItem* item, gpointer binding);

    shell::Application& m_app;
    std::string m_icon_dir;
    GtkMenu* m_menu = nullptr;          // a reference held by us (ref_sink)
    GtkWidget* m_live_item = nullptr;   // owned by m_menu
    shell::GObjectPtr<AppIndicator> m_indicator;
    std::vector<std::unique_ptr<ItemBinding>> m_bindings;
};

// Sets the `live` item's text and enabled state (main thread).
void update_live_menu_item(GtkWidget* live_item, const TrayTexts& texts);

// Starts the 30-second tray loop on the worker pool (first pass at once): each pass computes the
// texts on the worker and applies them on the main thread. Returns at once.
void start_tray_updater(shell::Application& app, std::shared_ptr<Tray> tray);

} // namespace terrace
