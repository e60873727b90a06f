/*
 * Keeps the items in a map behind one mutex. lookup, store and clear each pass through enter
 * before taking the lock themselves, and it counts the call, runs the hook and may throw; the
 * setters and inspectors bypass it and leave the count alone.
 */
#include "store/secret_store.h"

namespace terrace {

void MemorySecretStore::enter()
{
    // Copied under the lock but run without it, since a hook calling items() would otherwise
    // deadlock. Availability is read before the hook runs, so a hook that changes it affects the
    // next call.
    std::function<void()> hook;
    bool available = true;
    {
        std::lock_guard lock(m_mutex);
        ++m_calls;
        hook = m_before_call;
        available = m_available;
    }
    if (hook)
        hook();
    if (!available)
        throw SecretStoreUnavailable("Could not connect: No such file or directory");
}

std::optional<std::string> MemorySecretStore::lookup(const std::string& key)
{
    enter();
    std::lock_guard lock(m_mutex);
    auto found = m_items.find(key);
    if (found == m_items.end())
        return std::nullopt;
    return found->second;
}

void MemorySecretStore::store(const std::string& key, const std::string& value)
{
    enter();
    std::lock_guard lock(m_mutex);
    m_items[key] = value;
}

void MemorySecretStore::clear(const std::string& key)
{
    enter();
    std::lock_guard lock(m_mutex);
    m_items.erase(key);
}

void MemorySecretStore::set_available(bool available)
{
    std::lock_guard lock(m_mutex);
    m_available = available;
}

void MemorySecretStore::set_before_call(std::function<void()> hook)
{
    std::lock_guard lock(m_mutex);
    m_before_call = std::move(hook);
}

std::map<std::string, std::string> MemorySecretStore::items()
{
    std::lock_guard lock(m_mutex);
    return m_items;
}

int MemorySecretStore::calls()
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

} // namespace terrace
