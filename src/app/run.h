#pragma once

namespace terrace {

// Builds the shell, installs the setup hook, the command handler and the close rule, opens the
// window `main` and runs the GUI event loop on the calling (main) thread. Returns the exit status.
int run();

} // namespace terrace
