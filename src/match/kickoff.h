#pragma once
// Kickoff times: stored as UTC text, shown in Beijing time (the fixed offset UTC+8, never the
// machine's zone). Pure functions, any thread; every routine that needs "now" takes it as an
// argument so that callers decide which clock they read.

#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace terrace {

inline constexpr std::int64_t BEIJING_OFFSET_SECONDS = 28800;

// A UTC instant with nanoseconds, kept as whole seconds plus a fraction so that every year from
// 0000 to 9999 fits (a single nanosecond count would overflow outside about 1678-2262).
struct KickoffInstant {
    std::chrono::sys_seconds seconds;
    std::int32_t nanos = 0;

    static KickoffInstant from(std::chrono::system_clock::time_point time);
    auto operator<=>(const KickoffInstant&) const = default;
};

// The current time as the read side sees it. Production passes system_clock_now; tests pass a
// clock they have set.
using Clock = std::function<std::chrono::system_clock::time_point()>;
std::chrono::system_clock::time_point system_clock_now();

// Parses the trimmed text as RFC 3339 (date, 'T', 't' or a blank, time with an optional
// fraction, then 'Z', 'z' or a ±HH:MM offset) or as one of "%Y-%m-%dT%H:%M:%S",
// "%Y-%m-%d %H:%M:%S", "%Y-%m-%dT%H:%M" taken as UTC. Digit counts are fixed and every field is
// range-checked; nothing else parses.
std::optional<KickoffInstant> parse_kickoff(std::string_view text);

// The longest a match can last from its kickoff: 90 minutes, half time, extra time, a penalty
// shoot-out and generous stoppages come to about 170; 200 leaves room for a delay. The score
// refresh keeps going this long for a match that has not finished, and a match still stored live
// after it is stale data (its refresh stopped), not a match in play.
inline constexpr std::chrono::minutes kLongestMatch{200};

// Whether a match that kicked off at `kickoff` can still be in play at `now`: false only when the
// kickoff parses and lies more than kLongestMatch before `now`. A kickoff that does not parse
// proves nothing, so it counts as possibly in play.
bool may_be_in_play(std::string_view kickoff, std::chrono::system_clock::time_point now);

// "%Y-%m-%d %H:%M" at UTC+8 (seconds dropped, not rounded), or the text exactly as passed in
// when it does not parse.
std::string format_local_kickoff(std::string_view text);

// Whether the kickoff falls on the same calendar day at UTC+8 as `now`; false when it does not
// parse.
bool is_today_local(std::string_view text, std::chrono::system_clock::time_point now);

} // namespace terrace
