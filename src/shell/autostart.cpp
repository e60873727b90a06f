#include "shell/autostart.h"

#include <cstdlib>
#include <fstream>

#include "base/app_error.h"
#include "base/data_dir.h"

namespace terrace::shell {

namespace {

// Quoting of one Exec argument: inside double quotes, '"', '`', '$' and '\' are escaped with a
// backslash; '%' is doubled because it starts a field code. The value as a whole is then a
// desktop-entry string, in which a backslash is itself written "\\" and control characters
// have escapes of their own.
std::string quoted_exec_argument(const std::string& argument)
{
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';

    std::string value;
    for (char c : quoted) {
        if (c == '\\')
            value += "\\\\";
        else if (c == '\n')
            value += "\\n";
        else if (c == '\t')
            value += "\\t";
        else if (c == '\r')
            value += "\\r";
        else
            value += c;
    }
    return value;
}

} // namespace

std::string autostart_entry_text(const std::filesystem::path& executable)
{
    const std::string name = kProductName;
    // The login start passes no arguments: the quoted path is followed by the blank that
    // separates it from the (empty) argument list.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=" + name + "\n"
           "Comment=" + name + "startup script\n"
           "Exec=" + quoted_exec_argument(executable.string()) + " \n"
           "StartupNotify=false\n"
           "Terminal=false\n";
}

std::filesystem::path autostart_entry_path(const std::filesystem::path& home, const EnvLookup& env)
{
    const char* config_home = env ? env("XDG_CONFIG_HOME") : std::getenv("XDG_CONFIG_HOME");
    const std::filesystem::path config_dir =
        config_home && config_home[0] == '/' ? std::filesystem::path(config_home) : home / ".config";
    return config_dir / "autostart" / (std::string(kProductName) + ".desktop");
}

void enable_autostart(const std::filesystem::path& home, const std::filesystem::path& executable, const EnvLookup& env)
{
    const auto path = autostart_entry_path(home, env);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec)
        throw AppError::io(ec.message());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << autostart_entry_text(executable);
    out.flush();
    if (!out)
        throw AppError::io("cannot write " + path.string());
}

void disable_autostart(const std::filesystem::path& home, const EnvLookup& env)
{
    std::error_code ec;
    std::filesystem::remove(autostart_entry_path(home, env), ec);
    if (ec)
        throw AppError::io(ec.message());
}

bool autostart_enabled(const std::filesystem::path& home, const EnvLookup& env)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(autostart_entry_path(home, env), ec);
}

} // namespace terrace::shell
