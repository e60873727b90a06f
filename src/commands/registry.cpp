#include "commands/ai.h"
#include "commands/analysis.h"
#include "commands/config.h"
#include "commands/dispatcher.h"
#include "commands/schedule.h"
#include "commands/score.h"
#include "commands/window.h"

namespace terrace {

// Each subsystem adds its commands from its own file; a name that no landed subsystem serves is
// refused like any unknown name.
void register_all_commands(Dispatcher& dispatcher)
{
    register_config_commands(dispatcher);
    register_schedule_commands(dispatcher);
    register_score_commands(dispatcher);
    register_window_commands(dispatcher);
    register_analysis_commands(dispatcher);
    register_ai_commands(dispatcher);
}

} // namespace terrace
