#pragma once
// A Responder that records every answer, so tests can check that a call is answered exactly once.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/dispatcher.h"

namespace terrace::testing {

struct Answer {
    enum class Kind { Value, Error, Text } kind;
    nlohmann::ordered_json json;  // the value or the error object; the text as a JSON string
};

class AnswerLog {
public:
    void add(Answer answer)
    {
        std::lock_guard lock(m_mutex);
        m_answers.push_back(std::move(answer));
        m_changed.notify_all();
    }
    std::vector<Answer> answers()
    {
        std::lock_guard lock(m_mutex);
        return m_answers;
    }
    bool wait_for(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_answers.size() >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Answer> m_answers;
};

class RecordingResponder : public Responder {
public:
    explicit RecordingResponder(std::shared_ptr<AnswerLog> log) : m_log(std::move(log)) {}
    void resolve(const nlohmann::ordered_json& value) override { m_log->add({Answer::Kind::Value, value}); }
    void reject_error(const nlohmann::ordered_json& error) override { m_log->add({Answer::Kind::Error, error}); }
    void reject_text(const std::string& text) override { m_log->add({Answer::Kind::Text, text}); }

private:
    std::shared_ptr<AnswerLog> m_log;
};

// Calls `command` with the JSON argument text and returns the answers it produced (waiting for
// asynchronous ones). `handled` tells whether the dispatcher knew the name.
inline std::vector<Answer> call(Dispatcher& dispatcher, const std::string& command, const std::string& args_json,
                                bool* handled = nullptr, std::size_t expected = 1)
{
    auto log = std::make_shared<AnswerLog>();
    Invocation invocation{command, nlohmann::json::parse(args_json), "main",
                          std::make_unique<RecordingResponder>(log)};
    const bool known = dispatcher.invoke_handler(invocation);
    if (handled)
        *handled = known;
    if (known)
        log->wait_for(expected);
    return log->answers();
}

// One call and the single answer it must get, compared as JSON text.
struct ExpectedAnswer {
    const char* command;
    const char* args;
    Answer::Kind kind;
    const char* expected;
};

inline void expect_answer(Dispatcher& dispatcher, const ExpectedAnswer& c)
{
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    bool handled = false;
    const auto answers = call(dispatcher, c.command, c.args, &handled);
    ASSERT_TRUE(handled);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].kind, c.kind);
    EXPECT_EQ(to_wire_text(answers[0].json), c.expected);
}

} // namespace terrace::testing
