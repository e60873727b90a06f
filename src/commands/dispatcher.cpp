#include "commands/dispatcher.h"

#include "base/app_error.h"
#include "base/app_handle.h"
#include "store/state.h"

namespace terrace {

namespace {

// Runs `work` and, when it fails, rejects the call the way its failure requires; anything
// unexpected becomes INTERNAL. Returns whether `work` succeeded (the caller then answers).
template <class Work>
bool run_or_reject(Responder& responder, Work&& work)
{
    try {
        work();
        return true;
    } catch (const ArgError& error) {
        responder.reject_text(error.what());
    } catch (const AppError& error) {
        responder.reject_error(CommandError::from(error).to_json());
    } catch (const CommandError& error) {
        responder.reject_error(error.to_json());
    } catch (const std::exception& error) {
        responder.reject_error(CommandError("INTERNAL", error.what()).to_json());
    } catch (...) {
        responder.reject_error(CommandError("INTERNAL", "unknown failure").to_json());
    }
    return false;
}

} // namespace

void Dispatcher::add(std::string name, CommandKind kind, CommandBody body, AnswerReuse reuse)
{
    m_commands.insert_or_assign(std::move(name), Command{kind, std::move(body), reuse});
}

void run_and_answer(const std::string& command, const nlohmann::json& args, const CommandBody& body, AppHandle& app,
                    Responder& responder)
{
    nlohmann::ordered_json value;
    const bool done = run_or_reject(responder, [&] {
        const Args reader(command, args);
        value = body(reader, app);
    });
    // Answered outside the try so that a failing answer can never be followed by a second one.
    if (done)
        responder.resolve(value);
}

void Dispatcher::run_reusing_answer(Invocation& invocation, const Command& command)
{
    // A kept answer still current is given without waiting, even while a worker holds the lock
    // (its mark is then the one published at the last release: nothing newer is visible yet).
    // Otherwise the mark is taken before the body reads, waiting for the lock if need be: a
    // write that lands during the read leaves the kept answer under an older mark, which the
    // next call no longer matches. Without a mark (no state yet, a poisoned lock, a failing
    // database) the body runs as usual and reports the failure in its own order, arguments first.
    // Arguments that cannot be written back exactly (text that is not UTF-8) are not kept either.
    std::optional<DataVersion> version;
    std::optional<std::string> kept;
    std::string key = invocation.command;
    try {
        key += '\n';
        key += invocation.args.dump();
        Database& db = m_app.state().db;
        if (const auto mark = db.mark_without_waiting()) {
            kept = m_answers.find(key, mark->version);
            if (!mark->lock_was_busy)
                version = mark->version;
        }
        if (!kept && !version) {
            version = db.data_version();
            kept = m_answers.find(key, *version);
        }
    } catch (...) {
        kept.reset();
        version.reset();
    }
    std::string text;
    if (kept) {
        text = std::move(*kept);
    } else if (!version) {
        run_and_answer(invocation.command, invocation.args, command.body, m_app, *invocation.responder);
        return;
    } else {
        const bool done = run_or_reject(*invocation.responder, [&] {
            const Args reader(invocation.command, invocation.args);
            text = to_wire_text(command.body(reader, m_app));
        });
        if (!done)
            return;
        m_answers.store(key, *version, text);
    }
    invocation.responder->resolve_wire(std::move(text));
}

bool Dispatcher::invoke_handler(Invocation& invocation)
{
    auto found = m_commands.find(invocation.command);
    if (found == m_commands.end())
        return false;
    const Command& command = found->second;

    if (command.kind == CommandKind::Sync && command.reuse == AnswerReuse::WhileDataUnchanged) {
        run_reusing_answer(invocation, command);
        return true;
    }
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
