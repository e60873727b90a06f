#pragma once
// Routes every page call by command name to its body and answers it exactly once.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "commands/answer_cache.h"
#include "commands/args.h"

namespace terrace {

class AppHandle;

// The one-shot answer channel of a call. The dispatcher calls exactly one of these, exactly once,
// from the main thread (synchronous commands) or a worker (asynchronous ones); the implementation
// carries the answer to the page.
class Responder {
public:
    virtual ~Responder() = default;
    virtual void resolve(const nlohmann::ordered_json& value) = 0;
    // The same answer already written as wire text (to_wire_text of the value). A channel that
    // carries text overrides this to send it as is; the default reads it back into JSON.
    virtual void resolve_wire(std::string value_text) { resolve(nlohmann::ordered_json::parse(value_text)); }
    // A command's failure: the {"code", "message"} object.
    virtual void reject_error(const nlohmann::ordered_json& command_error) = 0;
    // The shell's own refusals (unknown name, bad argument): a plain text.
    virtual void reject_text(const std::string& text) = 0;
};

struct Invocation {
    std::string command;
    nlohmann::json args;   // the top-level argument object
    std::string window;    // label of the calling window
    std::unique_ptr<Responder> responder;
};

enum class CommandKind { Sync, Async };

// Whether a synchronous command's answer may be given again from the answer cache. Only for
// bodies whose result depends on nothing but their arguments and the database (no clock, no
// secret store, no network): the kept answer is dropped by any database write.
enum class AnswerReuse { Never, WhileDataUnchanged };

// A body reads its arguments first (in their declared order), then works; it returns the result
// as JSON with record members in their declared order, or throws AppError / CommandError.
using CommandBody = std::function<nlohmann::ordered_json(const Args&, AppHandle&)>;

class Dispatcher {
public:
    explicit Dispatcher(AppHandle& app) : m_app(app) {}

    void add(std::string name, CommandKind kind, CommandBody body, AnswerReuse reuse = AnswerReuse::Never);

    // Handles one invocation. Returns false, leaving the responder unused, when the name matches
    // no command (compared byte for byte); the shell then refuses the call itself. Synchronous
    // bodies run here; asynchronous ones are spawned on the worker pool and answer when they end.
    bool invoke_handler(Invocation& invocation);

    bool has(const std::string& name) const { return m_commands.count(name) != 0; }

private:
    struct Command {
        CommandKind kind;
        CommandBody body;
        AnswerReuse reuse;
    };

    void run_reusing_answer(Invocation& invocation, const Command& command);

    AppHandle& m_app;
    std::unordered_map<std::string, Command> m_commands;
    AnswerCache m_answers;
};

// Runs `body` and answers `responder` with its outcome; anything unexpected becomes INTERNAL.
void run_and_answer(const std::string& command, const nlohmann::json& args, const CommandBody& body, AppHandle& app,
                    Responder& responder);

// Serialises an answer's JSON for the page; bytes that are not UTF-8 become U+FFFD instead of
// failing the reply.
std::string to_wire_text(const nlohmann::ordered_json& value);

// Fills the dispatcher with every command of the landed subsystems.
void register_all_commands(Dispatcher& dispatcher);

} // namespace terrace
