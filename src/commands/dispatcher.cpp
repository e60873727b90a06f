#include "commands/dispatcher.h"

#include "base/app_error.h"
#include "base/app_handle.h"

namespace terrace {

void Dispatcher::add(std::string name, CommandKind kind, CommandBody body)
{
    m_commands.insert_or_assign(std::move(name), Command{kind, std::move(body)});
}

void run_and_answer(const std::string& command, const nlohmann::json& args, const CommandBody& body, AppHandle& app,
                    Responder& responder)
{
    nlohmann::ordered_json value;
    try {
        const Args reader(command, args);
        value = body(reader, app);
    } catch (const ArgError& error) {
        responder.reject_text(error.what());
        return;
    } catch (const AppError& error) {
        responder.reject_error(CommandError::from(error).to_json());
        return;
    } catch (const CommandError& error) {
        responder.reject_error(error.to_json());
        return;
    } catch (const std::exception& error) {
        responder.reject_error(CommandError("INTERNAL", error.what()).to_json());
        return;
    } catch (...) {
        responder.reject_error(CommandError("INTERNAL", "unknown failure").to_json());
        return;
    }
    // Answered outside the try so that a failing answer can never be followed by a second one.
    responder.resolve(value);
}

bool Dispatcher::invoke_handler(Invocation& invocation)
{
    auto found = m_commands.find(invocation.command);
    if (found == m_commands.end())
        return false;
    const Command& command = found->second;

    if (command.kind == CommandKind::Sync) {
        run_and_answer(invocation.command, invocation.args, command.body, m_app, *invocation.responder);
        return true;
    }

    // The task owns the invocation until it answers. The body is copied so the task does not
    // depend on the table, which lives as long as the process anyway.
    auto task = std::make_shared<Invocation>(std::move(invocation));
    m_app.spawn([task, body = command.body, &app = m_app] {
        run_and_answer(task->command, task->args, body, app, *task->responder);
    });
    return true;
}

std::string to_wire_text(const nlohmann::ordered_json& value)
{
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace terrace
