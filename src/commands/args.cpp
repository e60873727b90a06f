/*
 * Reads typed arguments out of a command's JSON object. The getters find a member, check its type
 * and return it; a mismatch goes through one function that throws ArgError naming the key and the
 * command. Nothing is converted between types, so a number sent as a string is refused.
 */
#include "commands/args.h"

#include <limits>

namespace terrace {

std::string describe_json_value(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    // The replace handler matters: by default dump throws on invalid UTF-8, which would hide the
    // argument error being described.
    case nlohmann::json::value_t::string: return "string " + value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
    case nlohmann::json::value_t::number_float: return "floating point `" + value.dump() + "`";
    case nlohmann::json::value_t::array: return "sequence";
    case nlohmann::json::value_t::object: return "map";
    default: return "value";
    }
}

const nlohmann::json* Args::find(const char* key) const
{
    // Arguments that are not an object count as having no members, so required keys are reported
    // missing and optional ones absent.
    if (!m_object.is_object())
        return nullptr;
    auto it = m_object.find(key);
    return it == m_object.end() ? nullptr : &*it;
}

void Args::fail(const char* key, const std::string& inner) const
{
    // Always throws; callers rely on that and have no return or null check after it.
    throw ArgError("invalid args `" + std::string(key) + "` for command `" + m_command + "`: " + inner);
}

// A member holding null is present here, so text and integer refuse it for its type, not as
// missing.
const nlohmann::json& Args::value(const char* key) const
{
    const auto* found = find(key);
    if (!found)
        fail(key, "command " + m_command + " missing required key " + key);
    return *found;
}

const nlohmann::json* Args::optional_value(const char* key) const
{
    const auto* found = find(key);
    // An explicit null is treated the same as an absent key.
    return found && !found->is_null() ? found : nullptr;
}

std::string Args::text(const char* key) const
{
    const auto& found = value(key);
    if (!found.is_string())
        fail(key, "invalid type: " + describe_json_value(found) + ", expected a string");
    return found.get<std::string>();
}

std::string Args::bounded_text(const char* key, std::size_t max_bytes) const
{
    std::string found = text(key);
    // The limit counts bytes, not characters: "é" in UTF-8 takes two.
    if (found.size() > max_bytes)
        fail(key, "invalid length " + std::to_string(found.size()) + ", expected a string of at most " +
                      std::to_string(max_bytes) + " bytes");
    return found;
}

namespace {

// Only a number written as a whole number within the signed 64-bit range is an integer:
// 1.0, 1e3 and "5" are refused.
std::optional<std::int64_t> as_integer(const nlohmann::json& value)
{
    // is_number_integer is true for unsigned values as well, so they are excluded here and get the
    // range check below. The parser stores 5 as unsigned and -5 as signed.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        // 9223372036854775807 still fits; one more is refused, where a bare cast would turn it
        // negative.
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(u);
    }
    return std::nullopt;
}

} // namespace

std::int64_t Args::integer(const char* key) const
{
    const auto& found = value(key);
    if (auto v = as_integer(found))
        return *v;
    fail(key, "invalid type: " + describe_json_value(found) + ", expected i64");
}

std::optional<std::int64_t> Args::optional_integer(const char* key) const
{
    const auto* found = optional_value(key);
    if (!found)
        return std::nullopt;
    // A present value of the wrong type is an error, not an absent one, so a caller's mistake is
    // not silently ignored.
    if (auto v = as_integer(*found))
        return v;
    fail(key, "invalid type: " + describe_json_value(*found) + ", expected i64");
}

} // namespace terrace
