#pragma once
// The Secret Service on the session bus, reached through libsecret.

#include <chrono>
#include <string>

#include "base/data_dir.h"

#include "store/secret_store.h"

namespace terrace {

// Keeps each secret-bearing setting as one item of the schema "com.terrace.app.Config" with the
// attributes application=com.terrace.app and key=<config key>, labelled "看台 Terrace: <key>", in
// the default collection. It never asks the user to unlock anything: a locked or missing default
// collection counts as unavailable, so a call on the GUI thread cannot wait on a prompt. Every
// call opens its own service connection and is cancelled after `timeout`, so a service that
// stops answering cannot hang the caller. Any thread may call it. Tests that run side by side
// pass an application attribute of their own so that they never share items.
class LibsecretStore : public SecretStore {
public:
    explicit LibsecretStore(std::chrono::milliseconds timeout = std::chrono::seconds(10),
                            std::string application = kAppIdentifier);

    std::optional<std::string> lookup(const std::string& key) override;
    void store(const std::string& key, const std::string& value) override;
    void clear(const std::string& key) override;

    // Throws SecretStoreUnavailable unless the service answers and its default collection is
    // unlocked; writes nothing.
    void check_usable();

private:
    std::chrono::milliseconds m_timeout;
    std::string m_application;
};

} // namespace terrace
