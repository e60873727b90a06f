#include "commands/ai.h"

#include "base/app_handle.h"
#include "commands/dispatcher.h"
#include "ai/ai_assistant.h"
#include "ai/ai_profile.h"

namespace terrace {

namespace {

// The argument `input` as a profile; a value that is not one refuses the call like any other
// ill-shaped argument. The reading error names members, never values, so a key is not echoed.
AiProfile read_profile_argument(const Args& args)
{
    const nlohmann::json& input = args.value("input");
    try {
        return ai_profile_from_value(input);
    } catch (const AiProfileReadError& error) {
        args.fail("input", error.what());
    }
}

} // namespace

void register_ai_commands(Dispatcher& dispatcher, std::chrono::milliseconds timeout)
{
    dispatcher.add("get_ai_config", CommandKind::Sync,
                   [](const Args&, AppHandle& app) { return get_ai_config(app.state()); });
    dispatcher.add("save_ai_config", CommandKind::Sync, [](const Args& args, AppHandle& app) {
        const AiProfile input = read_profile_argument(args);
        return save_ai_config(app.state(), input);
    });
    dispatcher.add("clear_ai_config", CommandKind::Sync, [](const Args&, AppHandle& app) {
        clear_ai_config(app.state());
        return nlohmann::ordered_json(nullptr);
    });
    dispatcher.add("export_ai_config", CommandKind::Sync,
                   [](const Args&, AppHandle& app) { return nlohmann::ordered_json(export_ai_config(app.state())); });
    dispatcher.add("test_ai_config", CommandKind::Async, [timeout](const Args& args, AppHandle& app) {
        const AiProfile input = read_profile_argument(args);
        return test_ai_config(app.state(), input, timeout);
    });
    dispatcher.add("ai_ask", CommandKind::Async, [timeout](const Args& args, AppHandle& app) {
        const std::string question = args.text("question");
        const auto match_id = args.optional_integer("matchId");
        return nlohmann::ordered_json(ai_ask(app.state(), question, match_id, timeout));
    });
}

} // namespace terrace
