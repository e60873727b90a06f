#pragma once
// The core page commands: greet, get_system_info and the configuration commands.

namespace terrace {

class Dispatcher;

void register_config_commands(Dispatcher& dispatcher);

} // namespace terrace
