/*
 * Keeps answer texts by key and returns one only if its version equals the caller's. A stale entry
 * stays until it is replaced or cleared.
 */
#include "commands/answer_cache.h"

namespace terrace {

std::optional<std::string> AnswerCache::find(const std::string& key, const DataVersion& version)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_entries.find(key);
    if (found == m_entries.end() || !(found->second.version == version))
        return std::nullopt;
    return found->second.text;
}

void AnswerCache::store(const std::string& key, const DataVersion& version, std::string text)
{
    std::lock_guard lock(m_mutex);
    if (text.size() > kMaxTextBytes) {
        m_entries.erase(key);
        return;
    }
    // Replacing a kept key needs no room; a 65th key empties the cache and becomes its only entry.
    if (m_entries.size() >= kCapacity && !m_entries.count(key))
        m_entries.clear();
    m_entries.insert_or_assign(key, Entry{version, std::move(text)});
}

void AnswerCache::clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

} // namespace terrace
