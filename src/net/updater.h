#pragma once
// The self-updater: reads the update manifest, offers a strictly newer version (never a
// downgrade) whose signature is by the build's public key and names that very version in its
// trusted comment, downloads the package straight to the disk beside the running executable while
// hashing it, verifies the signature and installs the package over the executable. Everything
// that can be refused without the package is refused before a byte of it is fetched. Check and
// download block on the network: call them from worker threads. One download or install runs at
// a time; any thread.

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "net/minisign.h"
#include "net/self_install.h"
#include "net/update_download.h"
#include "net/update_manifest.h"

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
    // Where the system's package manager installs: an executable under it (outside its "local"
    // folder) is never replaced by the program itself.
    std::filesystem::path system_prefix = "/usr";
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
    MinisignSignature signature;       // checked, save for the package's digest
    // False when the program must not replace its executable itself (a file of the system's
    // package manager, or a directory it cannot write); `notice` then says where the new
    // version comes from, and download and install refuse with that text.
    bool installable = true;
    std::optional<std::string> notice;
};

inline constexpr const char* kNoUpdaterText = "此版本未内置更新签名公钥，不能自动更新，请从发布页下载新版本";

class Updater {
public:
    explicit Updater(UpdaterConfig config);

    // Whether the build carries a usable public key.
    bool configured() const { return m_key.has_value(); }

    // Reads the manifest. Returns the offer when it names a strictly newer version for this
    // platform (and remembers it for the download), nothing otherwise. Throws AppError with a
    // display text for a build without a key, an HTTP failure or time-out, a malformed manifest
    // or version, and a signature that is malformed, by another key or for another version.
    std::optional<UpdateOffer> check();

    // Downloads the package of the last offer to "<exe>.new" and verifies its signature; the
    // verified file waits there for install(). Throws AppError with a display text, leaving the
    // executable as it was and no "<exe>.new" behind.
    void download(const DownloadObserver& observer);

    // Installs the verified package of the last download over the executable.
    void install();

    void download_and_install(const DownloadObserver& observer);

private:
    class Busy;
    UpdateOffer installable_offer();
    void fetch_and_verify(const DownloadObserver& observer);
    void install_verified();

    UpdaterConfig m_config;
    std::optional<MinisignPublicKey> m_key;
    std::mutex m_mutex;   // guards the members below
    std::optional<UpdateOffer> m_offer;
    std::optional<StagedExecutable> m_verified_package;
    bool m_busy = false;
};

} // namespace terrace
