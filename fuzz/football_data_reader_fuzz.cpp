// The football-data reader: the lenient parse, then pairing its matches with stored ones the way
// a score refresh does. A rejection is an AppError; anything else escaping, or a sanitizer
// report, is a fault.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/app_error.h"
#include "match/score_document.h"

namespace {

// Two stored matches for the documents to pair with: a group match and a knockout match.
std::vector<terrace::Match> stored_matches()
{
    terrace::Match opener;
    opener.id = 1;
    opener.utc_kickoff = "2026-06-11T19:00:00Z";
    opener.home = "MEX";
    opener.away = "RSA";
    terrace::Match final_match;
    final_match.id = 104;
    final_match.utc_kickoff = "2026-07-19T19:00:00Z";
    final_match.stage = "final";
    final_match.home = "ESP";
    final_match.away = "ARG";
    return {opener, final_match};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::vector<terrace::Match> stored = stored_matches();
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    try {
        const auto document = terrace::parse_football_data(body);
        terrace::compute_fd_changes(stored, document);
    } catch (const terrace::AppError&) {
    }
    return 0;
}
