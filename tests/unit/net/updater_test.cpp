#include <fstream>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "base/app_error.h"
#include "base/logger.h"
#include "http_stand_in.h"
#include "net/updater.h"
#include "signed_packages.h"
#include "temp_dir.h"

namespace terrace {
namespace {

using testing::HttpStandIn;
using testing::ScriptedAnswer;
using testing::read_bytes;
using testing::SignedPackages;
using testing::TempDir;

// A server that announces the whole length of a body and hangs up after half of it.
class TruncatingServer {
public:
    explicit TruncatingServer(std::string body) : m_body(std::move(body))
    {
        m_server.Get("/package", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(m_body.size(), "application/octet-stream",
                                          [this](size_t offset, size_t, httplib::DataSink& sink) {
                                              if (offset >= m_body.size() / 2)
                                                  return false;  // drops the connection
                                              sink.write(m_body.data(), m_body.size() / 2);
                                              return true;
                                          });
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TruncatingServer()
    {
        m_server.stop();
        m_thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/package"; }

private:
    std::string m_body;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

struct ProgressLog {
    std::vector<nlohmann::json> events;
    DownloadObserver observer()
    {
        DownloadObserver observer;
        observer.started = [this](std::optional<std::uint64_t> length) {
            events.push_back({{"event", "Started"}, {"contentLength", length ? nlohmann::json(*length) : nullptr}});
        };
        observer.chunk = [this](std::size_t length) { events.push_back({{"event", "Progress"}, {"chunkLength", length}}); };
        observer.finished = [this] { events.push_back({{"event", "Finished"}}); };
        return observer;
    }
};

class UpdaterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_packages = new SignedPackages("/bin/true"); }
    static void TearDownTestSuite()
    {
        delete s_packages;
        s_packages = nullptr;
    }

    void SetUp() override
    {
        // The installed program: a copy of another executable, which the update replaces.
        m_executable = m_dir.path() / "bin" / "terrace";
        std::filesystem::create_directories(m_executable.parent_path());
        std::filesystem::copy_file("/bin/false", m_executable);
        ::chmod(m_executable.c_str(), 0751);
        m_original = read_bytes(m_executable);
        m_server.script("/package", {.body = s_packages->read("package"), .content_type = "application/octet-stream"});
    }

    UpdaterConfig config(std::string key = "") const
    {
        UpdaterConfig config;
        config.manifest_url = m_server.base_url() + "/terrace/update.json";
        config.public_key = key.empty() ? s_packages->base64("trusted.pub") : key;
        config.current_version = "0.1.3";
        config.executable = m_executable;
        config.manifest_timeout = std::chrono::milliseconds(1500);
        config.limits.connect_timeout = std::chrono::milliseconds(2000);
        config.limits.stall_timeout = std::chrono::seconds(1);
        config.limits.total_timeout = std::chrono::milliseconds(20000);
        return config;
    }

    nlohmann::json manifest(const std::string& version, const std::string& signature_file = "package.ed.minisig",
                            std::string url = "") const
    {
        return {{"version", version},
                {"notes", "新增：点球大战动画"},
                {"pub_date", "2026-12-20T08:00:00Z"},
                {"platforms",
                 {{"linux-x86_64",
                   {{"url", url.empty() ? m_server.base_url() + "/package" : url},
                    {"signature", s_packages->base64(signature_file)}}}}}};
    }

    void serve_manifest(const nlohmann::json& document) { m_server.script("/terrace/update.json", {.body = document.dump()}); }

    // The installed program is exactly what it was, and no staged file is left beside it.
    void expect_untouched()
    {
        EXPECT_TRUE(read_bytes(m_executable) == m_original) << "the installed program changed";
        EXPECT_FALSE(std::filesystem::exists(m_executable.string() + ".new"));
    }

    static std::string failure_text(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const AppError& error) {
            return error.message();
        }
        return "(no error)";
    }

    static SignedPackages* s_packages;
    TempDir m_dir;
    HttpStandIn m_server;
    std::filesystem::path m_executable;
    std::string m_original;
};

SignedPackages* UpdaterTest::s_packages = nullptr;

TEST_F(UpdaterTest, ChecksDownloadsVerifiesAndInstallsANewerVersion)
{
    serve_manifest(manifest("0.2.0"));
    Updater updater(config());

    const auto offer = updater.check();
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->version, "0.2.0");
    EXPECT_EQ(offer->date, "2026-12-20T08:00:00Z");
    EXPECT_EQ(offer->body, "新增：点球大战动画");
    EXPECT_EQ(offer->current_version, "0.1.3");

    ProgressLog progress;
    updater.download_and_install(progress.observer());

    const std::string package = s_packages->read("package");
    ASSERT_GE(progress.events.size(), 3u);
    EXPECT_EQ(progress.events.front(), (nlohmann::json{{"event", "Started"}, {"contentLength", package.size()}}));
    EXPECT_EQ(progress.events.back(), (nlohmann::json{{"event", "Finished"}}));
    std::size_t received = 0;
    for (std::size_t i = 1; i + 1 < progress.events.size(); ++i) {
        EXPECT_EQ(progress.events[i]["event"], "Progress");
        received += progress.events[i]["chunkLength"].get<std::size_t>();
    }
    EXPECT_EQ(received, package.size());

    EXPECT_TRUE(read_bytes(m_executable) == package) << "the new program was not installed";
    struct stat installed {};
    ASSERT_EQ(::stat(m_executable.c_str(), &installed), 0);
    EXPECT_EQ(installed.st_mode & 07777, 0751u);
    EXPECT_FALSE(std::filesystem::exists(m_executable.string() + ".new"));

    // The restart runs the recorded path again, which now starts the new program (true, not false).
    EXPECT_EQ(std::system(("'" + m_executable.string() + "'").c_str()), 0);
}

TEST_F(UpdaterTest, OffersOnlyAStrictlyNewerVersion)
{
    struct Case {
        const char* version;
        bool offered;
    };
    const Case cases[] = {
        {"0.2.0", true},         {"0.1.4-rc.1", true}, {"1.0.0", true},
        {"0.1.3", false},        {"0.1.2", false},     {"0.1.3-rc.9", false},  // a pre-release is older
        {"0.1.3+build.2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        serve_manifest(manifest(c.version));
        Updater updater(config());
        EXPECT_EQ(updater.check().has_value(), c.offered);
    }
}

TEST_F(UpdaterTest, ALaterCheckWithoutAnUpdateForgetsTheEarlierOffer)
{
    Updater updater(config());
    serve_manifest(manifest("0.2.0"));
    ASSERT_TRUE(updater.check());
    serve_manifest(manifest("0.1.3"));
    EXPECT_FALSE(updater.check());
    EXPECT_NE(failure_text([&] { updater.download_and_install({}); }).find("没有可安装的更新"), std::string::npos);
    expect_untouched();
}

TEST_F(UpdaterTest, AManifestWithoutThisPlatformIsNoUpdateWithOneWarning)
{
    const auto log_file = m_dir.path() / "updater.log";
    log::open_file(log_file);
    nlohmann::json document = manifest("0.2.0");
    document["platforms"] = {{"windows-x86_64", document["platforms"]["linux-x86_64"]}};
    serve_manifest(document);
    Updater updater(config());
    EXPECT_FALSE(updater.check().has_value());
    log::open_file(std::nullopt);

    const std::string lines = read_bytes(log_file);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1);
    EXPECT_NE(lines.find("[WARN] update 0.2.0 has no linux-x86_64 package"), std::string::npos) << lines;
    EXPECT_NE(failure_text([&] { updater.download({}); }).find("没有可安装的更新"), std::string::npos);
}

TEST_F(UpdaterTest, ACheckThatCannotReadTheManifestFailsWithAClearText)
{
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        const char* text;
    };
    const Case cases[] = {
        {"not JSON", {.body = "<html>"}, "更新清单格式无效：不是 JSON 文档"},
        {"not an object", {.body = "[1]"}, "更新清单格式无效：应为 JSON 对象"},
        {"no version", {.body = R"({"platforms":{}})"}, "更新清单格式无效：缺少“version”"},
        {"version of the wrong type", {.body = R"({"version":2})"}, "更新清单格式无效：“version”应为文本"},
        {"non-semver version", {.body = R"({"version":"v0.2"})"}, "更新清单中的版本“v0.2”不是有效的语义化版本号"},
        {"no platforms", {.body = R"({"version":"0.2.0"})"}, "更新清单格式无效：缺少“platforms”"},
        {"signature not base64",
         {.body = R"({"version":"0.2.0","platforms":{"linux-x86_64":{"url":"https://x/p","signature":"%%"}}})"},
         "更新清单格式无效：签名不是有效的 base64 文本"},
        {"server error", {.status = 500, .body = "boom"}, "无法获取更新信息：服务器返回 500 Internal Server Error"},
        {"server that hangs", {.body = "{}", .delay = std::chrono::milliseconds(4000)}, "无法获取更新信息："},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.script("/terrace/update.json", c.answer);
        Updater updater(config());
        EXPECT_EQ(failure_text([&] { updater.check(); }).rfind(c.text, 0), 0u)
            << failure_text([&] { updater.check(); });
    }
}

TEST_F(UpdaterTest, ABuildWithoutAKeyDoesNotUpdateItself)
{
    serve_manifest(manifest("0.2.0"));
    UpdaterConfig without_key = config();
    without_key.public_key.clear();
    Updater updater(without_key);
    EXPECT_FALSE(updater.configured());
    EXPECT_EQ(failure_text([&] { updater.check(); }), kNoUpdaterText);
    EXPECT_EQ(failure_text([&] { updater.download_and_install({}); }), kNoUpdaterText);
    EXPECT_TRUE(m_server.requests().empty());
    expect_untouched();
}

TEST_F(UpdaterTest, RefusesEveryBadPackageAndLeavesTheProgramUntouched)
{
    TruncatingServer truncating(s_packages->read("package"));
    struct Case {
        const char* name;
        std::string signature_file;
        std::string url;
        std::size_t cap;
        const char* text;
    };
    const std::string base = m_server.base_url();
    // Accepts the connection and never answers within the stall time-out.
    m_server.script("/hanging", {.body = s_packages->read("package"), .content_type = "application/octet-stream",
                                 .delay = std::chrono::milliseconds(3000)});
    m_server.script("/to-http", {.status = 302, .headers = {{"Location", base + "/package"}}});
    const Case cases[] = {
        {"wrong signature", "package.wrong.minisig", "", 0, "更新包签名校验失败，已拒绝安装"},
        {"other key id", "package.other-key.minisig", "", 0, "更新包不是由受信任的密钥签名的，已拒绝安装"},
        {"tampered trusted comment", "package.tampered-comment.minisig", "", 0, "更新包签名的可信注释校验失败，已拒绝安装"},
        {"truncated download", "package.ed.minisig", truncating.url(), 0, "下载更新失败：更新包不完整"},
        {"over the cap", "package.ed.minisig", "", 1000, "更新包超过 1000 字节上限，已拒绝"},
        {"http to another host", "package.ed.minisig", "http://updates.example.com/package", 0,
         "更新包地址不安全（只允许 https）"},
        {"redirect to plain http", "package.ed.minisig", base + "/to-http", 0, "下载更新失败：不允许重定向到非 https 地址"},
        {"server that hangs", "package.ed.minisig", base + "/hanging", 0, "下载更新超时"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serve_manifest(manifest("0.2.0", c.signature_file, c.url));
        UpdaterConfig settings = config();
        if (c.cap)
            settings.limits.max_bytes = c.cap;
        Updater updater(settings);
        ASSERT_TRUE(updater.check());
        const std::string text = failure_text([&] { updater.download_and_install({}); });
        EXPECT_EQ(text.rfind(c.text, 0), 0u) << text;
        expect_untouched();
        // Nothing verified waits for a later install either.
        EXPECT_NE(failure_text([&] { updater.install(); }).find("没有已校验的更新包"), std::string::npos);
        expect_untouched();
    }
}

// Runs `work` where the directory's permission bits bind: in a child process without root's
// rights when the test runs as root. Returns the error text the work ended with.
std::string run_unprivileged(const std::function<void()>& work)
{
    if (::geteuid() != 0) {
        try {
            work();
        } catch (const AppError& error) {
            return error.message();
        }
        return "(no error)";
    }
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0)
        return "(no pipe)";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_fds[0]);
        std::string text = "(no error)";
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            text = "(cannot drop root)";
        } else {
            try {
                work();
            } catch (const AppError& error) {
                text = error.message();
            }
        }
        const ssize_t ignored = ::write(pipe_fds[1], text.data(), text.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    std::string text;
    char buffer[512];
    ssize_t got;
    while ((got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return text;
}

TEST_F(UpdaterTest, AnUnwritableInstallDirectoryAsksForThePackageManager)
{
    serve_manifest(manifest("0.2.0"));
    Updater updater(config());
    ASSERT_TRUE(updater.check());
    updater.download({});
    // A system install: the program's directory and its parents are readable but not writable.
    ::chmod(m_dir.path().c_str(), 0755);
    ::chmod(m_executable.parent_path().c_str(), 0555);
    const std::string text = run_unprivileged([&] { updater.install(); });
    ::chmod(m_executable.parent_path().c_str(), 0755);
    EXPECT_EQ(text, "无法写入安装目录 " + m_executable.parent_path().string() +
                        "，看台可能由系统软件包管理器安装，请通过软件包管理器更新");
    expect_untouched();
}

TEST_F(UpdaterTest, AStagedFileLeftByAnInterruptedUpdateIsReplaced)
{
    {
        std::ofstream leftover(m_executable.string() + ".new", std::ios::binary);
        leftover << "half of an old download";
    }
    serve_manifest(manifest("0.2.0"));
    Updater updater(config());
    ASSERT_TRUE(updater.check());
    updater.download_and_install({});
    EXPECT_TRUE(read_bytes(m_executable) == s_packages->read("package")) << "the new program was not installed";
    EXPECT_FALSE(std::filesystem::exists(m_executable.string() + ".new"));
}

TEST_F(UpdaterTest, AManifestAddressOutsideHttpsOrLoopbackIsRefused)
{
    UpdaterConfig settings = config();
    settings.manifest_url = "http://data.example.com/terrace/update.json";
    Updater updater(settings);
    EXPECT_EQ(failure_text([&] { updater.check(); }).rfind("更新清单地址不安全", 0), 0u);
}

TEST(UpdateUrl, AllowsHttpsAndLoopbackHttpOnly)
{
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://data.terrace-app.com/terrace/update.json", true},
        {"HTTPS://example.com/p", true},
        {"http://127.0.0.1:8080/p", true},
        {"http://127.5.6.7/p", true},
        {"http://localhost:1/p", true},
        {"http://[::1]:1/p", true},
        {"http://example.com/p", false},
        {"http://127.0.0.1.example.com/p", false},
        {"http://10.0.0.1/p", false},
        {"ftp://127.0.0.1/p", false},
        {"file:///usr/bin/terrace", false},
        {"not a url", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(is_allowed_update_url(c.url), c.allowed);
    }
}

} // namespace
} // namespace terrace
