#pragma once
// The update manifest ({TERRACE_DATA_URL}/terrace/update.json), read with the strict bounded
// reader every outside document goes through: a repeated key or nesting deeper than the reader's
// limit refuses the whole manifest. Pure functions, any thread.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "net/semver.h"

namespace terrace {

inline constexpr const char* kPlatformKey = "linux-x86_64";

// The package of one platform.
struct PlatformPackage {
    std::string url;
    std::string signature;   // the text of the .minisig file (the manifest carries its base64)
};

struct UpdateManifest {
    std::string version;
    SemVer semver;
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;
    nlohmann::json platforms;   // read by platform_package, only for a version worth offering
};

// Reads the manifest's version, notes and date. Throws AppError with a display text for a body
// that is not such a manifest.
UpdateManifest read_update_manifest(std::string_view body);

// The package for this platform (kPlatformKey), or nothing when the manifest has none. Throws
// AppError with a display text for a malformed entry.
std::optional<PlatformPackage> platform_package(const UpdateManifest& manifest);

} // namespace terrace
