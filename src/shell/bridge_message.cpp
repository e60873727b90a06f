/*
 * Turns the raw text of a page's message into a BridgeMessage, or throws ShellRefusal. The parser
 * reports repeated keys beside the parsed value, and these are judged before any field is read. A
 * repeat at the top level ends the reading, while one inside `args` is only recorded, since the
 * router first needs the command's name to choose its answer.
 */
#include "shell/bridge_message.h"

#include <vector>

#include "base/app_error.h"
#include "net/lenient_json.h"
#include "shell/refusal.h"

namespace terrace::shell {

namespace {

[[noreturn]] void refuse(const std::string& why) { throw ShellRefusal("invalid IPC message: " + why); }

} // namespace

BridgeMessage read_bridge_message(std::string_view text)
{
    std::vector<lenient_json::RepeatedKey> repeated;
    nlohmann::json message;
    try {
        message = lenient_json::parse_bounded(text, &repeated);
    } catch (const AppError& error) {
        // Rethrown as ShellRefusal, the only type the router catches around this reader.
        refuse(error.detail());
    }
    if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string())
        refuse("expected an object with a text `cmd`");

    BridgeMessage read;
    for (const auto& repeat : repeated) {
        // A second `cmd` or `token` could make two readers of one message disagree.
        if (repeat.container.empty())
            refuse("repeated key `" + lenient_json::valid_utf8(repeat.key) + "`");
        if (repeat.container.front() == "args" && !read.repeated_arg) {
            // `{"a":1,"a":2}` in args records ("a", "a"); `{"a":{"b":1,"b":2}}` has the container
            // args, a and records ("a", "b").
            const std::string& arg = repeat.container.size() == 1 ? repeat.key : repeat.container[1];
            read.repeated_arg.emplace(arg, repeat.key);
        }
    }

    read.command = message["cmd"].get<std::string>();
    if (const auto token = message.find("token"); token != message.end() && token->is_string())
        read.token = token->get<std::string>();
    if (auto found = message.find("args"); found != message.end() && !found->is_null()) {
        if (!found->is_object())
            refuse("`args` must be an object");
        read.args = std::move(*found);
    }
    return read;
}

std::string repeated_arg_text(const std::string& command, const std::string& arg, const std::string& key)
{
    return "invalid args `" + arg + "` for command `" + command + "`: duplicate field `" + key + "`";
}

} // namespace terrace::shell
