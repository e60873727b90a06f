#pragma once
// The shell's own facilities for the page ("shell:" names): window operations, the store file,
// the URL opener, process exit and restart, launch at login and the page's log records. The
// per-window grant check happens before a facility runs. Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/opener.h"
#include "shell/store_file.h"
#include "shell/updater_facility.h"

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
    // The self-updater (null: this build does not update itself), the worker pool that runs its
    // calls and the way its progress events reach the pages.
    std::shared_ptr<Updater> updater;
    UpdaterFacility::Spawn spawn;
    UpdaterFacility::Emit emit;
};

class ShellFacilities {
public:
    explicit ShellFacilities(ShellFacilitiesConfig config);

    // Runs the facility `command` for the page of window `window`. Throws ShellRefusal (unknown
    // name, not granted, refused input), ArgError (bad argument) or AppError (a failing file
    // operation); the caller turns each into its answer.
    nlohmann::ordered_json handle(const std::string& window, const std::string& command,
                                  const nlohmann::json& args);

    // Starts a facility that answers later from a worker (the updater). Returns false, leaving
    // `responder` untouched, for any other name; throws ShellRefusal when the window lacks the
    // grant. On true the call is taken over and answered exactly once.
    bool start_background(const std::string& window, const std::string& command,
                          std::unique_ptr<Responder>& responder);

    StoreFile& store() { return m_store; }

private:
    ShellFacilitiesConfig m_config;
    StoreFile m_store;
    Opener m_opener;
    UpdaterFacility m_updater;
};

} // namespace terrace::shell
