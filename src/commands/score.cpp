#include "commands/score.h"

#include <chrono>

#include "base/app_handle.h"
#include "commands/dispatcher.h"
#include "match/schedule_import.h"
#include "match/score.h"
#include "store/state.h"

namespace terrace {

void register_score_commands(Dispatcher& dispatcher)
{
    // The outcome of a reload reaches the page through the schedule events only, so the call
    // itself always resolves with null.
    dispatcher.add("reload_schedule", CommandKind::Async, [](const Args&, AppHandle& app) {
        load_schedule(app);
        return nlohmann::ordered_json(nullptr);
    });
    // The import's latest outcome, {seq, event, payload} or null: a page that starts listening
    // after the event was sent asks for it, so that neither order loses it.
    dispatcher.add("get_schedule_outcome", CommandKind::Sync, [](const Args&, AppHandle& app) {
        const auto outcome = app.latest_outcome(kScheduleOutcomeTopic);
        return outcome ? nlohmann::ordered_json(outcome_json(*outcome)) : nlohmann::ordered_json(nullptr);
    });
    dispatcher.add("refresh_scores", CommandKind::Async, [](const Args&, AppHandle& app) {
        return nlohmann::ordered_json(refresh_scores(app.state(), std::chrono::system_clock::now()));
    });
    dispatcher.add("backfill_scores", CommandKind::Async, [](const Args&, AppHandle& app) {
        return nlohmann::ordered_json(backfill_scores(app.state()));
    });
}

} // namespace terrace
