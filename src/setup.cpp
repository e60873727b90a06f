#include "setup.h"

#include <memory>
#include <stdexcept>

#include "database/schema.h"
#include "logger.h"
#include "shell/application.h"
#include "state.h"

namespace terrace {

void prepare_app_data_dir(const std::filesystem::path& directory)
{
    // Seam: the core's own data-directory helper (mode 0700) replaces this once it exists.
    // The error is the operating system's own text, without an "IO 错误" prefix.
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec)
        throw std::runtime_error(ec.message());
    std::filesystem::permissions(directory, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                 ec);
    if (ec)
        throw std::runtime_error(ec.message());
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
}

} // namespace terrace
