#include "store/set_aside.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <system_error>

#include "base/app_error.h"

namespace terrace {

namespace {

std::filesystem::path with_suffix(const std::filesystem::path& path, const std::string& suffix)
{
    std::filesystem::path result = path;
    result += suffix;
    return result;
}

bool entry_exists(const std::filesystem::path& path)
{
    std::error_code ignored;
    return std::filesystem::symlink_status(path, ignored).type() != std::filesystem::file_type::not_found;
}

std::string utc_stamp(std::chrono::system_clock::time_point now)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm fields{};
    gmtime_r(&seconds, &fields);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &fields);
    return text;
}

// rename(2) silently replaces an existing target; this never does.
void move_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return;
    int error = errno;
    // A file system without RENAME_NOREPLACE: the target was checked to be free just before.
    if ((error == EINVAL || error == ENOSYS) && !entry_exists(to)) {
        if (std::rename(from.c_str(), to.c_str()) == 0)
            return;
        error = errno;
    }
    throw AppError::io("无法移开损坏的文件 " + from.string() + " -> " + to.string() + ": " + std::strerror(error));
}

} // namespace

std::filesystem::path set_aside_broken(const std::filesystem::path& path, std::chrono::system_clock::time_point now,
                                       std::initializer_list<const char*> companions)
{
    const std::string base = path.filename().string() + ".broken-" + utc_stamp(now);
    const auto taken = [&](const std::filesystem::path& candidate) {
        if (entry_exists(candidate))
            return true;
        for (const char* companion : companions)
            if (entry_exists(with_suffix(candidate, companion)))
                return true;
        return false;
    };
    std::filesystem::path target = path.parent_path() / base;
    for (int n = 2; taken(target); ++n)
        target = path.parent_path() / (base + "-" + std::to_string(n));

    // The main file first: should a companion then fail to move, the next start finds it without
    // its main file and can set it aside on its own.
    if (entry_exists(path))
        move_without_replacing(path, target);
    for (const char* companion : companions) {
        if (entry_exists(with_suffix(path, companion)))
            move_without_replacing(with_suffix(path, companion), with_suffix(target, companion));
    }
    return target;
}

} // namespace terrace
