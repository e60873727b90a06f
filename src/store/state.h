#pragma once
// AppState: the one managed state of the core, registered once by setup_app and alive until the
// process ends. Commands and background tasks reach the database only through it.

#include <memory>

#include "store/database.h"
#include "store/secret_store.h"

namespace terrace {

struct AppState {
    explicit AppState(Connection connection, std::shared_ptr<SecretStore> secret_store = make_system_secret_store())
        : db(std::move(connection)), secrets(std::move(secret_store))
    {
    }
    Database db;
    // Where the secret-bearing settings keep their values (see store/config_store.h). Never
    // called while the database lock is held.
    std::shared_ptr<SecretStore> secrets;
};

} // namespace terrace
