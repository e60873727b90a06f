#pragma once
// The page's key-value store file "settings.json" in the application data directory. Values
// live in memory until save(); the file is read once, on first use. Main thread only.

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace terrace::shell {

inline constexpr const char* kStoreFileName = "settings.json";

class StoreFile {
public:
    // `directory` is the application data directory; nothing when it is unknown, in which case
    // save() fails.
    explicit StoreFile(std::optional<std::filesystem::path> directory) : m_directory(std::move(directory)) {}

    // The stored value, or null when the key is absent.
    nlohmann::ordered_json get(const std::string& key);
    void set(const std::string& key, nlohmann::ordered_json value);
    // Whether the key was present.
    bool erase(const std::string& key);
    // Every entry as the page would read it with get(): an object, {} when the file is missing or
    // unreadable.
    const nlohmann::ordered_json& entries();
    // Writes every entry to a temporary file beside the store file, then renames it over the
    // store file, so a crash never leaves a half-written file. Throws AppError::io.
    void save();

private:
    void load_once();

    std::optional<std::filesystem::path> m_directory;
    bool m_loaded = false;
    nlohmann::ordered_json m_entries = nlohmann::ordered_json::object();
};

} // namespace terrace::shell
