#pragma once
// Turns one message of a page into one answered call: reads the message text, sends "shell:"
// names to the shell's facilities and every other name to the command dispatcher, and makes
// sure that every message, also a malformed one, is answered exactly once.

#include <memory>
#include <string>

#include "commands/dispatcher.h"
#include "shell/shell_facilities.h"

namespace terrace::shell {

class CallRouter {
public:
    CallRouter(Dispatcher& dispatcher, ShellFacilities& facilities)
        : m_dispatcher(dispatcher), m_facilities(facilities)
    {
    }

    // `window` is the label of the window whose web view received the message and
    // `expected_token` that window's channel token. Main thread.
    void route(const std::string& window, const std::string& expected_token, const std::string& message_text,
               std::unique_ptr<Responder> responder);

private:
    Dispatcher& m_dispatcher;
    ShellFacilities& m_facilities;
};

inline constexpr const char* kForeignMessageText = "IPC message refused: it does not come from the application's page";

} // namespace terrace::shell
