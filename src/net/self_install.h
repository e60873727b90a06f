#pragma once
// Puts a new executable in place of the running one: written beside it as "<exe>.new", synced,
// given the old file's mode and renamed over the old path, so that an interruption at any point
// leaves either the old file or the new one whole, never a mix. Blocking file work; call it from a
// worker thread.

#include <filesystem>
#include <string_view>

namespace terrace {

// Replaces `executable` with `bytes`. Throws AppError with a display text, having changed
// nothing, when the bytes are not an executable file, when `executable` is not a regular file, or
// when its directory cannot be written (an install owned by the system's package manager).
void install_executable(const std::filesystem::path& executable, std::string_view bytes);

} // namespace terrace
