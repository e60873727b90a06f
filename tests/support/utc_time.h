#pragma once
// A UTC instant written as its calendar date and time, for tests that set the clock.

#include <chrono>

namespace terrace::testing {

inline std::chrono::system_clock::time_point utc(int y, unsigned m, unsigned d, int hh, int mm, int ss)
{
    return std::chrono::sys_days{std::chrono::year{y} / m / d} + std::chrono::hours{hh} + std::chrono::minutes{mm}
         + std::chrono::seconds{ss};
}

} // namespace terrace::testing
