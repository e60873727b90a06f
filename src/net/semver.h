#pragma once
// Semantic versions (MAJOR.MINOR.PATCH, an optional pre-release after "-", optional build data
// after "+") and their precedence, as the updater compares a manifest's version with the build's.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace terrace {

struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release;   // dot-separated identifiers; empty for a release

    // Precedence: build data is ignored, a pre-release is older than its release, numeric
    // identifiers compare as numbers and below alphanumeric ones, a longer list wins a tie.
    std::strong_ordering operator<=>(const SemVer& other) const;
    bool operator==(const SemVer& other) const { return (*this <=> other) == 0; }
};

// The version in `text`, or nothing when the text is not a semantic version (a leading "v",
// leading zeros, missing parts and empty identifiers are all refused).
std::optional<SemVer> parse_semver(std::string_view text);

} // namespace terrace
