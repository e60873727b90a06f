/*
 * Formats a record as one line and writes it to standard output and, when one is open, to the log
 * file. The stream and its path live in one shared sink, whose mutex is held while a file is
 * opened or a line is written, so lines from different threads do not mix.
 */
#include "base/logger.h"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace terrace::log {

namespace {

// Levels grow less severe as their numbers rise: Warn is 2, so Error (1) passes and Info (3) is
// dropped.
constexpr Level kThreshold = Level::Warn;

struct Sink {
    std::mutex mutex;
    std::FILE* file = nullptr;
    std::filesystem::path path;
};

Sink& sink()
{
    // Built on the first call, so logging works even during the start-up of other static objects.
    static Sink instance;
    return instance;
}

const char* level_word(Level level)
{
    switch (level) {
    case Level::Error: return "ERROR";
    case Level::Warn: return "WARN";
    case Level::Info: return "INFO";
    case Level::Debug: return "DEBUG";
    case Level::Trace: return "TRACE";
    }
    return "INFO";
}

// Keeps every record on one line: CR, LF and other C0 controls are written as escapes.
std::string escape_controls(std::string_view message)
{
    std::string out;
    out.reserve(message.size());
    // Unsigned, because as negative chars the bytes of UTF-8 text would pass the test below 0x20
    // and be escaped.
    for (unsigned char c : message) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else
            out += static_cast<char>(c);
    }
    return out;
}

} // namespace

void open_file(const std::optional<std::filesystem::path>& file)
{
    auto& s = sink();
    std::lock_guard lock(s.mutex);
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    if (!file)
        return;
    // A failure here is not reported; fopen then fails too and leaves the stream null, which means
    // standard output only.
    std::error_code ec;
    std::filesystem::create_directories(file->parent_path(), ec);
    s.path = *file;
    s.file = std::fopen(file->c_str(), "a");
}

bool enabled(Level level) { return level <= kThreshold; }

std::string format_line(long long unix_seconds, Level level, std::string_view target, std::string_view message)
{
    const std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "[%Y-%m-%d][%H:%M:%S]", &utc);
    std::string line = stamp;
    line += '[';
    line += target;
    line += "][";
    line += level_word(level);
    line += "] ";
    line += escape_controls(message);
    return line;
}

void write(Level level, std::string_view target, std::string_view message)
{
    if (!enabled(level))
        return;
    // Formatted before the lock is taken, to hold it only for the output.
    const std::string line = format_line(std::time(nullptr), level, target, message) + "\n";
    auto& s = sink();
    std::lock_guard lock(s.mutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    if (!s.file)
        return;
    // One file only: a line that would take the file past the limit starts it afresh.
    const long size = std::ftell(s.file);
    // With 39990 bytes in the file, a 20-byte line would make 40010, over 40000, so the file is
    // emptied first and then receives that line.
    if (size < 0 || static_cast<std::size_t>(size) + line.size() > kFileLimitBytes) {
        // freopen closes the old stream even when it fails, so its result must replace the
        // pointer; null ends file output until open_file is called again.
        s.file = std::freopen(s.path.c_str(), "w", s.file);
        if (!s.file)
            return;
    }
    std::fwrite(line.data(), 1, line.size(), s.file);
    std::fflush(s.file);
}

} // namespace terrace::log
