#pragma once
// The process logger: threshold Warn, standard output and one size-limited file, lines of the form
// [2026-06-12][19:00:00][terrace_lib::services::schedule][WARN] message (UTC).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace terrace::log {

enum class Level { Error = 1, Warn, Info, Debug, Trace };

inline constexpr const char* kTargetLib = "terrace_lib";
inline constexpr const char* kTargetSchema = "terrace_lib::database::schema";
inline constexpr const char* kTargetSchedule = "terrace_lib::services::schedule";
inline constexpr const char* kTargetScore = "terrace_lib::services::score";
inline constexpr const char* kTargetReminder = "terrace_lib::services::reminder";

inline constexpr std::size_t kFileLimitBytes = 40000;

// Opens (appending) the log file; without a call, or when it cannot be opened, lines go to
// standard output only. Safe to call again, e.g. from tests.
void open_file(const std::optional<std::filesystem::path>& file);
// Whether records of `level` are written at all; checked before a message is formatted.
bool enabled(Level level);
// Writes one record. Control characters in the message are escaped so that a message can never
// start a line of its own.
void write(Level level, std::string_view target, std::string_view message);
// The exact line for a record at the given UNIX time, without the trailing newline.
std::string format_line(long long unix_seconds, Level level, std::string_view target, std::string_view message);

} // namespace terrace::log

// The message expression is evaluated only when the level passes the threshold.
#define TERRACE_LOG(level, target, message)                                                                  \
    do {                                                                                                     \
        if (::terrace::log::enabled(level))                                                                  \
            ::terrace::log::write(level, target, message);                                                   \
    } while (0)
#define LOG_ERROR(target, message) TERRACE_LOG(::terrace::log::Level::Error, target, message)
#define LOG_WARN(target, message) TERRACE_LOG(::terrace::log::Level::Warn, target, message)
#define LOG_INFO(target, message) TERRACE_LOG(::terrace::log::Level::Info, target, message)
