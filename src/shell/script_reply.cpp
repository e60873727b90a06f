#include "shell/script_reply.h"

#include "shell/envelope.h"
#include "shell/main_thread.h"

namespace terrace::shell {

namespace {

// The script context that answer values are made in: one of our own, made on the main thread at
// the first answer and kept for the life of the process. The context a message arrives in belongs
// to WebKit, which drops it after some seconds without use; a reply that held it until a late
// answer (a stalled download, a slow AI service) released the last reference from inside the
// delivery and tore a whole script engine down there, which crashed the process now and then.
JSCContext* answer_context()
{
    static JSCContext* const context = jsc_context_new();
    return context;
}

} // namespace

// Holds the reply; it is released on the main thread only, by the delivery.
struct ScriptReplyResponder::Channel {
    WebKitScriptMessageReply* reply;

    explicit Channel(WebKitScriptMessageReply* reply_) : reply(webkit_script_message_reply_ref(reply_)) {}
    ~Channel() { webkit_script_message_reply_unref(reply); }

    void deliver(const std::string& envelope)
    {
        JSCValue* value = jsc_value_new_string(answer_context(), envelope.c_str());
        webkit_script_message_reply_return_value(reply, value);
        g_object_unref(value);
    }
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
