#include "shell/updater_facility.h"

#include <exception>

#include "base/app_error.h"

namespace terrace::shell {

namespace {

nlohmann::ordered_json offer_json(const UpdateOffer& offer)
{
    nlohmann::ordered_json value;
    value["version"] = offer.version;
    value["date"] = offer.date ? nlohmann::ordered_json(*offer.date) : nullptr;
    value["body"] = offer.body ? nlohmann::ordered_json(*offer.body) : nullptr;
    value["currentVersion"] = offer.current_version;
    // An update the program must not install itself is only announced: the page shows the
    // notice (where the new version comes from) instead of offering the install.
    value["installable"] = offer.installable;
    value["notice"] = offer.notice ? nlohmann::ordered_json(*offer.notice) : nullptr;
    return value;
}

// "Started" and "Progress" follow the download; "Finished" is sent once the whole operation has
// succeeded, after the signature check and the install, since the page offers the restart on it.
DownloadObserver progress_events(const UpdaterFacility::Emit& emit)
{
    DownloadObserver observer;
    observer.started = [emit](std::optional<std::uint64_t> length) {
        nlohmann::json data = nlohmann::json::object();
        if (length)
            data["contentLength"] = *length;
        emit(kUpdaterProgressEvent, {{"event", "Started"}, {"data", data}});
    };
    observer.chunk = [emit](std::size_t length) {
        emit(kUpdaterProgressEvent, {{"event", "Progress"}, {"data", {{"chunkLength", length}}}});
    };
    return observer;
}

nlohmann::ordered_json run(Updater& updater, const std::string& operation, const UpdaterFacility::Emit& emit)
{
    if (operation == "check") {
        const auto offer = updater.check();
        return offer ? offer_json(*offer) : nlohmann::ordered_json(nullptr);
    }
    if (operation == "install") {
        updater.install();
        return nullptr;
    }
    if (operation == "download")
        updater.download(progress_events(emit));
    else
        updater.download_and_install(progress_events(emit));
    emit(kUpdaterProgressEvent, {{"event", "Finished"}});
    return nullptr;
}

} // namespace

UpdaterFacility::UpdaterFacility(std::shared_ptr<Updater> updater, Spawn spawn, Emit emit)
    : m_updater(std::move(updater)), m_spawn(std::move(spawn)), m_emit(std::move(emit))
{
}

bool UpdaterFacility::knows(const std::string& operation)
{
    return operation == "check" || operation == "download" || operation == "install" ||
           operation == "download_and_install";
}

void UpdaterFacility::start(const std::string& operation, std::shared_ptr<Responder> responder)
{
    if (!m_updater) {
        responder->reject_error(CommandError::from(AppError::custom(kNoUpdaterText)).to_json());
        return;
    }
    m_spawn([updater = m_updater, operation, responder, emit = m_emit] {
        try {
            responder->resolve(run(*updater, operation, emit));
        } catch (const AppError& error) {
            responder->reject_error(CommandError::from(error).to_json());
        } catch (const std::exception& error) {
            responder->reject_error(CommandError("INTERNAL", error.what()).to_json());
        }
    });
}

} // namespace terrace::shell
