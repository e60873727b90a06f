// toggle_ticker through the dispatcher: its answers for the outcomes of the GUI's toggle.

#include <gtest/gtest.h>

#include "base/app_error.h"
#include "commands/dispatcher.h"
#include "commands/window.h"
#include "fake_app.h"
#include "recording_responder.h"

namespace terrace {
namespace {

// Installs a different toggle for each case and checks what toggle_ticker answers. The toggle is
// set through a free function, not through the dispatcher, so it outlives the fixture unless the
// destructor clears it; otherwise a later test would find the last one still installed.
class WindowCommandsTest : public ::testing::Test {
protected:
    WindowCommandsTest() { register_window_commands(m_dispatcher); }
    ~WindowCommandsTest() override { set_ticker_toggle(nullptr); }

    testing::FakeApp m_app;
    Dispatcher m_dispatcher{m_app};
};

TEST_F(WindowCommandsTest, AnswersTheToggleOutcomeOrItsErrorAsInternal)
{
    struct Case {
        const char* name;
        TickerToggle toggle;
        testing::Answer::Kind kind;
        nlohmann::ordered_json json;
    };
    // Whichever bool the toggle returns is the answer itself, so false is a success and not an
    // error. With no toggle installed the command still answers, with an INTERNAL error.
    const Case cases[] = {
        {"showing", [] { return true; }, testing::Answer::Kind::Value, true},
        {"hidden", [] { return false; }, testing::Answer::Kind::Value, false},
        {"build failed", []() -> bool { throw AppError::custom("创建悬浮条窗口失败: no display"); },
         testing::Answer::Kind::Error, {{"code", "INTERNAL"}, {"message", "创建悬浮条窗口失败: no display"}}},
        {"no GUI installed", nullptr, testing::Answer::Kind::Error,
         {{"code", "INTERNAL"}, {"message", "创建悬浮条窗口失败: 没有图形界面"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set after the command was registered, so this works only because the toggle is looked up
        // on each call.
        set_ticker_toggle(c.toggle);
        bool handled = false;
        const auto answers = testing::call(m_dispatcher, "toggle_ticker", "{}", &handled);
        EXPECT_TRUE(handled);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].kind, c.kind);
        EXPECT_EQ(answers[0].json, c.json);
    }
}

} // namespace
} // namespace terrace
