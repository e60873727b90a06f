#pragma once
// The setup step: runs once on the main thread after the window `main` exists and before the
// first page call is served. It prepares the data directory, the database and the managed state.

#include <filesystem>

namespace terrace {

namespace shell {
class Application;
}

// Throws on the first failing step; the caller ends the program with the error's display text.
void setup_app(shell::Application& app);

// Creates the application data directory with its parents and restricts it to its owner: it
// holds the database, the log and the page's storage.
void prepare_app_data_dir(const std::filesystem::path& directory);

} // namespace terrace
