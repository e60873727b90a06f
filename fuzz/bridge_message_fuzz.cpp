// The reader of the page's bridge messages: the bounded parse, the shape checks and the lookup of
// repeated argument keys. A refusal is a ShellRefusal; anything else escaping, or a sanitizer
// report, is a fault.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/bridge_message.h"
#include "shell/refusal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto message = terrace::shell::read_bridge_message(text);
        if (message.repeated_arg)
            terrace::shell::repeated_arg_text(message.command, message.repeated_arg->first,
                                              message.repeated_arg->second);
        // What the router does next with the arguments: hand them on, and answer with JSON text.
        const nlohmann::ordered_json copy = message.args;
        copy.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    } catch (const terrace::shell::ShellRefusal&) {
    }
    return 0;
}
