#pragma once
// Reading a command's arguments from the page's JSON object, with the shell's own refusal texts.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace terrace {

// A missing or ill-typed argument. The dispatcher rejects the call with what() as plain text,
// not as a CommandError, and no body runs.
class ArgError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Describes a JSON value the way the refusal texts name it, e.g. `string "5"`.
std::string describe_json_value(const nlohmann::json& value);

// The longest text a command stores as a key or a code (configuration keys, favourite codes).
inline constexpr std::size_t kMaxKeyBytes = 256;

class Args {
public:
    Args(std::string command, const nlohmann::json& object) : m_command(std::move(command)), m_object(object) {}

    const std::string& command() const { return m_command; }

    std::string text(const char* key) const;
    // A text of at most `max_bytes` bytes; a longer one is refused like a value of the wrong type.
    std::string bounded_text(const char* key, std::size_t max_bytes) const;
    std::int64_t integer(const char* key) const;
    std::optional<std::int64_t> optional_integer(const char* key) const;
    // The raw value of a required key, for records that their own readers take apart.
    const nlohmann::json& value(const char* key) const;
    // The raw value of an optional key; nullptr when missing or null.
    const nlohmann::json* optional_value(const char* key) const;

    // Refuses the call for `key` with the reader's inner text.
    [[noreturn]] void fail(const char* key, const std::string& inner) const;

private:
    const nlohmann::json* find(const char* key) const;

    std::string m_command;
    const nlohmann::json& m_object;
};

} // namespace terrace
