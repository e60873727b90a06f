#include "net/updater.h"

#include <nlohmann/json.hpp>

#include "base/app_error.h"
#include "base/logger.h"
#include "net/http_client.h"
#include "net/self_install.h"
#include "net/semver.h"

namespace terrace {

namespace {

[[noreturn]] void fail(const std::string& text) { throw AppError::custom(text); }

[[noreturn]] void malformed(const std::string& what) { fail("更新清单格式无效：" + what); }

std::optional<std::string> optional_text(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        malformed(std::string("“") + key + "”应为文本");
    return found->get<std::string>();
}

std::string required_text(const nlohmann::json& object, const char* key)
{
    auto text = optional_text(object, key);
    if (!text || text->empty())
        malformed(std::string("缺少“") + key + "”");
    return *text;
}

SemVer version_of(const std::string& text, const char* what)
{
    auto version = parse_semver(text);
    if (!version)
        fail(std::string(what) + "“" + text + "”不是有效的语义化版本号");
    return *version;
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

    nlohmann::json manifest;
    try {
        manifest = nlohmann::json::parse(response.body);
    } catch (const nlohmann::json::exception&) {
        malformed("不是 JSON 文档");
    }
    if (!manifest.is_object())
        malformed("应为 JSON 对象");

    UpdateOffer offer;
    offer.version = required_text(manifest, "version");
    offer.body = optional_text(manifest, "notes");
    offer.date = optional_text(manifest, "pub_date");
    offer.current_version = m_config.current_version;
    if (!(version_of(offer.version, "更新清单中的版本") > current))
        return std::nullopt;

    const auto platforms = manifest.find("platforms");
    if (platforms == manifest.end() || !platforms->is_object())
        malformed("缺少“platforms”");
    const auto platform = platforms->find(kPlatformKey);
    if (platform == platforms->end() || platform->is_null()) {
        LOG_WARN(log::kTargetLib, "update " + offer.version + " has no " + kPlatformKey + " package; not offered");
        return std::nullopt;
    }
    if (!platform->is_object())
        malformed(std::string("“") + kPlatformKey + "”应为对象");
    offer.url = required_text(*platform, "url");
    try {
        offer.signature = decode_base64(required_text(*platform, "signature"));
    } catch (const SignatureError&) {
        malformed("签名不是有效的 base64 文本");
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

void Updater::fetch_and_verify(const DownloadObserver& observer)
{
    std::optional<UpdateOffer> offer;
    {
        std::lock_guard lock(m_mutex);
        offer = m_offer;
        m_verified_package.reset();
    }
    if (!m_key)
        fail(kNoUpdaterText);
    if (!offer)
        fail("没有可安装的更新，请先检查更新");

    std::string package = download_update(offer->url, m_config.limits, observer);
    try {
        verify_minisign(package, offer->signature, *m_key);
    } catch (const SignatureError& error) {
        fail(std::string(error.what()) + "，已拒绝安装");
    }
    std::lock_guard lock(m_mutex);
    m_verified_package = std::move(package);
}

void Updater::install_verified()
{
    std::optional<std::string> package;
    {
        std::lock_guard lock(m_mutex);
        package.swap(m_verified_package);
    }
    if (!package)
        fail("没有已校验的更新包，请先下载更新");
    install_executable(m_config.executable, *package);
    LOG_INFO(log::kTargetLib, "update installed over " + m_config.executable.string() + "; restart to run it");
}

} // namespace terrace
