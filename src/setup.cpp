#include "setup.h"

#include <memory>
#include <stdexcept>

#include "data_dir.h"
#include "database/schema.h"
#include "logger.h"
#include "services/schedule_import.h"
#include "shell/application.h"
#include "state.h"

namespace terrace {

void prepare_app_data_dir(const std::filesystem::path& directory)
{
    // The error is the operating system's own text, without an "IO 错误" prefix.
    if (auto error = ensure_data_dir(directory))
        throw std::runtime_error(*error);
}

void setup_app(shell::Application& app)
{
    const auto directory = app.data_dir();
    if (!directory)
        throw std::runtime_error("cannot resolve the application data directory: no home directory");
    prepare_app_data_dir(*directory);

    const std::filesystem::path database_path = *directory / "app.db";
    Connection connection = open_app_database(database_path);
    LOG_INFO(log::kTargetLib, "数据库初始化完成: " + database_path.string());

    app.register_state(std::make_unique<AppState>(std::move(connection)));

    // The page sees whatever app.db already holds until the preload has finished.
    spawn_schedule_preload(app);
}

} // namespace terrace
