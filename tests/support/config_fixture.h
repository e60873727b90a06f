#pragma once
// A migrated app.db in a fresh temporary directory, an AppState over it with an in-memory secret
// store, and the dispatcher with the core commands: what the configuration tests share.

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "commands/config.h"
#include "commands/dispatcher.h"
#include "store/schema.h"
#include "fake_app.h"
#include "recording_responder.h"
#include "store/secret_store.h"
#include "store/state.h"
#include "temp_dir.h"

namespace terrace::testing {

class ConfigFixture : public ::testing::Test {
protected:
    ConfigFixture()
    {
        app.set_state(std::make_unique<AppState>(open_app_database(db_path()), secrets));
        register_config_commands(dispatcher);
    }

    std::filesystem::path db_path() const { return temp.path() / "app.db"; }
    AppState& state() { return app.state(); }

    // Runs raw SQL on the state's connection, as a stand-in for rows an older release wrote.
    void exec(const std::string& sql)
    {
        state().db.with([&](Connection& db) { db.exec(sql); });
    }
    // The first column of the first row of `sql`, NULL as "NULL", nothing when there is no row.
    std::optional<std::string> scalar(const std::string& sql)
    {
        return state().db.with([&](Connection& db) -> std::optional<std::string> {
            auto query = db.prepare(sql);
            if (!query.step())
                return std::nullopt;
            return query.optional_text(0).value_or("NULL");
        });
    }
    // The answer of one call through the dispatcher as its kind and wire text, e.g. "value null"
    // or "error {...}"; the call must be handled and answered exactly once.
    std::string answer(const std::string& command, const std::string& args)
    {
        bool handled = false;
        const auto answers = call(dispatcher, command, args, &handled);
        EXPECT_TRUE(handled) << command;
        EXPECT_EQ(answers.size(), 1u) << command;
        if (answers.empty())
            return "none";
        const char* kind = answers[0].kind == Answer::Kind::Value   ? "value "
                           : answers[0].kind == Answer::Kind::Error ? "error "
                                                                    : "text ";
        return kind + to_wire_text(answers[0].json);
    }
    // Makes every later use of the lock fail, the way a task dying inside it would.
    void poison_lock()
    {
        try {
            state().db.with([](Connection&) -> int { throw std::runtime_error("task died"); });
        } catch (const std::runtime_error&) {
        }
        ASSERT_TRUE(state().db.poisoned());
    }

    TempDir temp;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    FakeApp app{nullptr, temp.path()};
    Dispatcher dispatcher{app};
};

} // namespace terrace::testing
