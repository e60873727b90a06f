#pragma once
// The launch-at-login entry: an XDG autostart desktop entry in $XDG_CONFIG_HOME/autostart, or in
// $HOME/.config/autostart when that variable is unset, empty or not an absolute path.

#include <filesystem>
#include <string>

#include "base/data_dir.h"

namespace terrace::shell {

// The entry's exact text. The executable path is quoted as the desktop-entry format requires,
// so that a path with blanks or reserved characters still starts the program at login.
std::string autostart_entry_text(const std::filesystem::path& executable);

// `env` reads the environment (the process's own when not given).
std::filesystem::path autostart_entry_path(const std::filesystem::path& home, const EnvLookup& env = nullptr);

// Writes the entry (creating the directory); throws AppError::io.
void enable_autostart(const std::filesystem::path& home, const std::filesystem::path& executable,
                      const EnvLookup& env = nullptr);
// Removes the entry; a missing entry is fine. Throws AppError::io.
void disable_autostart(const std::filesystem::path& home, const EnvLookup& env = nullptr);
bool autostart_enabled(const std::filesystem::path& home, const EnvLookup& env = nullptr);

} // namespace terrace::shell
