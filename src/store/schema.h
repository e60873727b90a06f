#pragma once
// The schema of app.db and its migrations by user_version.

#include <cstdint>
#include <filesystem>

#include "store/sqlite.h"

namespace terrace {

inline constexpr std::int32_t kSchemaVersion = 5;

std::int32_t get_schema_version(Connection& connection);
void set_schema_version(Connection& connection, std::int32_t version);

// Runs the migration steps one at a time until the schema is at kSchemaVersion.
// Throws AppError (Custom for a version out of range, Database for a failing statement).
void migrate(Connection& connection);

// Opens `path` with the connection settings and migrates it; the connection is closed again when
// either fails. Throws AppError.
Connection open_app_database(const std::filesystem::path& path);

} // namespace terrace
