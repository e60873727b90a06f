#include "shell/call_router.h"

#include "base/app_error.h"
#include "shell/bridge_message.h"
#include "shell/grants.h"
#include "shell/refusal.h"

namespace terrace::shell {

void CallRouter::route(const std::string& window, const std::string& expected_token,
                       const std::string& message_text, std::unique_ptr<Responder> responder)
{
    BridgeMessage message;
    try {
        message = read_bridge_message(message_text);
    } catch (const ShellRefusal& refusal) {
        responder->reject_text(refusal.what());
        return;
    }
    if (!message.token || *message.token != expected_token) {
        responder->reject_text(kForeignMessageText);
        return;
    }
    const std::string& command = message.command;
    nlohmann::json args = std::move(message.args);
    // A known name with an argument given twice is refused like any other bad argument; an
    // unknown name is still answered as unknown.
    if (message.repeated_arg && (m_dispatcher.has(command) || is_shell_command(command))) {
        responder->reject_text(repeated_arg_text(command, message.repeated_arg->first, message.repeated_arg->second));
        return;
    }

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
