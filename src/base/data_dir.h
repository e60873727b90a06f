#pragma once
// Where the application keeps its database, log and store file.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/app_version.h" // kAppVersion, written by the build from the project version

namespace terrace {

inline constexpr const char* kAppIdentifier = "com.terrace.app";
inline constexpr const char* kProductName = "Terrace";

using EnvLookup = std::function<const char*(const char*)>;

// XDG_DATA_HOME when it is set, not empty and absolute; else ".local/share" in the home directory
// (HOME when set and not empty, else the password database); joined with the identifier.
// Nothing when no home directory can be found.
std::optional<std::filesystem::path> resolve_app_data_dir(const EnvLookup& env = nullptr);

// The home directory as above (HOME, else the password database).
std::optional<std::filesystem::path> resolve_home_dir(const EnvLookup& env = nullptr);

// Creates `dir` with every missing parent, each with mode 0700: the directory holds the user's
// database and log, which no other local user should read. An existing directory is fine; one that
// this user owns and that others can enter is narrowed to 0700. Returns the operating system's error
// text (e.g. "File exists" when a file is in the way) when the directory cannot be made, else nothing.
[[nodiscard]] std::optional<std::string> ensure_data_dir(const std::filesystem::path& dir);

} // namespace terrace
