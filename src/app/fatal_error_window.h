#pragma once
// The last word of a start-up that cannot go on. A user who started the program from the
// desktop's menu has no terminal, so the reason is shown in a small native error window as well
// as logged and printed on standard error. Main thread.

#include <string>

namespace terrace {

enum class DisplayState { Available, Missing };

// Logs `message` at Error (to the log file only when it is already open), prints it on standard
// error and, when a display is available (GTK is initialised), shows it in a modal error window
// titled `title` until the user closes it. Returns the exit status of the failed start, 1.
int report_fatal_start_error(const std::string& title, const std::string& message, DisplayState display);

} // namespace terrace
