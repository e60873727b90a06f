#include "shell/script_reply.h"

#include "shell/envelope.h"
#include "shell/main_thread.h"

namespace terrace::shell {

// Holds the reply; it is released on the main thread only, by the delivery.
//
// Every envelope travels as the reply's error-message text, which WebKit hands to the page as
// plain text (the page's promise rejects with an Error whose message is the envelope; the shim
// reads it from there). No answer is ever a script value of ours: WebKit serialises a reply value
// in a script context of its own, not in the value's, and a value made in any other context (one
// we made, or the message's after WebKit dropped it) mixes two script engines' string tables. The
// engine then freed the same string twice, and the process died inside the allocator, within
// seconds under a burst of identical answers. Text has no context, so a quick answer and one that
// comes minutes later from a worker travel the same way.
struct ScriptReplyResponder::Channel {
    WebKitScriptMessageReply* reply;

    explicit Channel(WebKitScriptMessageReply* reply_) : reply(webkit_script_message_reply_ref(reply_)) {}
    ~Channel() { webkit_script_message_reply_unref(reply); }

    void deliver(const std::string& envelope) { webkit_script_message_reply_return_error_message(reply, envelope.c_str()); }
};

ScriptReplyResponder::ScriptReplyResponder(WebKitScriptMessageReply* reply) : m_channel(std::make_shared<Channel>(reply))
{
}

ScriptReplyResponder::~ScriptReplyResponder()
{
    if (m_channel)
        send(envelope_text("the call ended without an answer"));
}

void ScriptReplyResponder::resolve(const nlohmann::ordered_json& value) { send(envelope_value(value)); }

void ScriptReplyResponder::resolve_wire(std::string value_text) { send(envelope_value_text(value_text)); }

void ScriptReplyResponder::reject_error(const nlohmann::ordered_json& command_error)
{
    send(envelope_error(command_error));
}

void ScriptReplyResponder::reject_text(const std::string& text) { send(envelope_text(text)); }

void ScriptReplyResponder::send(std::string envelope)
{
    std::shared_ptr<Channel> channel = std::move(m_channel);
    if (!channel)
        return;   // answered already: a second answer is dropped
    if (on_main_thread()) {
        channel->deliver(envelope);
        return;
    }
    post_to_main_thread([channel = std::move(channel), envelope = std::move(envelope)] { channel->deliver(envelope); });
}

} // namespace terrace::shell
