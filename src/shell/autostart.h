#pragma once
// The launch-at-login entry: an XDG autostart desktop entry in $HOME/.config/autostart.

#include <filesystem>
#include <string>

namespace terrace::shell {

// The entry's exact text. The executable path is quoted as the desktop-entry format requires,
// so that a path with blanks or reserved characters still starts the program at login.
std::string autostart_entry_text(const std::filesystem::path& executable);

std::filesystem::path autostart_entry_path(const std::filesystem::path& home);

// Writes the entry (creating the directory); throws AppError::io.
void enable_autostart(const std::filesystem::path& home, const std::filesystem::path& executable);
// Removes the entry; a missing entry is fine. Throws AppError::io.
void disable_autostart(const std::filesystem::path& home);
bool autostart_enabled(const std::filesystem::path& home);

} // namespace terrace::shell
