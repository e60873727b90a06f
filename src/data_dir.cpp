/*
 * Finds the app's data directory from XDG_DATA_HOME or else under the home directory, itself taken
 * from HOME or the user database, and returns nothing when no source gives a path.
 */
#include "data_dir.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace terrace {

namespace {

const char* lookup(const EnvLookup& env, const char* name) { return env ? env(name) : std::getenv(name); }

} // namespace

std::optional<std::filesystem::path> resolve_home_dir(const EnvLookup& env)
{
    if (const char* home = lookup(env, "HOME"); home && *home)
        return std::filesystem::path(home);
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, leaving result null, so both are
    // tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir
        && *result->pw_dir)
        return std::filesystem::path(result->pw_dir);
    return std::nullopt;
}

std::optional<std::filesystem::path> resolve_app_data_dir(const EnvLookup& env)
{
    // Only an absolute path counts: a value such as "data" is ignored and the home directory is
    // used.
    if (const char* xdg = lookup(env, "XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return std::filesystem::path(xdg) / kAppIdentifier;
    auto home = resolve_home_dir(env);
    if (!home)
        return std::nullopt;
    return *home / ".local/share" / kAppIdentifier;
}

} // namespace terrace
