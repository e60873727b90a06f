#pragma once
// The page commands of the schedule import (with its latest outcome) and the score refresh.

namespace terrace {

class Dispatcher;

// reload_schedule, refresh_scores and backfill_scores, all asynchronous, and get_schedule_outcome.
void register_score_commands(Dispatcher& dispatcher);

} // namespace terrace
