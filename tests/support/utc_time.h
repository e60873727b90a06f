#pragma once
// A UTC instant written as its calendar date and time, for tests that set the clock.

#include <chrono>
#include <ctime>
#include <string>

namespace terrace::testing {

inline std::chrono::system_clock::time_point utc(int y, unsigned m, unsigned d, int hh, int mm, int ss)
{
    return std::chrono::sys_days{std::chrono::year{y} / m / d} + std::chrono::hours{hh} + std::chrono::minutes{mm}
         + std::chrono::seconds{ss};
}

// The kickoff text "%Y-%m-%dT%H:%M:%SZ" of a match that kicked off `minutes` before the real
// clock's now, for code that reads the real clock (a match stored live counts as live only within
// 200 minutes of its kickoff).
inline std::string kicked_off_minutes_ago(int minutes)
{
    const std::time_t kickoff = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now())
                              - static_cast<std::time_t>(minutes) * 60;
    std::tm fields{};
    gmtime_r(&kickoff, &fields);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &fields);
    return text;
}

} // namespace terrace::testing
