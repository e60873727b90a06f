#include "shell/call_router.h"

#include "base/app_error.h"
#include "shell/grants.h"
#include "shell/refusal.h"

namespace terrace::shell {

void CallRouter::route(const std::string& window, const std::string& expected_token,
                       const std::string& message_text, std::unique_ptr<Responder> responder)
{
    nlohmann::json message;
    try {
        message = nlohmann::json::parse(message_text);
    } catch (const nlohmann::json::exception& error) {
        responder->reject_text(std::string("invalid IPC message: ") + error.what());
        return;
    }
    if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
        responder->reject_text("invalid IPC message: expected an object with a text `cmd`");
        return;
    }
    const auto token = message.find("token");
    if (token == message.end() || !token->is_string() || token->get<std::string>() != expected_token) {
        responder->reject_text(kForeignMessageText);
        return;
    }
    nlohmann::json args = nlohmann::json::object();
    if (auto found = message.find("args"); found != message.end() && !found->is_null()) {
        if (!found->is_object()) {
            responder->reject_text("invalid IPC message: `args` must be an object");
            return;
        }
        args = std::move(*found);
    }
    const std::string command = message["cmd"].get<std::string>();

    if (command.rfind(kShellPrefix, 0) == 0) {
        try {
            if (m_facilities.start_background(window, command, responder))
                return;
        } catch (const ShellRefusal& refusal) {
            responder->reject_text(refusal.what());
            return;
        }
        // The facilities run here on the main thread; their failures are answered like a
        // command's, and the shell's own refusals as plain text.
        nlohmann::ordered_json value;
        try {
            value = m_facilities.handle(window, command, args);
        } catch (const ShellRefusal& refusal) {
            responder->reject_text(refusal.what());
            return;
        } catch (const ArgError& error) {
            responder->reject_text(error.what());
            return;
        } catch (const AppError& error) {
            responder->reject_error(CommandError::from(error).to_json());
            return;
        } catch (const CommandError& error) {
            responder->reject_error(error.to_json());
            return;
        } catch (const std::exception& error) {
            responder->reject_error(CommandError("INTERNAL", error.what()).to_json());
            return;
        }
        responder->resolve(value);
        return;
    }

    Invocation invocation{command, std::move(args), window, std::move(responder)};
    if (!m_dispatcher.invoke_handler(invocation))
        invocation.responder->reject_text("Command " + command + " not found");
}

} // namespace terrace::shell
