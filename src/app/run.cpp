#include "app/run.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <unistd.h>

#include <gtk/gtk.h>

#include "shell/app_icon.h"
#include "app/update_key.h"
#include "base/endpoints.h"
#include "commands/dispatcher.h"
#include "base/data_dir.h"
#include "base/logger.h"
#include "base/memory.h"
#include "app/setup.h"
#include "app/fatal_error_window.h"
#include "app/single_instance.h"
#include "desktop/tray.h"
#include "net/self_install.h"
#include "shell/application.h"
#include "shell/main_thread.h"

namespace terrace {

namespace {

// The application context: fixed at build time. It is plain constants, so it needs no thread of
// its own to be built.
shell::WindowOptions main_window_options()
{
    shell::WindowOptions options;
    options.label = "main";
    options.title = "看台 Terrace";
    options.path = "/";
    options.width = 1330;
    options.height = 830;
    options.min_width = 900;
    options.min_height = 600;
    options.center = true;
    options.decorated = false;
    options.resizable = true;
    return options;
}

// Recorded at start-up: after an update replaced the file, /proc/self/exe names a deleted file.
std::filesystem::path executable_path()
{
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
}

void exit_process(int code)
{
    // Ends after the answer has been handed to WebKit. Nothing is left to tidy: every database
    // write is committed, and running destructors while workers still run would be a hazard.
    shell::post_to_main_thread([code] {
        std::fflush(nullptr);
        _exit(code);
    });
}

void restart_process(const std::filesystem::path& executable, SingleInstance& instance)
{
    shell::post_to_main_thread([executable, &instance] {
        std::fflush(nullptr);
        // The new image claims the name again; it must not find this process still holding it.
        instance.release();
        const std::string path = executable.string();
        char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
        execv(path.c_str(), argv);
        LOG_ERROR(log::kTargetLib, std::string("restart failed: cannot run ") + path);
    });
}

// Every window of the application carries the application icon.
void set_default_window_icon()
{
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader)
        return;
    if (gdk_pixbuf_loader_write(loader, kAppIconPng, kAppIconPngSize, nullptr) && gdk_pixbuf_loader_close(loader, nullptr)) {
        if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader))
            gtk_window_set_default_icon(icon);
    }
    g_object_unref(loader);
}

// The log file that every instance of one user writes to.
std::filesystem::path log_file_of(const std::filesystem::path& data_dir)
{
    return data_dir / "logs" / (std::string(kProductName) + ".log");
}

} // namespace

int run()
{
    map_large_buffers_apart();
    // The windows' WM_CLASS ("terrace", "Terrace") is what the installed desktop entry's
    // StartupWMClass names; fixed here so that it does not follow the name the file was run by.
    g_set_prgname("terrace");
    // A second start of the same user hands over to the first and ends before it builds anything.
    // The claim lives as long as the process.
    SingleInstance& instance = *SingleInstance::claim(kAppIdentifier).release();
    if (instance.role() == SingleInstance::Role::Secondary && instance.activate_owner())
        return 0;
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr))
        return report_fatal_start_error(main_window_options().title, "无法连接 X11 图形显示（DISPLAY 未设置或无法打开）",
                                        DisplayState::Missing);
    // A first instance that holds the name but does not answer: the user started this one from
    // the menu and would otherwise see nothing happen. The user reads why in Chinese; the bus
    // library's own words go to the log that the hung instance shares, for whoever looks into it.
    if (instance.role() == SingleInstance::Role::Secondary) {
        std::error_code ec;
        if (const auto data_dir = resolve_app_data_dir();
            data_dir && std::filesystem::is_directory(log_file_of(*data_dir).parent_path(), ec))
            log::open_file(log_file_of(*data_dir));
        LOG_ERROR(log::kTargetLib, "已运行的看台实例没有应答激活请求: " + instance.problem());
        return report_fatal_start_error(main_window_options().title, instance.unanswered_text(),
                                        DisplayState::Available);
    }

    set_default_window_icon();
    const auto data_dir = resolve_app_data_dir();
    if (data_dir) {
        // The logger starts before the setup step; the directory is made private first so that
        // creating the log folder cannot leave it readable by others. A failure here is
        // reported by the setup step.
        try {
            prepare_app_data_dir(*data_dir);
        } catch (const std::exception&) {
        }
        log::open_file(log_file_of(*data_dir));
    }
    if (instance.role() == SingleInstance::Role::Unguarded)
        LOG_WARN(log::kTargetLib, "会话总线不可用，无法保证只运行一个实例: " + instance.problem());

    const char* automation = std::getenv("TERRACE_AUTOMATION");
    const std::filesystem::path executable = executable_path();
    // An update cut short (the process killed, the power lost) may have left its download beside
    // the executable; no instance running now is writing it unless it holds it locked.
    if (remove_stale_staged_executable(executable))
        LOG_INFO(log::kTargetLib, "已删除上次未完成的更新留下的文件 " + executable.string() + ".new");
    shell::ShellOptions options;
    options.data_dir = data_dir;
    options.home_dir = resolve_home_dir();
    options.executable = executable;
    options.assets = [](std::string_view path) { return serve_asset(path); };
    options.url_launcher = shell::default_url_launcher();
    options.exit_process = exit_process;
    options.restart_process = [executable, &instance] { restart_process(executable, instance); };
    options.updater = std::make_shared<Updater>(UpdaterConfig{
        .manifest_url = endpoints::data_url() + "/terrace/update.json",
        .public_key = update_public_key(),
        .current_version = kAppVersion,
        .executable = executable,
    });
    options.automation = automation && std::string_view(automation) == "1";

    try {
        auto app = std::make_unique<shell::Application>(std::move(options));
        register_all_commands(app->dispatcher());
        app->open_window(main_window_options());
        setup_app(*app);
        instance.on_activate([&app = *app] { show_main_window(app); });
        gtk_main();
        // The application is left alive on purpose: the loop only ends with the process.
        app.release();
    } catch (const std::exception& error) {
        // The windows are gone with the application by now; the reason stands alone.
        return report_fatal_start_error(main_window_options().title, error.what(), DisplayState::Available);
    }
    return 0;
}

} // namespace terrace
