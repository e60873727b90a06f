// The configuration store against the real Secret Service (gnome-keyring). They are skipped when no
// unlocked Secret Service is reachable. Inside tests/run-with-keyring.sh (a private bus and a
// throwaway keyring, marked by TERRACE_TEST_KEYRING=1) they use the program's own item attributes;
// anywhere else they use an application attribute of their own, so that a developer's real items
// are never overwritten or removed.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "base/app_error.h"
#include "config_fixture.h"
#include "store/config_store.h"
#include "store/libsecret_store.h"

namespace terrace {
namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value, 1);
    }
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// The output of a shell command line made of fixed words only.
std::string run_command(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

bool disposable_keyring()
{
    const char* marker = std::getenv("TERRACE_TEST_KEYRING");
    return marker && std::string(marker) == "1";
}

std::string isolated_application() { return std::string(kAppIdentifier) + ".test-" + std::to_string(::getpid()); }

class KeyringTest : public ::testing::Test {
protected:
    // The program's own attributes only in the throwaway keyring. Tests that run side by side there
    // use an application attribute of their own, so that they never share an item.
    virtual std::string application() const { return disposable_keyring() ? kAppIdentifier : isolated_application(); }

    void SetUp() override
    {
        keyring = std::make_shared<LibsecretStore>(std::chrono::seconds(10), application());
        try {
            keyring->check_usable();
        } catch (const SecretStoreUnavailable& error) {
            GTEST_SKIP() << "no unlocked Secret Service is reachable: " << error.what();
        }
        state = std::make_unique<AppState>(open_app_database(temp.path() / "app.db"), keyring);
    }

    std::optional<std::string> row_value(const std::string& key)
    {
        return state->db.with([&](Connection& db) -> std::optional<std::string> {
            auto query = db.prepare("SELECT value FROM app_config WHERE key = ?1");
            query.bind(1, key);
            if (!query.step())
                return std::nullopt;
            return query.text(0);
        });
    }

    testing::TempDir temp;
    std::shared_ptr<LibsecretStore> keyring;
    std::unique_ptr<AppState> state;
};

class IsolatedKeyringTest : public KeyringTest {
protected:
    std::string application() const override { return isolated_application(); }
};

TEST_F(KeyringTest, SecretsRoundTripThroughTheKeyring)
{
    for (const char* key : {kFootballDataTokenKey, kAiProfileKey}) {
        SCOPED_TRACE(key);
        const std::string value = std::string("value of ") + key + " 密钥 \"quoted\"";
        set_config_value(*state, key, value);
        EXPECT_EQ(row_value(key), "");
        EXPECT_EQ(keyring->lookup(key), value);
        EXPECT_EQ(get_config_value(*state, key), value);
        // Another client of the Secret Service finds the item by the documented attributes.
        if (application() == kAppIdentifier && ::system("command -v secret-tool >/dev/null 2>&1") == 0) {
            const std::string found = run_command(std::string("secret-tool search --all application com.terrace.app key ")
                                                  + key + " 2>&1");
            EXPECT_NE(found.find(std::string("label = 看台 Terrace: ") + key), std::string::npos) << found;
            EXPECT_NE(found.find(std::string("attribute.key = ") + key), std::string::npos) << found;
            EXPECT_NE(found.find("secret = " + value), std::string::npos) << found;
            EXPECT_EQ(run_command(std::string("secret-tool lookup application com.terrace.app key ") + key), value);
        }

        // A new value replaces the item rather than adding a second one.
        set_config_value(*state, key, value + " v2");
        EXPECT_EQ(get_config_value(*state, key), value + " v2");

        // An empty value removes the item; the blank row then reads as the empty text.
        set_config_value(*state, key, "");
        EXPECT_EQ(keyring->lookup(key), std::nullopt);
        EXPECT_EQ(get_config_value(*state, key), "");

        set_config_value(*state, key, value);
        ASSERT_TRUE(delete_config_value(*state, key));
        EXPECT_EQ(keyring->lookup(key), std::nullopt);
        EXPECT_EQ(get_config_value(*state, key), std::nullopt);
    }
}

TEST_F(IsolatedKeyringTest, TheDatabaseFilesNeverHoldTheSecret)
{
    const std::string token = "fd-token-5f1c9a7e0b";
    const std::string profile = R"({"apiKey":"sk-live-3d8e2b6f","model":"m"})";
    set_config_value(*state, kFootballDataTokenKey, token);
    set_config_value(*state, kAiProfileKey, profile);
    ASSERT_EQ(get_config_value(*state, kFootballDataTokenKey), token);

    const fs::path db = temp.path() / "app.db";
    const fs::path wal = temp.path() / "app.db-wal";
    ASSERT_TRUE(fs::exists(wal)) << "the writes are expected in the write-ahead log while the connection is open";
    for (const auto& path : {db, wal}) {
        SCOPED_TRACE(path.string());
        const std::string bytes = read_bytes(path);
        EXPECT_EQ(bytes.find(token), std::string::npos);
        EXPECT_EQ(bytes.find("sk-live-3d8e2b6f"), std::string::npos);
    }
    state.reset();  // closing checkpoints the log into the main file
    const std::string bytes = read_bytes(db);
    EXPECT_NE(bytes.find(kFootballDataTokenKey), std::string::npos) << "the row itself is there";
    EXPECT_EQ(bytes.find(token), std::string::npos);
    EXPECT_EQ(bytes.find("sk-live-3d8e2b6f"), std::string::npos);

    keyring->clear(kFootballDataTokenKey);
    keyring->clear(kAiProfileKey);
}

// Runs in plain runs too: an unreachable bus is refused at once, without a keyring.
TEST(KeyringUnavailableTest, AnUnreachableBusFailsTheWriteClearlyAndKeepsTheRow)
{
    testing::TempDir temp;
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    AppState state(open_app_database(temp.path() / "app.db"), std::make_shared<LibsecretStore>(std::chrono::seconds(10)));
    state.db.with([](Connection& db) {
        db.exec("INSERT INTO app_config (key, value, updated_at) "
                "VALUES ('football_data_token', 'legacy-token', '2026-01-01 08:00:00')");
    });
    try {
        set_config_value(state, kFootballDataTokenKey, "new-secret-token");
        ADD_FAILURE() << "expected the write to fail";
    } catch (const AppError& error) {
        EXPECT_EQ(error.code(), std::string("INTERNAL"));
        // The user reads what to do; the library's English reason goes to the log only.
        EXPECT_EQ(error.message(), kSecretStoreUnavailableText);
        EXPECT_EQ(error.message().find("Could not connect"), std::string::npos);
        EXPECT_EQ(error.message().find("new-secret-token"), std::string::npos);
    }
    const auto row = state.db.with([](Connection& db) {
        auto query = db.prepare("SELECT value || '|' || updated_at FROM app_config WHERE key = 'football_data_token'");
        query.step();
        return query.text(0);
    });
    EXPECT_EQ(row, "legacy-token|2026-01-01 08:00:00");
    // Reading falls back to the row.
    EXPECT_EQ(get_config_value(state, kFootballDataTokenKey), "legacy-token");
}

// A bus that accepts the connection but never answers: the call gives up after its time-out instead
// of holding the calling thread (the GUI thread, for a page command) for ever.
TEST(KeyringUnavailableTest, ASilentBusIsGivenUpAfterTheTimeout)
{
    testing::TempDir temp;
    const std::string socket_path = (temp.path() / "silent-bus").string();
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socket_path.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket_path).c_str());

    LibsecretStore store(std::chrono::milliseconds(300), isolated_application());
    const std::function<void()> calls[] = {
        [&] { store.store(kFootballDataTokenKey, "never-sent"); },
        [&] { store.lookup(kFootballDataTokenKey); },
        [&] { store.clear(kFootballDataTokenKey); },
    };
    for (std::size_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE(i);
        try {
            calls[i]();
            ADD_FAILURE() << "expected the call to give up";
        } catch (const SecretStoreUnavailable& error) {
            EXPECT_STREQ(error.what(), "Secret Service did not answer within 300 ms");
        }
    }
    ::close(listener);
}

} // namespace
} // namespace terrace
