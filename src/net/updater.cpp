#include "net/updater.h"

#include "base/app_error.h"
#include "base/logger.h"
#include "net/http_client.h"
#include "net/semver.h"

namespace terrace {

namespace {

[[noreturn]] void fail(const std::string& text) { throw AppError::custom(text); }

SemVer version_of(const std::string& text, const char* what)
{
    auto version = parse_semver(text);
    if (!version)
        fail(std::string(what) + "“" + text + "”不是有效的语义化版本号");
    return *version;
}

// The running executable with its links resolved: the file an update replaces.
std::filesystem::path real_path(const std::filesystem::path& executable)
{
    std::error_code ec;
    const auto real = std::filesystem::canonical(executable, ec);
    return ec ? executable : real;
}

std::string package_manager_notice(const std::string& version, const std::string& refusal)
{
    return "新版本 " + version + " 已发布。" + refusal + "，或从发布页下载新版本";
}

// A signature refused before anything is downloaded; logged, since a silent check shows nothing.
[[noreturn]] void refuse_signature(const std::string& version, const std::string& reason)
{
    const std::string text = reason + "，已拒绝安装";
    LOG_WARN(log::kTargetLib, "已拒绝更新 " + version + "：" + text);
    fail(text);
}

// The signature of the package for `version`: by `key`, with its trusted comment bound to it and
// naming that very version, so that a correctly signed older release cannot be passed off as a
// newer one.
MinisignSignature signature_for(const std::string& signature_file, const std::string& version,
                                const MinisignPublicKey& key)
{
    MinisignSignature signature;
    try {
        signature = read_minisign_signature(signature_file, key);
    } catch (const SignatureError& error) {
        refuse_signature(version, error.what());
    }
    const auto versions = trusted_comment_values(signature.trusted_comment, "version");
    if (versions.empty())
        refuse_signature(version, "更新包签名的可信注释中没有版本号，无法确认签名的是哪个版本");
    if (versions.size() > 1)
        refuse_signature(version, "更新包签名的可信注释中有多个版本号");
    if (versions.front() != version)
        refuse_signature(version, "更新包签名的可信注释中的版本“" + std::string(versions.front()) +
                                      "”与更新清单中的版本“" + version + "”不一致");
    return signature;
}

} // namespace

// Marks the updater busy for one download or install; a second one meanwhile is refused.
class Updater::Busy {
public:
    explicit Busy(Updater& updater) : m_updater(updater)
    {
        std::lock_guard lock(m_updater.m_mutex);
        if (m_updater.m_busy)
            fail("更新正在进行中，请稍候");
        m_updater.m_busy = true;
    }
    ~Busy()
    {
        std::lock_guard lock(m_updater.m_mutex);
        m_updater.m_busy = false;
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    Updater& m_updater;
};

Updater::Updater(UpdaterConfig config) : m_config(std::move(config))
{
    if (m_config.public_key.empty())
        return;
    try {
        m_key = parse_minisign_public_key(m_config.public_key);
    } catch (const SignatureError& error) {
        LOG_ERROR(log::kTargetLib, std::string("the updater is off: ") + error.what());
    }
}

std::optional<UpdateOffer> Updater::check()
{
    if (!m_key)
        fail(kNoUpdaterText);
    {
        // Only what this check finds may be downloaded afterwards.
        std::lock_guard lock(m_mutex);
        m_offer.reset();
        m_verified_package.reset();
    }
    const SemVer current = version_of(m_config.current_version, "当前版本");
    if (!is_allowed_update_url(m_config.manifest_url))
        fail("更新清单地址不安全（只允许 https）：" + m_config.manifest_url);

    HttpRequest request;
    request.url = m_config.manifest_url;
    request.timeout = m_config.manifest_timeout;
    request.max_body_bytes = 1024 * 1024;
    const HttpResponse response = http_send(request);
    if (!response.head_received())
        fail("无法获取更新信息：" + response.error);
    if (!response.success())
        fail("无法获取更新信息：服务器返回 " + http_status_text(response.status) +
             (response.error.empty() ? "" : "（" + response.error + "）"));

    const UpdateManifest manifest = read_update_manifest(response.body);
    UpdateOffer offer;
    offer.version = manifest.version;
    offer.body = manifest.notes;
    offer.date = manifest.pub_date;
    offer.current_version = m_config.current_version;
    if (!(manifest.semver > current))
        return std::nullopt;

    const auto package = platform_package(manifest);
    if (!package) {
        LOG_WARN(log::kTargetLib, "update " + offer.version + " has no " + kPlatformKey + " package; not offered");
        return std::nullopt;
    }
    offer.url = package->url;
    offer.signature = signature_for(package->signature, offer.version, *m_key);
    if (const auto refusal = self_install_refusal(m_config.executable, m_config.system_prefix)) {
        offer.installable = false;
        offer.notice = package_manager_notice(offer.version, *refusal);
    }

    std::lock_guard lock(m_mutex);
    m_offer = offer;
    return offer;
}

void Updater::download(const DownloadObserver& observer)
{
    Busy busy(*this);
    fetch_and_verify(observer);
}

void Updater::install()
{
    Busy busy(*this);
    install_verified();
}

void Updater::download_and_install(const DownloadObserver& observer)
{
    Busy busy(*this);
    fetch_and_verify(observer);
    install_verified();
}

// The last offer, when the program may install it; the refusals cost no download.
UpdateOffer Updater::installable_offer()
{
    std::optional<UpdateOffer> offer;
    {
        std::lock_guard lock(m_mutex);
        offer = m_offer;
    }
    if (!m_key)
        fail(kNoUpdaterText);
    if (!offer)
        fail("没有可安装的更新，请先检查更新");
    // Asked again, since the directory may have changed since the check.
    if (const auto refusal = self_install_refusal(m_config.executable, m_config.system_prefix))
        fail(package_manager_notice(offer->version, *refusal));
    return *offer;
}

void Updater::fetch_and_verify(const DownloadObserver& observer)
{
    {
        std::lock_guard lock(m_mutex);
        m_verified_package.reset();
    }
    const UpdateOffer offer = installable_offer();

    // The package goes to the disk as it arrives, hashed on the way; any failure drops the file
    // again.
    StagedExecutable staged = StagedExecutable::create(real_path(m_config.executable));
    MinisignPrehash hash;
    download_update(offer.url, m_config.limits, observer, [&](std::string_view piece) {
        staged.write(piece);
        hash.update(piece);
    });
    try {
        verify_minisign_digest(offer.signature, hash.finish(), *m_key);
    } catch (const SignatureError& error) {
        fail(std::string(error.what()) + "，已拒绝安装");
    }
    staged.finish();
    std::lock_guard lock(m_mutex);
    m_verified_package.emplace(std::move(staged));
}

void Updater::install_verified()
{
    installable_offer();
    std::optional<StagedExecutable> package;
    {
        std::lock_guard lock(m_mutex);
        if (m_verified_package) {
            package.emplace(std::move(*m_verified_package));
            m_verified_package.reset();
        }
    }
    if (!package)
        fail("没有已校验的更新包，请先下载更新");
    package->install();
    LOG_INFO(log::kTargetLib, "update installed over " + real_path(m_config.executable).string() + "; restart to run it");
}

} // namespace terrace
