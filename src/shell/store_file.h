#pragma once
// The page's key-value store file "settings.json" in the application data directory. Values
// live in memory until save(); the file is read once, on first use. A damaged file is moved
// aside, never overwritten; something that cannot be read at all is left in place and the store
// then refuses to change. Main thread only.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace terrace::shell {

inline constexpr const char* kStoreFileName = "settings.json";
// Limits on what the page may put in the store: a key as long as a configuration key, and a
// store whose text stays far below the file's own cap (kMaxStoreFileBytes), so that a page
// fault cannot grow the file without bound.
inline constexpr std::size_t kMaxStoreKeyBytes = 256;
inline constexpr std::size_t kMaxStoreBytes = 512 * 1024;

class StoreFile {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // `directory` is the application data directory; nothing when it is unknown, in which case
    // save() fails. `now` stamps the name of a damaged file moved aside.
    explicit StoreFile(std::optional<std::filesystem::path> directory, Clock now = std::chrono::system_clock::now)
        : m_directory(std::move(directory)), m_now(std::move(now))
    {
    }

    // The stored value, or null when the key is absent.
    nlohmann::ordered_json get(const std::string& key);
    // Throws AppError::invalid_input for a key longer than kMaxStoreKeyBytes, a value nested too
    // deep to read back, or a change that would make the store's text larger than
    // kMaxStoreBytes (unless it makes it no larger than it was); AppError::io when the file in
    // place cannot be read, so that nothing could be saved over it.
    void set(const std::string& key, nlohmann::ordered_json value);
    // Whether the key was present.
    bool erase(const std::string& key);
    // Every entry as the page would read it with get(): an object, {} when the file is missing,
    // damaged or unreadable.
    const nlohmann::ordered_json& entries();
    // Writes every entry to a temporary file beside the store file, then renames it over the
    // store file, so a crash never leaves a half-written file. Throws AppError::io, also when
    // the file in place cannot be read.
    void save();

private:
    void load_once();
    // Throws the refusal to change a store whose file could not be read.
    void require_usable() const;

    std::optional<std::filesystem::path> m_directory;
    Clock m_now;
    bool m_loaded = false;
    nlohmann::ordered_json m_entries = nlohmann::ordered_json::object();
    // The length of m_entries' text as save() writes it.
    std::size_t m_text_bytes = 2;
    // Why the file in place must not be written over; nothing when it may be.
    std::optional<std::string> m_unusable;
};

} // namespace terrace::shell
