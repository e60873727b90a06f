#pragma once
// The answer channel of one page call made through the script message handler. Any thread may
// answer; the envelope is always delivered to WebKit on the main thread.

#include <memory>

#include <webkit2/webkit2.h>

#include "commands/dispatcher.h"

namespace terrace::shell {

class ScriptReplyResponder : public Responder {
public:
    // Takes its own reference to the reply, and none to the script context of the message.
    explicit ScriptReplyResponder(WebKitScriptMessageReply* reply);
    // A call that was never answered is refused here, so the page's promise never settles
    // without an answer from the core.
    ~ScriptReplyResponder() override;

    void resolve(const nlohmann::ordered_json& value) override;
    void resolve_wire(std::string value_text) override;
    void reject_error(const nlohmann::ordered_json& command_error) override;
    void reject_text(const std::string& text) override;

    struct Channel;

private:
    void send(std::string envelope);

    std::shared_ptr<Channel> m_channel;
};

} // namespace terrace::shell
