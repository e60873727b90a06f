/*
 * Parses version texts strictly and orders the results. parse_semver cuts the text from the back,
 * build data first, then the pre-release, then the three core numbers, and gives nothing at the
 * first part that breaks a rule. The comparison relies on that strictness, since numeric
 * identifiers without leading zeros can be ordered as text.
 */
#include "net/semver.h"

#include <charconv>

namespace terrace {

namespace {

bool all_digits(std::string_view text)
{
    // The loop alone would accept an empty text.
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool identifier_chars(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

// Accepts "0" but not "01", and gives nothing for a value that does not fit 64 bits.
std::optional<std::uint64_t> number(std::string_view text)
{
    if (!all_digits(text) || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Empty parts are kept, so "1..2" gives three parts and an empty text gives one; the callers'
// checks then refuse them. The parts point into `text`.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

std::strong_ordering compare_identifier(const std::string& a, const std::string& b)
{
    const bool a_numeric = all_digits(a);
    const bool b_numeric = all_digits(b);
    if (a_numeric && b_numeric) {
        if (a.size() != b.size())
            return a.size() <=> b.size();  // no leading zeros, so length orders first
        // With equal lengths, text order is numeric order; "9" against "10" was already settled by
        // length.
        return a.compare(b) <=> 0;
    }
    if (a_numeric != b_numeric)
        return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

} // namespace

std::strong_ordering SemVer::operator<=>(const SemVer& other) const
{
    if (auto c = major <=> other.major; c != 0)
        return c;
    if (auto c = minor <=> other.minor; c != 0)
        return c;
    if (auto c = patch <=> other.patch; c != 0)
        return c;
    // At equal core numbers 1.0.0 is newer than 1.0.0-rc. Without this test the length comparison
    // at the end would put the empty list first.
    if (pre_release.empty() != other.pre_release.empty())
        return pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    for (std::size_t i = 0; i < pre_release.size() && i < other.pre_release.size(); ++i)
        if (auto c = compare_identifier(pre_release[i], other.pre_release[i]); c != 0)
            return c;
    // Reached when one list begins with the other: alpha is older than alpha.1.
    return pre_release.size() <=> other.pre_release.size();
}

std::optional<SemVer> parse_semver(std::string_view text)
{
    // Build data goes first because it may contain "-": in "1.0.0+a-b" the dash must not start a
    // pre-release.
    if (const std::size_t plus = text.find('+'); plus != std::string_view::npos) {
        for (std::string_view part : split(text.substr(plus + 1), '.'))
            if (!identifier_chars(part))
                return std::nullopt;
        text = text.substr(0, plus);
    }
    SemVer version;
    // Only the first dash separates, so "1.0.0-a-b" has the single identifier "a-b".
    if (const std::size_t dash = text.find('-'); dash != std::string_view::npos) {
        for (std::string_view part : split(text.substr(dash + 1), '.')) {
            // An all-digit identifier must also pass number(), which rules out "01" and values
            // beyond 64 bits.
            if (!identifier_chars(part) || (all_digits(part) && !number(part)))
                return std::nullopt;
            version.pre_release.emplace_back(part);
        }
        text = text.substr(0, dash);
    }
    const auto core = split(text, '.');
    if (core.size() != 3)
        return std::nullopt;
    const auto major = number(core[0]);
    const auto minor = number(core[1]);
    const auto patch = number(core[2]);
    if (!major || !minor || !patch)
        return std::nullopt;
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

} // namespace terrace
