#include "base/data_dir.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/logger.h"

namespace terrace {

namespace {

const char* lookup(const EnvLookup& env, const char* name) { return env ? env(name) : std::getenv(name); }

std::string os_error_text(int code) { return std::error_code(code, std::generic_category()).message(); }

} // namespace

std::optional<std::filesystem::path> resolve_home_dir(const EnvLookup& env)
{
    if (const char* home = lookup(env, "HOME"); home && *home)
        return std::filesystem::path(home);
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir
        && *result->pw_dir)
        return std::filesystem::path(result->pw_dir);
    return std::nullopt;
}

std::optional<std::filesystem::path> resolve_app_data_dir(const EnvLookup& env)
{
    if (const char* xdg = lookup(env, "XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return std::filesystem::path(xdg) / kAppIdentifier;
    auto home = resolve_home_dir(env);
    if (!home)
        return std::nullopt;
    return *home / ".local/share" / kAppIdentifier;
}

std::optional<std::string> ensure_data_dir(const std::filesystem::path& dir)
{
    if (dir.empty())
        return os_error_text(ENOENT);
    // Walk down from the root so that each missing level is made with 0700 itself, rather than
    // with the default mode a library call would choose.
    std::filesystem::path prefix;
    for (const auto& part : dir) {
        prefix /= part;
        if (part == "/" || part.empty())
            continue;
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return os_error_text(errno);
    }
    struct stat info {};
    if (::stat(dir.c_str(), &info) != 0)
        return os_error_text(errno);
    if (!S_ISDIR(info.st_mode))
        return os_error_text(EEXIST);
    // A directory left by an earlier build was made with the default mode; narrow it, since it
    // already holds the database. Someone else's directory is left alone.
    if (info.st_uid == ::getuid() && (info.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
        LOG_WARN(log::kTargetLib, "无法收紧数据目录权限: " + os_error_text(errno));
    return std::nullopt;
}

} // namespace terrace
