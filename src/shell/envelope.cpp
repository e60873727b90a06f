#include "shell/envelope.h"

#include "commands/dispatcher.h"

namespace terrace::shell {

// The value is written straight into the envelope's text, never copied into an envelope object.
std::string envelope_value(const nlohmann::ordered_json& value) { return envelope_value_text(to_wire_text(value)); }

std::string envelope_value_text(std::string_view value_text)
{
    constexpr std::string_view head = R"({"ok":true,"value":)";
    std::string envelope;
    envelope.reserve(head.size() + value_text.size() + 1);
    envelope.append(head).append(value_text).push_back('}');
    return envelope;
}

std::string envelope_error(const nlohmann::ordered_json& command_error)
{
    nlohmann::ordered_json envelope;
    envelope["ok"] = false;
    envelope["error"] = command_error;
    return to_wire_text(envelope);
}

std::string envelope_text(const std::string& text) { return envelope_error(nlohmann::ordered_json(text)); }

std::string script_safe_json(const nlohmann::ordered_json& value)
{
    const std::string text = to_wire_text(value);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = text[i];
        // U+2028 and U+2029 are E2 80 A8 and E2 80 A9 in UTF-8.
        if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80
            && (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            i += 2;
        } else if (c == '<' && i + 1 < text.size() && text[i + 1] == '/') {
            // "</" only occurs inside JSON strings, where "<\/" reads back as the same text.
            out += "<\\/";
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string emit_script(const std::string& event, const nlohmann::json& payload, std::optional<std::uint64_t> seq)
{
    nlohmann::ordered_json message;
    message["event"] = event;
    message["payload"] = payload;
    if (seq)
        message["seq"] = *seq;
    return "window.__TERRACE__ && window.__TERRACE__.emit(" + script_safe_json(message) + ");";
}

} // namespace terrace::shell
