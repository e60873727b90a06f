#pragma once
// Reading the text of one message that a page posts to the core: {"cmd", "token", "args"}. Pure
// functions without GTK, so the reader can be tested and fuzzed on its own.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace terrace::shell {

struct BridgeMessage {
    std::string command;
    std::optional<std::string> token;  // nothing when missing or not a text
    nlohmann::json args = nlohmann::json::object();
    // The first argument whose value repeats a key (the argument itself given twice, or a key
    // repeated anywhere inside its value), and the repeated key. Such a call is ambiguous: the
    // router refuses it as a bad argument of that command.
    std::optional<std::pair<std::string, std::string>> repeated_arg;
};

// Reads a message text. Nesting deeper than lenient_json::kMaxDepth is refused while parsing,
// before the value is built. Throws ShellRefusal with an "invalid IPC message: " text when the
// text is not JSON, too deep, not an object with a text `cmd`, repeats a top-level key, or has
// `args` that is neither an object nor null.
BridgeMessage read_bridge_message(std::string_view text);

// The refusal text of a repeated argument key, in the words of the shell's argument reader.
std::string repeated_arg_text(const std::string& command, const std::string& arg, const std::string& key);

} // namespace terrace::shell
