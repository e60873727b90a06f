#pragma once
// AppState: the one managed state of the core, registered once by setup_app and alive until the
// process ends. Commands and background tasks reach the database only through it.

#include "database/database.h"

namespace terrace {

struct AppState {
    explicit AppState(Connection connection) : db(std::move(connection)) {}
    Database db;
};

} // namespace terrace
