#pragma once
// Where the secret-bearing settings keep their values: the desktop secret store behind a small
// interface, so that the configuration store can be tested without a session bus.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace terrace {

// The secret store cannot be used right now: no Secret Service on the session bus, its default
// collection is locked or missing, or the call timed out. what() is the library's own text and
// never contains a secret value.
class SecretStoreUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One item per configuration key. Implementations are safe to call from any thread; they may
// block on D-Bus, so callers never hold the database lock while calling them.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The item's value, or nothing when there is no item for the key.
    virtual std::optional<std::string> lookup(const std::string& key) = 0;
    // Creates or replaces the item.
    virtual void store(const std::string& key, const std::string& value) = 0;
    // Removes the item; removing a missing item is not an error.
    virtual void clear(const std::string& key) = 0;
};

// The desktop's Secret Service through libsecret (src/store/libsecret_store.cpp).
std::shared_ptr<SecretStore> make_system_secret_store();

// An in-memory secret store for tests. It can pretend that the service is unavailable, and it can
// run a hook before every call (for example to check that the database lock is free then).
class MemorySecretStore : public SecretStore {
public:
    std::optional<std::string> lookup(const std::string& key) override;
    void store(const std::string& key, const std::string& value) override;
    void clear(const std::string& key) override;

    void set_available(bool available);
    void set_before_call(std::function<void()> hook);
    std::map<std::string, std::string> items();
    int calls();

private:
    void enter();

    std::mutex m_mutex;
    std::map<std::string, std::string> m_items;
    bool m_available = true;
    int m_calls = 0;
    std::function<void()> m_before_call;
};

} // namespace terrace
