#pragma once
// The page commands of the schedule import and the score refresh.

namespace terrace {

class Dispatcher;

// reload_schedule, refresh_scores and backfill_scores, all asynchronous.
void register_score_commands(Dispatcher& dispatcher);

} // namespace terrace
