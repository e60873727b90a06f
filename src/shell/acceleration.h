#pragma once
// Which hardware-acceleration policy the web views use: a fixed default with a user override
// through the environment. Pure; the window turns the choice into WebKit's setting.

#include <optional>
#include <string_view>

namespace terrace::shell {

inline constexpr const char* kAccelerationVariable = "TERRACE_HARDWARE_ACCELERATION";

enum class AccelerationPolicy { Never, Always, OnDemand };

// Both windows render without compositing unless the user says otherwise. Measured under
// software rendering (the common case: no GPU in a VM, Xvfb, many laptops' fallback), the
// composited path costs the main window about 118 MiB of memory across its processes and 300 ms
// before the first frame, and buys nothing for a page of static layout, tables and small
// transitions. The ticker is a 280 x 44 strip of text that never needs compositing at all. A
// machine with a real GPU may still prefer "always" or "on-demand", hence the override.
inline constexpr AccelerationPolicy kDefaultAccelerationPolicy = AccelerationPolicy::Never;

// "never", "always" or "on-demand" (ASCII case and surrounding blanks ignored); nothing for any
// other text.
std::optional<AccelerationPolicy> parse_acceleration_policy(std::string_view text);

// The policy for the windows: the override named in the environment variable when it parses,
// else the default. An unset or empty variable is no override; any other value that does not
// parse is logged (Warn) and ignored.
AccelerationPolicy acceleration_policy_from(const char* override_text);

} // namespace terrace::shell
