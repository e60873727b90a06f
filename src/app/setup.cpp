#include "app/setup.h"

#include <memory>
#include <stdexcept>

#include "base/app_error.h"
#include "base/data_dir.h"
#include "store/damaged_database.h"
#include "store/schema.h"
#include "base/logger.h"
#include "desktop/reminder.h"
#include "match/schedule_import.h"
#include "desktop/tray_actions.h"
#include "shell/application.h"
#include "desktop/shortcut.h"
#include "store/state.h"
#include "desktop/ticker.h"
#include "desktop/tray.h"

namespace terrace {

void prepare_app_data_dir(const std::filesystem::path& directory)
{
    // The operating system's own text, without an "IO 错误" prefix.
    if (auto error = ensure_data_dir(directory))
        throw std::runtime_error("无法创建应用数据目录 " + directory.string() + ": " + *error);
}

void setup_app(shell::Application& app)
{
    const auto directory = app.data_dir();
    if (!directory)
        throw std::runtime_error("找不到主目录（HOME 未设置，系统账户中也没有），无法确定应用数据目录");
    prepare_app_data_dir(*directory);

    const std::filesystem::path database_path = *directory / "app.db";
    // A damaged app.db is moved aside (never deleted) so that start-up can go on with a new one.
    Connection connection = [&] {
        try {
            return open_app_database_or_set_aside(database_path, std::chrono::system_clock::now());
        } catch (const AppError& error) {
            throw std::runtime_error("无法打开数据库 " + database_path.string() + "（" + error.message() + "）");
        }
    }();
    LOG_INFO(log::kTargetLib, "数据库初始化完成: " + database_path.string());

    app.register_state(std::make_unique<AppState>(std::move(connection)));
    install_ticker_toggle(app);

    // The page sees whatever app.db already holds until the preload has finished.
    spawn_schedule_preload(app);

    // The tray, the updater and the shortcut live until the process ends, like the application.
    std::shared_ptr<Tray> tray = Tray::create(app);
    start_tray_updater(app, tray);
    app.keep_alive(tray);
    LOG_INFO(log::kTargetLib, "系统托盘初始化完成");

    start_reminder_service(app, [&app](std::uint32_t id) { on_notification_clicked(app, id); });

    // A shortcut taken by another program is logged and start-up goes on without it.
    auto shortcut = std::make_shared<GlobalShortcut>();
    app.keep_alive(shortcut);
    register_global_shortcut(*shortcut,
                             [&app](bool pressed) { on_global_shortcut(app, desktop_controls(app), pressed); });
}

} // namespace terrace
