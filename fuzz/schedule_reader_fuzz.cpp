// The openfootball schedule reader: the lenient parse, then the team and match rows the import
// would store. A rejection is an AppError; anything else escaping, or a sanitizer report, is a
// fault.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/app_error.h"
#include "match/schedule_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    try {
        const auto document = terrace::parse_openfootball(body);
        terrace::build_team_rows(document);
        terrace::build_match_records(document);
    } catch (const terrace::AppError&) {
    }
    return 0;
}
