#pragma once
// The shell's own facilities for the page ("shell:" names): window operations, the store file,
// the URL opener, process exit and restart, launch at login and the page's log records. The
// per-window grant check happens before a facility runs. Main thread only.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/opener.h"
#include "shell/store_file.h"

namespace terrace::shell {

// Runs a window operation ("minimize", "is_maximized", ...) on the window with the label and
// returns its result; throws ShellRefusal when the window does not exist.
using WindowActions = std::function<nlohmann::ordered_json(const std::string& label, const std::string& action)>;

struct ShellFacilitiesConfig {
    std::optional<std::filesystem::path> data_dir;
    std::optional<std::filesystem::path> home_dir;
    std::filesystem::path executable;   // recorded at start-up
    UrlLauncher url_launcher;
    WindowActions window_actions;
    // Ends the process / replaces it with a fresh start; both run after the call is answered.
    std::function<void(int code)> exit_process;
    std::function<void()> restart_process;
};

class ShellFacilities {
public:
    explicit ShellFacilities(ShellFacilitiesConfig config);

    // Runs the facility `command` for the page of window `window`. Throws ShellRefusal (unknown
    // name, not granted, refused input), ArgError (bad argument) or AppError (a failing file
    // operation); the caller turns each into its answer.
    nlohmann::ordered_json handle(const std::string& window, const std::string& command,
                                  const nlohmann::json& args);

    StoreFile& store() { return m_store; }

private:
    ShellFacilitiesConfig m_config;
    StoreFile m_store;
    Opener m_opener;
};

} // namespace terrace::shell
