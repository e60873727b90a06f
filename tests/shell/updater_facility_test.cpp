/*
 * Drives the updater commands from the routed call to the answer, against a local HTTP server and
 * packages signed for the test. The fixture's make_router() wires an Updater into ShellFacilities
 * and puts a CallRouter on top; call() then sends one command and waits for its single answer.
 * Work and progress events go through FakeApp, where the tests read the events afterwards. The
 * program to be replaced is a copy of /bin/false in a temporary directory, so an installation
 * shows as changed bytes in that file. The tests cover an installation, a wrong signature, a
 * program that the package manager owns, and calls that get no updater.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "fake_app.h"
#include "http_stand_in.h"
#include "recording_responder.h"
#include "shell/call_router.h"
#include "signed_packages.h"
#include "temp_dir.h"

namespace terrace::shell {
namespace {

using terrace::testing::Answer;
using terrace::testing::AnswerLog;
using terrace::testing::FakeApp;
using terrace::testing::HttpStandIn;
using terrace::testing::RecordingResponder;
using terrace::testing::read_bytes;
using terrace::testing::SignedPackages;
using terrace::testing::TempDir;

// The page's updater calls as they travel: through the call router, answered from a worker, with
// progress as events.
class UpdaterFacilityTest : public ::testing::Test {
protected:
    // Has to run before call(), which uses m_router. A null updater is allowed and stands for a
    // shell that has none.
    void make_router(std::shared_ptr<Updater> updater)
    {
        // The configuration is filled by position, so these entries must keep the order of its
        // fields. The callbacks in the middle are stubs; the last two hand work and events to
        // m_app.
        m_facilities = std::make_unique<ShellFacilities>(ShellFacilitiesConfig{
            m_dir.path(), m_dir.path(), m_executable, [](const std::string&) {},
            [](const std::string&, const std::string&) -> nlohmann::ordered_json { return nullptr; },
            [](int) {}, [] {}, std::move(updater), [this](std::function<void()> work) { m_app.spawn(std::move(work)); },
            [this](const std::string& event, const nlohmann::json& payload) { m_app.emit(event, payload); }});
        m_router = std::make_unique<CallRouter>(m_dispatcher, *m_facilities);
    }

    Answer call(const std::string& window, const std::string& cmd)
    {
        // The log is shared because the responder that fills it is given away to the router, while
        // this function still has to read the answers.
        auto log = std::make_shared<AnswerLog>();
        // The token given to route() and the one in the body are the same, so the answers depend
        // on the window and the command alone.
        m_router->route(window, "secret", nlohmann::json{{"cmd", cmd}, {"args", {}}, {"token", "secret"}}.dump(),
                        std::make_unique<RecordingResponder>(log));
        // ASSERT macros return without a value and can't be used in a function that returns an
        // Answer. Hence the EXPECTs, and the placeholder below in case no answer came.
        EXPECT_TRUE(log->wait_for(1, std::chrono::seconds(20)));
        const auto answers = log->answers();
        EXPECT_EQ(answers.size(), 1u);
        return answers.empty() ? Answer{Answer::Kind::Text, "(none)"} : answers[0];
    }

    // The order of the members matters. m_executable and m_dispatcher are initialised from members
    // above them, and destruction runs from the bottom up, so the router goes before the
    // facilities and the application it was built on.
    TempDir m_dir;
    std::filesystem::path m_executable = m_dir.path() / "terrace";
    FakeApp m_app;
    Dispatcher m_dispatcher{m_app};
    std::unique_ptr<ShellFacilities> m_facilities;
    std::unique_ptr<CallRouter> m_router;
};

TEST_F(UpdaterFacilityTest, FindsDownloadsAndInstallsWithProgressEventsForThePage)
{
    SignedPackages packages("/bin/true");
    HttpStandIn server;
    const std::string package = packages.read("package");
    server.script("/package", {.body = package, .content_type = "application/octet-stream"});
    // Called twice in this test: the second manifest offers the same version and package with
    // another signature.
    auto serve_manifest = [&](const char* version, const char* signature) {
        server.script("/terrace/update.json",
                      {.body = nlohmann::json{{"version", version},
                                              {"notes", "修复"},
                                              {"pub_date", "2026-12-20T08:00:00Z"},
                                              {"platforms",
                                               {{"linux-x86_64",
                                                 {{"url", server.base_url() + "/package"},
                                                  {"signature", packages.base64(signature)}}}}}}
                                   .dump()});
    };
    serve_manifest("0.2.0", "package.ed.minisig");
    // The starting program; the comparison with the package further down shows that it was
    // replaced.
    std::filesystem::copy_file("/bin/false", m_executable);
    make_router(std::make_shared<Updater>(UpdaterConfig{.manifest_url = server.base_url() + "/terrace/update.json",
                                                        .public_key = packages.base64("trusted.pub"),
                                                        .current_version = "0.1.3",
                                                        .executable = m_executable}));

    // The check comes before the installation, as on the page.
    const Answer found = call("main", "shell:updater.check");
    EXPECT_EQ(found.kind, Answer::Kind::Value);
    // Comparing the text also pins the order of the keys. The manifest's "notes" and "pub_date"
    // reach the page as "body" and "date".
    EXPECT_EQ(found.json.dump(),
              R"({"version":"0.2.0","date":"2026-12-20T08:00:00Z","body":"修复","currentVersion":"0.1.3",)"
              R"("installable":true,"notice":null})");

    const Answer installed = call("main", "shell:updater.download_and_install");
    EXPECT_EQ(installed.kind, Answer::Kind::Value) << installed.json.dump();
    // EXPECT_TRUE on the comparison keeps a failure from printing two whole binaries.
    EXPECT_TRUE(read_bytes(m_executable) == package) << "the new program was not installed";

    const auto events = m_app.events();
    // At least "Started", one chunk and "Finished"; it has to be an ASSERT because front() and
    // back() are read below.
    ASSERT_GE(events.size(), 3u);
    for (const auto& [name, payload] : events)
        EXPECT_EQ(name, kUpdaterProgressEvent);
    EXPECT_EQ(events.front().second,
              (nlohmann::json{{"event", "Started"}, {"data", {{"contentLength", package.size()}}}}));
    EXPECT_EQ(events.back().second, (nlohmann::json{{"event", "Finished"}}));
    // How many chunks arrive is not fixed, so only their sum is checked. The loop leaves out the
    // first and the last event: with three events it reads index 1 alone.
    std::size_t received = 0;
    for (std::size_t i = 1; i + 1 < events.size(); ++i)
        received += events[i].second["data"]["chunkLength"].get<std::size_t>();
    EXPECT_EQ(received, package.size());

    // A refused package ends without "Finished", so the page never offers the restart for it.
    serve_manifest("0.2.0", "package.wrong.minisig");
    // The updater still counts as version 0.1.3 although 0.2.0 was just installed, so the same
    // version is offered again.
    EXPECT_EQ(call("main", "shell:updater.check").kind, Answer::Kind::Value);
    // The events of the first installation stay in the list, its "Finished" among them; only those
    // from this index on belong to the refused package.
    const std::size_t before = m_app.events().size();
    const Answer refused = call("main", "shell:updater.download_and_install");
    EXPECT_EQ(refused.kind, Answer::Kind::Error);
    const auto later = m_app.events();
    EXPECT_GT(later.size(), before);  // the download itself was reported
    for (std::size_t i = before; i < later.size(); ++i)
        EXPECT_NE(later[i].second["event"], "Finished");
    EXPECT_TRUE(read_bytes(m_executable) == package) << "a refused package changed the program";
}

TEST_F(UpdaterFacilityTest, AnUpdateThatThePackageManagerBringsIsOnlyAnnounced)
{
    SignedPackages packages("/bin/true");
    HttpStandIn server;
    server.script("/terrace/update.json",
                  {.body = nlohmann::json{{"version", "0.2.0"},
                                          {"platforms",
                                           {{"linux-x86_64",
                                             {{"url", server.base_url() + "/package"},
                                              {"signature", packages.base64("package.ed.minisig")}}}}}}
                               .dump()});
    std::filesystem::copy_file("/bin/false", m_executable);
    // The program's folder stands in for the system's /usr.
    make_router(std::make_shared<Updater>(UpdaterConfig{.manifest_url = server.base_url() + "/terrace/update.json",
                                                        .public_key = packages.base64("trusted.pub"),
                                                        .current_version = "0.1.3",
                                                        .executable = m_executable,
                                                        .system_prefix = m_dir.path()}));
    // The notice names the resolved path, so the test resolves it too; a temporary directory can
    // be reached through a symbolic link.
    const std::string notice = "新版本 0.2.0 已发布。看台由系统软件包管理器安装（" +
                               std::filesystem::canonical(m_executable).string() +
                               "），不能自行替换，请通过软件包管理器更新，或从发布页下载新版本";

    const Answer found = call("main", "shell:updater.check");
    EXPECT_EQ(found.kind, Answer::Kind::Value);
    // The default is the value that fails, so an answer without the key doesn't pass as false.
    EXPECT_EQ(found.json.value("installable", true), false) << found.json.dump();
    EXPECT_EQ(found.json.value("notice", ""), notice);
    // The single steps are refused like the combined command, with the same notice that the check
    // gave.
    for (const char* command : {"shell:updater.download_and_install", "shell:updater.download", "shell:updater.install"}) {
        SCOPED_TRACE(command);
        const Answer refused = call("main", command);
        EXPECT_EQ(refused.kind, Answer::Kind::Error);
        EXPECT_EQ(refused.json.dump(), nlohmann::ordered_json({{"code", "INTERNAL"}, {"message", notice}}).dump());
    }
    // The one request is the manifest fetched by the check; the three refused commands went
    // nowhere near the server.
    EXPECT_EQ(server.requests().size(), 1u) << "more than the manifest was fetched";
    EXPECT_TRUE(m_app.events().empty());
    EXPECT_TRUE(read_bytes(m_executable) == read_bytes("/bin/false"));
}

TEST_F(UpdaterFacilityTest, TheTickerIsRefusedAndABuildWithoutAKeySaysItDoesNotUpdate)
{
    struct Case {
        const char* window;
        const char* command;
        Answer::Kind kind;
        std::string answer;
    };
    const std::string no_updater = nlohmann::ordered_json{{"code", "INTERNAL"}, {"message", kNoUpdaterText}}.dump();
    // Refusals by window and unknown commands come as plain text, which dump() shows in quotes. A
    // missing updater is an error object with a code. The ticker's answer is the same in both
    // rounds, so it doesn't depend on the updater.
    const Case cases[] = {
        {"ticker", "shell:updater.check", Answer::Kind::Text, R"("shell:updater.check not allowed on window 'ticker'")"},
        {"ticker", "shell:updater.download_and_install", Answer::Kind::Text,
         R"("shell:updater.download_and_install not allowed on window 'ticker'")"},
        {"main", "shell:updater.check", Answer::Kind::Error, no_updater},
        {"main", "shell:updater.download_and_install", Answer::Kind::Error, no_updater},
        {"main", "shell:updater.uninstall", Answer::Kind::Text, R"("Command shell:updater.uninstall not found")"},
    };
    // The fixture is used for two rounds: make_router() replaces the facilities and the router
    // before the table is run again.
    for (const bool with_updater_object : {false, true}) {
        // Both a shell without an updater and an updater built without a key answer the same.
        make_router(with_updater_object ? std::make_shared<Updater>(UpdaterConfig{.manifest_url = "https://x/u.json",
                                                                                  .current_version = "0.1.3",
                                                                                  .executable = m_executable})
                                        : nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.window) + " " + c.command + (with_updater_object ? " (no key)" : " (none)"));
            const Answer answer = call(c.window, c.command);
            EXPECT_EQ(answer.kind, c.kind);
            EXPECT_EQ(answer.json.dump(), c.answer);
        }
    }
}

} // namespace
} // namespace terrace::shell
