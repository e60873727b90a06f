#include "desktop/tray.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include <libayatana-appindicator/app-indicator.h>

#include "shell/app_icon.h"
#include "base/data_dir.h"
#include "desktop/interval_loop.h"
#include "match/kickoff.h"
#include "shell/application.h"
#include "shell/main_thread.h"
#include "base/worker_pool.h"

namespace terrace {

namespace {

constexpr const char* kTrayId = "main-tray";
constexpr const char* kIconName = "terrace-tray";
constexpr auto kTrayPeriod = std::chrono::seconds(30);

std::string errno_text(const std::string& what) { return what + ": " + std::strerror(errno); }

// A directory only this user can enter: the icon file is written by name, so nobody else may be
// able to place a link there first.
std::string private_icon_dir()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        const std::string dir = std::string(runtime) + "/" + kAppIdentifier;
        if (::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) {
            struct stat info {};
            if (::lstat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
                (info.st_mode & 077) == 0)
                return dir;
        }
    }
    GError* error = nullptr;
    gchar* made = g_dir_make_tmp("terrace-tray-XXXXXX", &error);   // mode 0700
    if (!made) {
        const std::string text = error ? error->message : "cannot create a private directory";
        g_clear_error(&error);
        throw std::runtime_error(text);
    }
    std::string dir = made;
    g_free(made);
    return dir;
}

void write_icon(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error(errno_text(path));
    std::size_t written = 0;
    while (written < kAppIconPngSize) {
        const ssize_t n = ::write(fd, kAppIconPng + written, kAppIconPngSize - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const std::string text = errno_text(path);
            ::close(fd);
            throw std::runtime_error(text);
        }
        written += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

GtkWidget* append_item(GtkMenu* menu, const char* text, bool enabled)
{
    GtkWidget* item = gtk_menu_item_new_with_label(text);   // plain text, never markup
    gtk_widget_set_sensitive(item, enabled);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    return item;
}

void append_separator(GtkMenu* menu) { gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new()); }

} // namespace

void show_main_window(shell::Application& app)
{
    auto work = [&app] {
        shell::Window* main = app.find_window("main");
        if (!main)
            return;
        for (const char* action : {"unminimize", "show", "set_focus"}) {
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

DesktopControls desktop_controls(shell::Application& app)
{
    return {[&app] { show_main_window(app); }, [&app](int code) { app.exit_process(code); }};
}

std::shared_ptr<Tray> Tray::create(shell::Application& app)
{
    std::shared_ptr<Tray> tray(new Tray(app));

    GtkMenu* menu = GTK_MENU(gtk_menu_new());
    g_object_ref_sink(menu);
    tray->m_menu = menu;
    struct Entry {
        const char* id;
        const char* text;
        bool enabled;
        bool separator_after;
    };
    const Entry entries[] = {
        {"live", kLivePlaceholder, false, true},
        {"overview", "今日概览", true, false},
        {"scores", "比分", true, false},
        {"show", "显示窗口", true, true},
        {"quit", "退出", true, false},
    };
    for (const Entry& entry : entries) {
        GtkWidget* item = append_item(menu, entry.text, entry.enabled);
        auto binding = std::make_unique<ItemBinding>(ItemBinding{tray.get(), entry.id});
        g_signal_connect(item, "activate", G_CALLBACK(on_activate), binding.get());
        tray->m_bindings.push_back(std::move(binding));
        if (std::string_view(entry.id) == "live")
            tray->m_live_item = item;
        if (entry.separator_after)
            append_separator(menu);
    }
    gtk_widget_show_all(GTK_WIDGET(menu));

    if (kAppIconPngSize == 0)
        throw std::runtime_error("应用图标未配置");
    tray->m_icon_dir = private_icon_dir();
    write_icon(tray->m_icon_dir + "/" + kIconName + ".png");

    tray->m_indicator.reset(app_indicator_new_with_path(kTrayId, kIconName, APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                                        tray->m_icon_dir.c_str()));
    if (!tray->m_indicator)
        throw std::runtime_error("cannot create the tray icon");
    app_indicator_set_title(tray->m_indicator.get(), kTrayTitle);
    app_indicator_set_menu(tray->m_indicator.get(), menu);
    app_indicator_set_status(tray->m_indicator.get(), APP_INDICATOR_STATUS_ACTIVE);
    return tray;
}

Tray::~Tray()
{
    m_indicator.reset();
    if (m_menu) {
        gtk_widget_destroy(GTK_WIDGET(m_menu));
        g_object_unref(m_menu);
    }
}

std::string Tray::tooltip() const
{
    const gchar* title = app_indicator_get_title(m_indicator.get());
    return title ? title : "";
}

void Tray::apply(const TrayTexts& texts)
{
    app_indicator_set_title(m_indicator.get(), texts.tooltip.c_str());
    update_live_menu_item(m_live_item, texts);
}

void Tray::on_activate(GtkMenuItem*, gpointer data)
{
    auto* binding = static_cast<ItemBinding*>(data);
    Tray& tray = *binding->tray;
    on_tray_menu_event(tray.m_app, desktop_controls(tray.m_app), binding->id);
}

void update_live_menu_item(GtkWidget* live_item, const TrayTexts& texts)
{
    gtk_menu_item_set_label(GTK_MENU_ITEM(live_item), texts.live_label.c_str());
    gtk_widget_set_sensitive(live_item, texts.live_enabled);
}

void start_tray_updater(shell::Application& app, std::shared_ptr<Tray> tray)
{
    start_interval_loop(app.worker_pool(), kTrayPeriod, [&app, tray] {
        const TrayTexts texts = tray_update_pass(app, system_clock_now());
        app.post_to_main([tray, texts] { tray->apply(texts); });
    });
}

} // namespace terrace
