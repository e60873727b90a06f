#pragma once
// Start-up's way past a damaged app.db. A file SQLite cannot read as a database (garbage, a
// truncated copy, a failed quick check) would otherwise end every start with the same error until
// the user found and deleted it, and with it their predictions and settings. Such a file is moved
// aside with its companions, never deleted, and start-up goes on with a new database. Everything
// else that stops the opening (no permission, a full or read-only disk, another process holding
// the file) is not damage and still ends start-up with its own message. Main thread, before the
// connection is shared.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "store/sqlite.h"

namespace terrace {

// What is wrong with the database file at `path`, in SQLite's words: "file is not a database",
// "database disk image is malformed", or the first finding of PRAGMA quick_check. Nothing when
// the file reads as a sound database, when it does not exist, and when it cannot be examined for
// a reason that is not its content (permission, I/O, locks): those are left for the opening to
// report. The file is opened read-only and never changed.
std::optional<std::string> database_damage(const std::filesystem::path& path);

// Moves `path` and its "-wal" and "-shm" companions, those that exist, aside with
// set_aside_broken (store/set_aside.h): to "<name>.broken-<UTC stamp>", the companions keeping
// their suffix after it, so SQLite still pairs them with the moved file. Nothing existing is ever
// replaced. Returns the new path of the main file. Throws AppError::io when a move fails.
std::filesystem::path set_aside_database(const std::filesystem::path& path, std::chrono::system_clock::time_point now);

// open_app_database (store/schema.h), after setting aside a damaged file (logged at Error), or a
// write-ahead log left without its database, which SQLite would otherwise delete. Throws AppError as open_app_database does, or from set_aside_database.
Connection open_app_database_or_set_aside(const std::filesystem::path& path,
                                          std::chrono::system_clock::time_point now);

} // namespace terrace
