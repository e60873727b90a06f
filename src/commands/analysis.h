#pragma once
// The page commands of the prediction game and the rating model.

#include "match/kickoff.h"

namespace terrace {

class Dispatcher;

// save_prediction, get_predictions, get_prediction_stats, get_match_analysis,
// get_ai_track_record and get_pick_hints, all synchronous. `clock` is what save_prediction
// compares kickoffs with; tests pass a clock they have set.
void register_analysis_commands(Dispatcher& dispatcher);
void register_analysis_commands(Dispatcher& dispatcher, Clock clock);

} // namespace terrace
