#pragma once
// The self-updater: reads the update manifest, offers a strictly newer version (never a
// downgrade), downloads its package, verifies the minisign signature against the build's public
// key and installs it over the running executable. Check and download block on the network:
// call them from worker threads. One download or install runs at a time; any thread.

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "net/minisign.h"
#include "net/update_download.h"

namespace terrace {

struct UpdaterConfig {
    // The manifest: {TERRACE_DATA_URL}/terrace/update.json in the application.
    std::string manifest_url;
    // The base64 text of a minisign public key file; empty in a build that carries none, which
    // then does not update itself.
    std::string public_key;
    std::string current_version;
    // The running executable's path as recorded at start-up.
    std::filesystem::path executable;
    std::chrono::milliseconds manifest_timeout{20000};
    DownloadLimits limits;
};

// The update a check found: what the page's update dialog shows.
struct UpdateOffer {
    std::string version;
    std::optional<std::string> date;   // the manifest's pub_date
    std::optional<std::string> body;   // the release notes
    std::string current_version;
    std::string url;
    std::string signature;             // the text of the .minisig file
};

inline constexpr const char* kPlatformKey = "linux-x86_64";
inline constexpr const char* kNoUpdaterText = "此版本未内置更新签名公钥，不能自动更新，请从发布页下载新版本";

class Updater {
public:
    explicit Updater(UpdaterConfig config);

    // Whether the build carries a usable public key.
    bool configured() const { return m_key.has_value(); }

    // Reads the manifest. Returns the offer when it names a strictly newer version for this
    // platform (and remembers it for the download), nothing otherwise. Throws AppError with a
    // display text for a build without a key, an HTTP failure or time-out, and a malformed
    // manifest or version.
    std::optional<UpdateOffer> check();

    // Downloads the package of the last offer and verifies its signature; the verified bytes wait
    // for install(). Throws AppError with a display text; nothing on disk changes.
    void download(const DownloadObserver& observer);

    // Installs the verified package of the last download over the executable.
    void install();

    void download_and_install(const DownloadObserver& observer);

private:
    class Busy;
    void fetch_and_verify(const DownloadObserver& observer);
    void install_verified();

    UpdaterConfig m_config;
    std::optional<MinisignPublicKey> m_key;
    std::mutex m_mutex;   // guards the members below
    std::optional<UpdateOffer> m_offer;
    std::optional<std::string> m_verified_package;
    bool m_busy = false;
};

} // namespace terrace
