#pragma once
// Reading the page's store file "settings.json" from disk: what is there (nothing, the entries,
// a damaged file, or something that cannot be read at all), within a size cap and the bounded
// reader's depth limit, in time linear in the file's size. No GTK: fuzz/ builds it too. Any
// thread.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace terrace::shell {

// The file the application writes is well under a kilobyte; anything above this cap is not one
// it wrote and is treated as damaged rather than read into memory.
inline constexpr std::size_t kMaxStoreFileBytes = 4 * 1024 * 1024;

// The entries held by the text of a store file: one JSON object, its members in written order (a
// key given again keeps its first place and takes its last value). Throws AppError::json saying
// what is wrong: larger than kMaxStoreFileBytes, not JSON, not an object, nested deeper than
// lenient_json::kMaxDepth.
nlohmann::ordered_json read_store_text(std::string_view text);

struct StoreFileContent {
    enum class State {
        // No file: an empty store.
        Missing,
        // `entries` holds the file's object.
        Read,
        // The file was read and is not a store file (read_store_text refused it, or it is larger
        // than the cap); it may be moved aside.
        Damaged,
        // Something is in the file's place that cannot be read: a directory, a device or pipe, a
        // file this user may not read. It is left alone.
        Unusable,
    };
    State state = State::Missing;
    nlohmann::ordered_json entries = nlohmann::ordered_json::object();
    // Damaged and Unusable: what is wrong, in words for the log and the page.
    std::string problem;
};

// Reads the store file at `path`. Never blocks on a pipe and never reads more than one byte
// past the cap.
StoreFileContent read_store_file(const std::filesystem::path& path);

} // namespace terrace::shell
