/*
 * Runs an Updater against local HTTP servers, from reading the manifest to replacing a throwaway
 * executable. A test typically scripts a manifest, builds the Updater from config(), calls check()
 * and then download_and_install() or its two halves; the offer found by check() is what the later
 * calls work on. Refusals arrive as AppError, whose text failure_text() hands back for comparison.
 * The signed packages are shared by the suite, while the server, the folder and the executable are
 * new for each test. After a refusal the tests look for an unchanged program and no leftover
 * "<exe>.new".
 */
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
#include "package_server.h"
#include "signed_packages.h"
#include "temp_dir.h"

namespace terrace {
namespace {

using testing::HttpStandIn;
using testing::PackageServer;
using testing::ScriptedAnswer;
using testing::read_bytes;
using testing::SignedPackages;
using testing::TempDir;

// Turns the observer's calls into JSON events in the order they arrive, so a test can compare the
// whole sequence. The callbacks hold `this`: the log must outlive the download and stay where it
// is while the observer is in use.
struct ProgressLog {
    std::vector<nlohmann::json> events;
    DownloadObserver observer()
    {
        DownloadObserver observer;
        observer.started = [this](std::optional<std::uint64_t> length) {
            // A length the server did not announce is recorded as JSON null, which keeps it
            // distinct from a length of 0.
            events.push_back({{"event", "Started"}, {"contentLength", length ? nlohmann::json(*length) : nullptr}});
        };
        observer.chunk = [this](std::size_t length) { events.push_back({{"event", "Progress"}, {"chunkLength", length}}); };
        observer.finished = [this] { events.push_back({{"event", "Finished"}}); };
        return observer;
    }
};

// Sets up an installed program, a server that offers a signed package and the helpers that build
// matching settings and manifests. Signature and key have to come from the same SignedPackages, so
// a test with its own release passes it to manifest() and that release's key to config().
class UpdaterTest : public ::testing::Test {
protected:
    // Built once for the suite, as the tests only read from it. The payload is a real program
    // because a staged file that is not an executable is refused.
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
        // Kept so that expect_untouched() can compare the program byte for byte after a refused
        // update.
        m_original = read_bytes(m_executable);
        m_server.script("/package", {.body = s_packages->read("package"), .content_type = "application/octet-stream"});
    }

    // An empty `key` selects the suite's trusted key, so config("") does not describe a build
    // without one; for that the field has to be cleared on the result.
    UpdaterConfig config(std::string key = "") const
    {
        UpdaterConfig config;
        config.manifest_url = m_server.base_url() + "/terrace/update.json";
        config.public_key = key.empty() ? s_packages->base64("trusted.pub") : key;
        config.current_version = "0.1.3";
        config.executable = m_executable;
        // The limits are set against the delays scripted in the tests: a manifest held back for
        // 4000 ms exceeds these 1500 ms, and a package held back for 3000 ms exceeds the stall
        // limit of 1 s. The total of 20 s lies far above both, so a stalled download ends by the
        // stall limit and not by the total.
        config.manifest_timeout = std::chrono::milliseconds(1500);
        config.limits.connect_timeout = std::chrono::milliseconds(2000);
        config.limits.stall_timeout = std::chrono::seconds(1);
        config.limits.total_timeout = std::chrono::milliseconds(20000);
        return config;
    }

    // Builds a complete manifest for this platform. An empty `url` means the package on m_server,
    // and a null `signer` means the suite's packages. The signature travels inside the manifest as
    // base64 of the signature file, which is what lets check() judge it without the package.
    nlohmann::json manifest(const std::string& version, const std::string& signature_file = "package.ed.minisig",
                            std::string url = "", const SignedPackages* signer = nullptr) const
    {
        return {{"version", version},
                {"notes", "新增：点球大战动画"},
                {"pub_date", "2026-12-20T08:00:00Z"},
                {"platforms",
                 {{"linux-x86_64",
                   {{"url", url.empty() ? m_server.base_url() + "/package" : url},
                    {"signature", (signer ? signer : s_packages)->base64(signature_file)}}}}}};
    }

    // Requests for anything but the manifest: the package's bytes.
    std::size_t package_requests()
    {
        const auto requests = m_server.requests();
        // Counts by exclusion, so a request to a redirecting or stalling address counts too.
        // Requests to a separate PackageServer are not in this log.
        return std::count_if(requests.begin(), requests.end(),
                             [](const auto& request) { return request.path != "/terrace/update.json"; });
    }

    // Calling it again changes what the next check() reads; the tests that check more than once
    // rely on this.
    void serve_manifest(const nlohmann::json& document) { m_server.script("/terrace/update.json", {.body = document.dump()}); }

    // The installed program is exactly what it was, and no staged file is left beside it.
    void expect_untouched()
    {
        // Compared inside EXPECT_TRUE so that a mismatch prints the short message and not the
        // contents of two programs.
        EXPECT_TRUE(read_bytes(m_executable) == m_original) << "the installed program changed";
        EXPECT_FALSE(std::filesystem::exists(m_executable.string() + ".new"));
    }

    // Returns the message of the AppError that `action` throws, or "(no error)" when it succeeds,
    // so an unexpected success shows up as a readable mismatch. Other exceptions pass through and
    // fail the test.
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
    // The least a complete download can report is Started, one Progress and Finished.
    ASSERT_GE(progress.events.size(), 3u);
    EXPECT_EQ(progress.events.front(), (nlohmann::json{{"event", "Started"}, {"contentLength", package.size()}}));
    EXPECT_EQ(progress.events.back(), (nlohmann::json{{"event", "Finished"}}));
    std::size_t received = 0;
    // Visits everything between the first and the last event: with 5 events, i runs over 1, 2 and
    // 3. Writing the bound as i + 1 avoids subtracting from an unsigned size.
    for (std::size_t i = 1; i + 1 < progress.events.size(); ++i) {
        EXPECT_EQ(progress.events[i]["event"], "Progress");
        received += progress.events[i]["chunkLength"].get<std::size_t>();
    }
    // The chunks must add up to the announced length, so a progress bar fed from them ends at
    // exactly 100 percent.
    EXPECT_EQ(received, package.size());

    EXPECT_TRUE(read_bytes(m_executable) == package) << "the new program was not installed";
    struct stat installed {};
    ASSERT_EQ(::stat(m_executable.c_str(), &installed), 0);
    // 0751 is the mode of the replaced program, set in SetUp; the update must not fall back to a
    // default mode.
    EXPECT_EQ(installed.st_mode & 07777, 0751u);
    EXPECT_FALSE(std::filesystem::exists(m_executable.string() + ".new"));

    // The restart runs the recorded path again, which now starts the new program (true, not false).
    EXPECT_EQ(std::system(("'" + m_executable.string() + "'").c_str()), 0);
}

TEST_F(UpdaterTest, WritesThePackageBesideTheExecutableAsItArrives)
{
    // Large enough to arrive in many pieces.
    const auto source = m_dir.path() / "terrace-0.2.0";
    {
        std::ofstream out(source, std::ios::binary);
        // Padding after a real program leaves its beginning intact, so the file still passes as an
        // executable while growing by 3 MiB.
        out << read_bytes("/bin/true") << std::string(3 * 1024 * 1024, '\7');
    }
    SignedPackages big(source);
    PackageServer packages;
    packages.serve("/package", big.path("package"));
    serve_manifest(manifest("0.2.0", "package.ed.minisig", packages.url("/package"), &big));
    // The manifest carries a signature made by `big`, so the key must come from `big` as well, or
    // check() would refuse the offer.
    UpdaterConfig settings = config(big.base64("trusted.pub"));
    Updater updater(settings);
    ASSERT_TRUE(updater.check());

    // At each progress report: the bytes reported so far and the size of "<exe>.new" then.
    const std::filesystem::path staged = m_executable.string() + ".new";
    std::vector<std::pair<std::uintmax_t, std::uintmax_t>> seen;
    std::uintmax_t reported = 0;
    DownloadObserver observer;
    observer.chunk = [&](std::size_t length) {
        reported += length;
        std::error_code ec;
        seen.emplace_back(reported, std::filesystem::file_size(staged, ec));
    };
    // The two halves of download_and_install() are called separately here, so that the state
    // between them can be examined.
    updater.download(observer);

    // At least 10 reports show that the package was handed over in pieces and not in one block at
    // the end.
    ASSERT_GE(seen.size(), 10u);
    for (const auto& [bytes, on_disk] : seen)
        EXPECT_GE(on_disk, bytes) << "the reported bytes were not on the disk yet";
    // Verified and waiting: the executable is unchanged until the install.
    EXPECT_TRUE(read_bytes(m_executable) == m_original);
    EXPECT_TRUE(read_bytes(staged) == big.read("package"));
    updater.install();
    EXPECT_TRUE(read_bytes(m_executable) == big.read("package"));
    EXPECT_FALSE(std::filesystem::exists(staged));
}

TEST_F(UpdaterTest, OffersOnlyAStrictlyNewerVersion)
{
    struct Case {
        const char* version;
        bool offered;
    };
    // The installed version is 0.1.3. "0.1.4-rc.1" is offered because its patch number 4 already
    // decides against 3, before the pre-release part matters. "0.1.3+build.2" is not, because
    // build data does not count and the two versions are equal.
    const Case cases[] = {
        {"0.2.0", true},         {"0.1.4-rc.1", true}, {"1.0.0", true},
        {"0.1.3", false},        {"0.1.2", false},     {"0.1.3-rc.9", false},  // a pre-release is older
        {"0.1.3+build.2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // An offered release is signed as that version.
        const SignedPackages release("/bin/true", c.version);
        serve_manifest(manifest(c.version, "package.ed.minisig", "", &release));
        // A new Updater with the key of this round's release; no offer is carried over from the
        // case before.
        Updater updater(config(release.base64("trusted.pub")));
        const auto offer = updater.check();
        EXPECT_EQ(offer.has_value(), c.offered);
        if (offer) {
            EXPECT_TRUE(offer->installable);
            // A notice explains why an offer cannot be installed, so an installable one has none.
            EXPECT_EQ(offer->notice, std::nullopt);
        }
    }
}

TEST_F(UpdaterTest, ALaterCheckWithoutAnUpdateForgetsTheEarlierOffer)
{
    Updater updater(config());
    serve_manifest(manifest("0.2.0"));
    ASSERT_TRUE(updater.check());
    // 0.1.3 is the installed version, so this manifest offers nothing. Were the earlier offer
    // kept, the install below would fetch 0.2.0 although the latest check found no update.
    serve_manifest(manifest("0.1.3"));
    EXPECT_FALSE(updater.check());
    EXPECT_NE(failure_text([&] { updater.download_and_install({}); }).find("没有可安装的更新"), std::string::npos);
    expect_untouched();
}

TEST_F(UpdaterTest, AManifestWithoutThisPlatformIsNoUpdateWithOneWarning)
{
    const auto log_file = m_dir.path() / "updater.log";
    // The log file is set for the whole process, not for this Updater, and so has to be reset once
    // the check is over.
    log::open_file(log_file);
    nlohmann::json document = manifest("0.2.0");
    // The entry stays complete and only moves to another platform's key, so the missing platform
    // is the one reason for finding no update.
    document["platforms"] = {{"windows-x86_64", document["platforms"]["linux-x86_64"]}};
    serve_manifest(document);
    Updater updater(config());
    EXPECT_FALSE(updater.check().has_value());
    // Reset before the file is read and before the temporary folder that holds it goes away.
    log::open_file(std::nullopt);

    const std::string lines = read_bytes(log_file);
    // One newline means one line: the warning appears once and the check logs nothing else.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1);
    EXPECT_NE(lines.find("[WARN] update 0.2.0 has no linux-x86_64 package"), std::string::npos) << lines;
    EXPECT_NE(failure_text([&] { updater.download({}); }).find("没有可安装的更新"), std::string::npos);
}

TEST_F(UpdaterTest, ACheckThatCannotReadTheManifestFailsWithAClearText)
{
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        std::string text;
    };
    // The root object is the first level, so 64 arrays inside it go one level too deep.
    const std::string too_deep = R"({"version":"0.2.0","extra":)" + std::string(64, '[') + std::string(64, ']') + "}";
    // The root object and 63 arrays make exactly 64 levels. Version 0.1.0 is older than the
    // installed one, so check() can answer "no update" even though the document has no platforms.
    const std::string deep_enough = R"({"version":"0.1.0","extra":)" + std::string(63, '[') + std::string(63, ']') + "}";
    // 65537 characters, one more than the limit of 65536.
    const std::string long_notes = R"({"version":"0.2.0","notes":")" + std::string(64 * 1024 + 1, 'x') + R"("})";
    // "version" and the 256 generated keys make 257 members, one over the limit.
    std::string many_members = R"({"version":"0.2.0")";
    for (int i = 0; i < 256; ++i)
        many_members += ",\"k" + std::to_string(i) + "\":0";
    many_members += "}";
    // The texts are compared as beginnings, so an entry may stop where the rest varies, as for the
    // server that hangs. The repeated version is listed because the two values disagree: 0.1.0
    // would mean no update and 0.2.0 an update, so the document is refused instead of one of them
    // being picked.
    const Case cases[] = {
        {"not JSON", {.body = "<html>"}, "更新清单格式无效：不是 JSON 文档"},
        {"not UTF-8", {.body = "{\"version\":\"0.2.0\xff\"}"}, "更新清单格式无效：不是 JSON 文档"},
        {"not an object", {.body = "[1]"}, "更新清单格式无效：应为 JSON 对象"},
        {"no version", {.body = R"({"platforms":{}})"}, "更新清单格式无效：缺少“version”"},
        {"version of the wrong type", {.body = R"({"version":2})"}, "更新清单格式无效：“version”应为文本"},
        {"a repeated version",
         {.body = R"({"version":"0.1.0","platforms":{},"version":"0.2.0"})"},
         "更新清单格式无效：重复的键 \"version\"（位于 $）"},
        {"a repeated key inside the platform",
         {.body = R"({"version":"0.2.0","platforms":{"linux-x86_64":{"url":"https://a/p","url":"https://b/p"}}})"},
         "更新清单格式无效：重复的键 \"url\"（位于 $.platforms.linux-x86_64）"},
        {"nesting too deep", {.body = too_deep}, "更新清单格式无效：嵌套超过 64 层（位于 $.extra"},
        {"release notes too long", {.body = long_notes}, "更新清单格式无效：文本超过 65536 个字符（位于 $.notes）"},
        {"too many members", {.body = many_members}, "更新清单格式无效：对象成员超过 256 个（位于 $）"},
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
        const std::string text = failure_text([&] { updater.check(); });
        // rfind with position 0 can match only at the very start, which makes this a test for a
        // prefix.
        EXPECT_EQ(text.rfind(c.text, 0), 0u) << text;
    }
    // The limit is not lower than it says: a manifest 64 levels deep is read.
    m_server.script("/terrace/update.json", {.body = deep_enough});
    // The loop's cases all expect an exception; this one must return normally, with no offer.
    Updater updater(config());
    EXPECT_FALSE(updater.check());
}

TEST_F(UpdaterTest, ABuildWithoutAKeyDoesNotUpdateItself)
{
    serve_manifest(manifest("0.2.0"));
    UpdaterConfig without_key = config();
    // Cleared afterwards because config() replaces an empty key by the trusted one.
    without_key.public_key.clear();
    Updater updater(without_key);
    EXPECT_FALSE(updater.configured());
    EXPECT_EQ(failure_text([&] { updater.check(); }), kNoUpdaterText);
    EXPECT_EQ(failure_text([&] { updater.download_and_install({}); }), kNoUpdaterText);
    // Not even the manifest was requested: the missing key is noticed before anything goes over
    // the network.
    EXPECT_TRUE(m_server.requests().empty());
    expect_untouched();
}

TEST_F(UpdaterTest, ASignatureThatDoesNotVouchForTheOfferedVersionIsRefusedBeforeTheDownload)
{
    struct Case {
        const char* name;
        std::string signature;  // base64 of the signature file, as the manifest carries it
        const char* text;
    };
    const auto signature = [](const char* file) { return s_packages->base64(file); };
    // The older release is the subtle case: its signature is genuine and by the trusted key, but
    // it names version 0.1.0 while the manifest says 0.2.0. Without comparing the two, an old
    // release could be passed off as new. None or several versions leave that comparison without a
    // clear answer, so both are refused as well.
    const Case cases[] = {
        {"another key", signature("package.other-key.minisig"), "更新包不是由受信任的密钥签名的，已拒绝安装"},
        {"a tampered trusted comment", signature("package.tampered-comment.minisig"),
         "更新包签名的可信注释校验失败，已拒绝安装"},
        {"an older release offered as a newer version", signature("package.older.minisig"),
         "更新包签名的可信注释中的版本“0.1.0”与更新清单中的版本“0.2.0”不一致，已拒绝安装"},
        {"no version in the trusted comment", signature("package.no-version.minisig"),
         "更新包签名的可信注释中没有版本号，无法确认签名的是哪个版本，已拒绝安装"},
        {"two versions in the trusted comment", signature("package.two-versions.minisig"),
         "更新包签名的可信注释中有多个版本号，已拒绝安装"},
        {"a legacy signature", signature("package.legacy.minisig"),
         "更新包使用旧式（未预哈希）的 minisign 签名，不受支持，已拒绝安装"},
        {"not a signature file", "dW50cnVzdGVkIGNvbW1lbnQ6IHgK", "更新包签名格式无效，已拒绝安装"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json document = manifest("0.2.0");
        document["platforms"]["linux-x86_64"]["signature"] = c.signature;
        serve_manifest(document);
        Updater updater(config());
        // check() itself refuses, since the key and the trusted comment can be judged from the
        // signature text in the manifest.
        EXPECT_EQ(failure_text([&] { updater.check(); }), c.text);
        // A check that failed leaves no offer behind, so the install reports that there is nothing
        // to install and does not repeat the signature's fault.
        EXPECT_EQ(failure_text([&] { updater.download_and_install({}); }), "没有可安装的更新，请先检查更新");
        EXPECT_EQ(package_requests(), 0u) << "the package was fetched";
        expect_untouched();
    }
}

TEST_F(UpdaterTest, ABadPackageIsRefusedAfterItsDownloadAndLeavesNothingBehind)
{
    PackageServer packages;
    // The deliveries reach different checks: one ends before the package is complete, the other
    // sends it in chunks without announcing its length, so the size limit can be applied only by
    // counting the bytes as they come.
    packages.serve("/cut-short", s_packages->path("package"), PackageServer::Delivery::CutShort);
    packages.serve("/chunked", s_packages->path("package"), PackageServer::Delivery::Chunked);
    // A correctly signed release that is not a program.
    const auto text_file = m_dir.path() / "notes.txt";
    std::ofstream(text_file) << "not a program\n";
    // Signed with its own key, so the signature holds and the refusal has to come from the
    // content.
    const SignedPackages text_release(text_file);
    packages.serve("/text", text_release.path("package"));

    const std::string base = m_server.base_url();
    // Accepts the connection and answers nothing within the stall time-out: before the head, and
    // after half of the body.
    m_server.script("/hanging", {.body = s_packages->read("package"), .content_type = "application/octet-stream",
                                 .delay = std::chrono::milliseconds(3000)});
    m_server.script("/stalling", {.body = s_packages->read("package"), .content_type = "application/octet-stream",
                                  .stall = std::chrono::milliseconds(3000)});
    // The target is the loopback address that a manifest may name directly over http. As the
    // target of a redirect it is refused all the same, because redirects must lead to https.
    m_server.script("/to-http", {.status = 302, .headers = {{"Location", base + "/package"}}});
    struct Case {
        const char* name;
        std::string signature_file;
        std::string url;
        std::size_t cap;
        const char* text;
        const SignedPackages* signer = nullptr;
    };
    // A cap of 0 keeps the limit that config() came with, and an empty url means the package on
    // m_server. The limit of 1000 bytes is tried twice: once against an announced length, once
    // against a chunked body that announces none.
    const Case cases[] = {
        {"wrong signature", "package.wrong.minisig", "", 0, "更新包签名校验失败，已拒绝安装"},
        {"a download cut short", "package.ed.minisig", packages.url("/cut-short"), 0, "下载更新失败：更新包不完整"},
        {"announced over the cap", "package.ed.minisig", "", 1000, "更新包超过 1000 字节上限，已拒绝"},
        {"over the cap while streaming", "package.ed.minisig", packages.url("/chunked"), 1000,
         "更新包超过 1000 字节上限，已拒绝"},
        {"not a program", "package.ed.minisig", packages.url("/text"), 0, "更新包不是可执行文件，已拒绝", &text_release},
        {"http to another host", "package.ed.minisig", "http://updates.example.com/package", 0,
         "更新包地址不安全（只允许 https）"},
        {"redirect to plain http", "package.ed.minisig", base + "/to-http", 0, "下载更新失败：不允许重定向到非 https 地址"},
        {"server that hangs", "package.ed.minisig", base + "/hanging", 0, "下载更新超时"},
        {"server that stalls in the middle", "package.ed.minisig", base + "/stalling", 0, "下载更新超时"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serve_manifest(manifest("0.2.0", c.signature_file, c.url, c.signer));
        UpdaterConfig settings = config(c.signer ? c.signer->base64("trusted.pub") : "");
        if (c.cap)
            settings.limits.max_bytes = c.cap;
        Updater updater(settings);
        // Each of these offers passes the check: the wrong signature has the right key and a valid
        // comment, and its mismatch with the data shows only once the whole package has been
        // hashed. The address of the package, too, is judged only when the download begins.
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
// rights when the test runs as root. Returns what the work returned.
std::string run_unprivileged(const std::function<std::string()>& work)
{
    // Without root's rights the permission bits already bind, so no child process is needed.
    if (::geteuid() != 0)
        return work();
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0)
        return "(no pipe)";
    // The child works on a copy of this process's memory, so nothing it changes there is seen
    // here; its result has to come back through the pipe. Files it changes are shared as usual.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_fds[0]);
        std::string text = "(cannot drop root)";
        // The group goes first: once the user id has been given up, the process no longer has the
        // right to change its group. If either call fails, the work is skipped and the text above
        // is returned, which fails the comparison in the test.
        if (::setgid(65534) == 0 && ::setuid(65534) == 0)
            text = work();
        // The child then leaves through _exit, which runs no destructors or exit handlers, so it
        // neither continues the test a second time nor cleans up what the parent still uses.
        const ssize_t ignored = ::write(pipe_fds[1], text.data(), text.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    std::string text;
    char buffer[512];
    ssize_t got;
    // Reading ends when no write end is open any more, which is why the parent closed its own
    // before this loop. The pipe is emptied before waiting for the child, as a child blocked on a
    // full pipe would never exit.
    while ((got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return text;
}

TEST_F(UpdaterTest, AnExecutableThatMustNotBeReplacedIsAnnouncedButNeverFetched)
{
    // A stand-in for the system's /usr, with a program in it, one in its local folder and a link
    // to the first; and an install in a folder the program cannot write.
    const auto usr = m_dir.path() / "usr";
    const auto system_program = usr / "bin" / "terrace";
    const auto local_program = usr / "local" / "bin" / "terrace";
    const auto link = m_dir.path() / "link" / "terrace";
    for (const auto& program : {system_program, local_program}) {
        std::filesystem::create_directories(program.parent_path());
        std::filesystem::copy_file(m_executable, program);
    }
    std::filesystem::create_directories(link.parent_path());
    std::filesystem::create_symlink(system_program, link);
    ::chmod(m_dir.path().c_str(), 0755);

    // Names the real program in the link's case too: what counts is where the executable resolves
    // to, not the path it was started by.
    const std::string package_manager = "新版本 0.2.0 已发布。看台由系统软件包管理器安装（" + system_program.string() +
                                        "），不能自行替换，请通过软件包管理器更新，或从发布页下载新版本";
    const std::string unwritable = "新版本 0.2.0 已发布。无法写入安装目录 " + m_executable.parent_path().string() +
                                   "，看台可能由系统软件包管理器安装，请通过软件包管理器更新，或从发布页下载新版本";
    struct Case {
        const char* name;
        std::filesystem::path executable;
        bool read_only_directory;
        std::string notice;  // empty: the update installs
    };
    // The last case guards against refusing too much: a program under the prefix but in its
    // "local" folder is the administrator's, and it must update normally.
    const Case cases[] = {
        {"a file of the system's package manager", system_program, false, package_manager},
        {"a link to such a file", link, false, package_manager},
        {"a directory the program cannot write", m_executable, true, unwritable},
        {"a file in the local folder", local_program, false, ""},
    };
    serve_manifest(manifest("0.2.0"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The request log grows over the cases, so each case compares with the count at its own
        // start.
        const std::size_t fetched_before = package_requests();
        const std::string before = read_bytes(c.executable);
        UpdaterConfig settings = config();
        settings.executable = c.executable;
        // Makes the temporary folder play the part of /usr, so the rule can be tried without
        // touching the system.
        settings.system_prefix = usr;
        if (c.read_only_directory)
            ::chmod(c.executable.parent_path().c_str(), 0555);
        // Each step's outcome on a line: the offer's notice, then the three refusals.
        const auto steps = [&] {
            // Created inside the function so that, for the read-only folder, checking and
            // installing all happen in the child that has given up root's rights.
            Updater updater(settings);
            std::string lines;
            try {
                const auto offer = updater.check();
                // Keeps the possible outcomes of a check apart in one line of text: no offer, an
                // installable one, one with a notice, and one that is not installable but gives no
                // reason.
                lines += !offer ? "(no offer)" : offer->installable ? "(installable)" : offer->notice.value_or("(none)");
            } catch (const AppError& error) {
                lines += error.message();
            }
            if (c.notice.empty())
                return lines + "\n" + failure_text([&] { updater.download_and_install({}); });
            // The two halves are tried as well as the combined call, so that neither offers a way
            // around the refusal.
            for (const auto& step : std::vector<std::function<void()>>{
                     [&] { updater.download({}); }, [&] { updater.install(); }, [&] { updater.download_and_install({}); }})
                lines += "\n" + failure_text(step);
            return lines;
        };
        // Only the read-only folder needs the child, because root may write to a folder whatever
        // its mode. The mode is set back afterwards, so the program can be examined and the folder
        // deleted.
        const std::string outcome = c.read_only_directory ? run_unprivileged(steps) : steps();
        ::chmod(c.executable.parent_path().c_str(), 0755);
        if (c.notice.empty()) {
            EXPECT_EQ(outcome, "(installable)\n(no error)");
            EXPECT_TRUE(read_bytes(c.executable) == s_packages->read("package")) << "the update was not installed";
            continue;
        }
        // The same notice four times: once with the offer and once from each of the three refused
        // steps.
        EXPECT_EQ(outcome, c.notice + "\n" + c.notice + "\n" + c.notice + "\n" + c.notice);
        EXPECT_EQ(package_requests(), fetched_before) << "the package was fetched";
        EXPECT_TRUE(read_bytes(c.executable) == before) << "the program changed";
        // For a link the staged file would lie beside the program it points to, so the path is
        // resolved before looking.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::canonical(c.executable).string() + ".new"));
    }
}

TEST_F(UpdaterTest, AStagedFileLeftByAnInterruptedUpdateIsReplaced)
{
    {
        // Written by a plain stream that is closed at once, so no running instance holds the file.
        // Its mere presence must not be taken for an update in progress.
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

TEST_F(UpdaterTest, AStagedFileThatAnotherInstanceIsWritingIsLeftToIt)
{
    serve_manifest(manifest("0.2.0"));
    Updater updater(config());
    // The offer is obtained first, so the refusal below can come only from the staged file being
    // in use.
    ASSERT_TRUE(updater.check());
    const std::filesystem::path staged = m_executable.string() + ".new";
    {
        // Another instance's download in progress holds the file.
        StagedExecutable other = StagedExecutable::create(m_executable);
        other.write("\x7f" "ELF half of it");
        EXPECT_EQ(failure_text([&] { updater.download_and_install({}); }),
                  "另一个看台进程正在安装更新（" + staged.string() + "），请稍后再试");
        // The refused attempt must neither truncate nor extend the other download.
        EXPECT_EQ(read_bytes(staged), "\x7f" "ELF half of it");
        EXPECT_TRUE(read_bytes(m_executable) == m_original);
        // The staged file is claimed before the package is requested, so the loser of the race
        // costs no download.
        EXPECT_EQ(package_requests(), 0u);
    }
    // `other` went out of scope without an install and took its file with it.
    EXPECT_FALSE(std::filesystem::exists(staged));
    // The refusal did not use up the offer: the same Updater succeeds now without another check().
    updater.download_and_install({});
    EXPECT_TRUE(read_bytes(m_executable) == s_packages->read("package"));
}

TEST_F(UpdaterTest, AManifestAddressOutsideHttpsOrLoopbackIsRefused)
{
    UpdaterConfig settings = config();
    settings.manifest_url = "http://data.example.com/terrace/update.json";
    Updater updater(settings);
    // The message begins with the manifest's address as the cause, which sets it apart from the
    // similar refusal of a package address.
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
