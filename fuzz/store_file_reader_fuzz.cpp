// The reader of the page's store file "settings.json": the size cap, the bounded ordered parse
// and the shape check. A refusal is an AppError; anything else escaping, a sanitizer report, or a
// store that does not read back as itself after a save is a fault.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/app_error.h"
#include "net/lenient_json.h"
#include "shell/store_file_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    nlohmann::ordered_json entries;
    try {
        entries = terrace::shell::read_store_text(text);
    } catch (const terrace::AppError&) {
        return 0;
    }
    if (!entries.is_object() || terrace::lenient_json::depth_of(entries) > terrace::lenient_json::kMaxDepth)
        __builtin_trap();
    // What a save writes must read back as the same entries in the same order.
    const std::string saved = entries.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    const nlohmann::ordered_json reread = terrace::shell::read_store_text(saved);
    if (reread.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) != saved)
        __builtin_trap();
    return 0;
}
