#pragma once
// Which window's page may use which of the shell's own facilities. The window is always the one
// whose web view received the call, never a label the page sends.

#include <string_view>

namespace terrace::shell {

inline constexpr std::string_view kShellPrefix = "shell:";

// Whether `command` (a full name such as "shell:window.show") is one of the shell's facilities.
bool is_shell_command(std::string_view command);

// Whether the page of window `window` may call the shell facility `command`. False for names
// that are not shell facilities and for windows the table does not know.
bool shell_command_granted(std::string_view window, std::string_view command);

} // namespace terrace::shell
