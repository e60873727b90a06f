/*
 * Turns an override text into an acceleration policy, or falls back to the default when the text
 * gives none.
 */
#include "shell/acceleration.h"

#include <string>

#include "base/logger.h"

namespace terrace::shell {

std::optional<AccelerationPolicy> parse_acceleration_policy(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    std::string folded(text);
    // Lowered by hand so that the result does not depend on the locale.
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    if (folded == "never")
        return AccelerationPolicy::Never;
    if (folded == "always")
        return AccelerationPolicy::Always;
    if (folded == "on-demand")
        return AccelerationPolicy::OnDemand;
    return std::nullopt;
}

AccelerationPolicy acceleration_policy_from(const char* override_text)
{
    // The null test has to come before the dereference. A value of blanks only is not empty here,
    // so it goes on to the parser, fails there and is logged.
    if (!override_text || !*override_text)
        return kDefaultAccelerationPolicy;
    if (const auto parsed = parse_acceleration_policy(override_text))
        return *parsed;
    LOG_WARN(log::kTargetLib, std::string(kAccelerationVariable) + " 的值无效（可用 never、always、on-demand）: "
                                  + override_text + "，使用默认值 never");
    return kDefaultAccelerationPolicy;
}

} // namespace terrace::shell
