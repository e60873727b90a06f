#include "commands/analysis.h"

#include "base/app_handle.h"
#include "commands/dispatcher.h"
#include "predict/analysis.h"
#include "predict/predictions.h"
#include "store/state.h"

namespace terrace {

void register_analysis_commands(Dispatcher& dispatcher) { register_analysis_commands(dispatcher, system_clock_now); }

void register_analysis_commands(Dispatcher& dispatcher, Clock clock)
{
    // The reads below depend on the predictions and matches tables alone (the ratings' starting
    // values and the team names are built in), so their answers are kept until something is
    // written; saving a pick depends on the clock and is a write anyway.
    constexpr AnswerReuse kReuse = AnswerReuse::WhileDataUnchanged;
    dispatcher.add("save_prediction", CommandKind::Sync, [clock](const Args& args, AppHandle& app) {
        const auto match_id = args.integer("matchId");
        const auto pick = args.text("pick");
        save_prediction(app.state().db, match_id, pick, clock());
        return nlohmann::ordered_json(nullptr);
    });
    dispatcher.add("get_predictions", CommandKind::Sync, [](const Args&, AppHandle& app) {
        return to_json(load_graded_predictions(app.state().db));
    }, kReuse);
    dispatcher.add("get_prediction_stats", CommandKind::Sync, [](const Args&, AppHandle& app) {
        return to_json(prediction_stats(load_graded_predictions(app.state().db)));
    }, kReuse);
    dispatcher.add("get_match_analysis", CommandKind::Sync, [](const Args& args, AppHandle& app) {
        const auto match_id = args.integer("matchId");
        return to_json(build_match_analysis(app.state().db, match_id));
    }, kReuse);
    dispatcher.add("get_ai_track_record", CommandKind::Sync, [](const Args&, AppHandle& app) {
        return to_json(get_ai_track_record(app.state().db));
    }, kReuse);
    dispatcher.add("get_pick_hints", CommandKind::Sync, [](const Args&, AppHandle& app) {
        return to_json(get_pick_hints(app.state().db));
    }, kReuse);
}

} // namespace terrace
