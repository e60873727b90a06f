#pragma once
// Moving a damaged file out of the way without losing it: the file keeps its bytes under a new
// name beside the old one, and nothing that already exists is ever replaced. Used at start-up
// for app.db and for the page's store file. Any thread; the caller owns the directory.

#include <chrono>
#include <filesystem>
#include <initializer_list>

namespace terrace {

// Moves `path` and those of its `companions` (suffixes such as "-wal") that exist to
// "<name>.broken-<UTC stamp>"; each companion keeps its suffix after the new name. The stamp is
// `now` as "%Y%m%dT%H%M%SZ", with "-2", "-3"... added when that name (or a companion's) is taken.
// Returns the new path of the main file. Throws AppError::io when a move fails; what was moved
// before stays moved.
std::filesystem::path set_aside_broken(const std::filesystem::path& path, std::chrono::system_clock::time_point now,
                                       std::initializer_list<const char*> companions = {});

} // namespace terrace
