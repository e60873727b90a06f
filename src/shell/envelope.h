#pragma once
// The texts that travel between the core and the page: the answer envelope of every call and
// the script that delivers an event. Pure functions, usable without a display.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace terrace::shell {

// {"ok":true,"value":<value>}: the page's call resolves with the value.
std::string envelope_value(const nlohmann::ordered_json& value);
// The same envelope around a value that is already wire text (to_wire_text of the value).
std::string envelope_value_text(std::string_view value_text);
// {"ok":false,"error":{"code":...,"message":...}}: a command's failure.
std::string envelope_error(const nlohmann::ordered_json& command_error);
// {"ok":false,"error":"<text>"}: the shell's own refusals, delivered as a plain string.
std::string envelope_text(const std::string& text);

// JSON that may be placed inside a script: besides the JSON escapes, U+2028 and U+2029 (line
// terminators in older script grammars) and "</" (which would end an inline script element)
// are written as escapes. Bytes that are not UTF-8 become U+FFFD.
std::string script_safe_json(const nlohmann::ordered_json& value);

// The script that hands an event to the page's listeners; the event name and the payload travel
// only as encoded JSON, never as script text of their own. An outcome's number (see
// base/latest_outcome.h) travels beside the payload as "seq".
std::string emit_script(const std::string& event, const nlohmann::json& payload,
                        std::optional<std::uint64_t> seq = std::nullopt);

} // namespace terrace::shell
