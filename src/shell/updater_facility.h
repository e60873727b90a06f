#pragma once
// The page's side of the self-updater ("shell:updater.*"): each call runs on a worker thread,
// since it waits on the network and the disk, and is answered from there; download progress goes
// to the pages as the event "shell:updater-progress": "Started" and one "Progress" per slice of
// the download, then "Finished" once the package is verified (and installed). Start calls from
// the main thread.

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/dispatcher.h"
#include "net/updater.h"

namespace terrace::shell {

inline constexpr const char* kUpdaterProgressEvent = "shell:updater-progress";

class UpdaterFacility {
public:
    using Spawn = std::function<void(std::function<void()>)>;
    using Emit = std::function<void(const std::string& event, const nlohmann::json& payload)>;

    // `updater` may be null: every call then answers that this build does not update itself.
    UpdaterFacility(std::shared_ptr<Updater> updater, Spawn spawn, Emit emit);

    // Whether `operation` ("check", "download", "install", "download_and_install") is one.
    static bool knows(const std::string& operation);

    // Runs the operation on a worker and answers `responder` there.
    void start(const std::string& operation, std::shared_ptr<Responder> responder);

private:
    std::shared_ptr<Updater> m_updater;
    Spawn m_spawn;
    Emit m_emit;
};

} // namespace terrace::shell
