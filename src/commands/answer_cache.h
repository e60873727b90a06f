#pragma once
// The wire texts of recent read answers, each kept with the database mark it was read under.
// A read command whose result depends only on its arguments and the database is answered from
// here while the mark is unchanged: every write, by any writer, on any connection, changes the
// mark and so retires every kept answer at once, without a list of writers to keep up to date.
// Thread-safe; in practice used from the main thread, where synchronous commands run.

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "store/database.h"

namespace terrace {

class AnswerCache {
public:
    // At most this many answers are kept (one per command and argument text); a full cache is
    // emptied, which only costs fresh reads.
    static constexpr std::size_t kCapacity = 64;
    // A longer answer is not kept, so the cache never holds more than kCapacity times this. The
    // longest real answer, the whole schedule, is some tens of kilobytes.
    static constexpr std::size_t kMaxTextBytes = 1024 * 1024;

    // The kept text for `key` when it was read under `version`.
    std::optional<std::string> find(const std::string& key, const DataVersion& version);
    // Keeps `text` for `key`, read under `version` (taken before the read began).
    void store(const std::string& key, const DataVersion& version, std::string text);
    void clear();

private:
    struct Entry {
        DataVersion version;
        std::string text;
    };
    std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;
};

} // namespace terrace
