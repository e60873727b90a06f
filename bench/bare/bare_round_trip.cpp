// The yardstick for command round trips: a bare GTK window whose page posts the same JSON message
// text as the application's channel and whose script-message reply handler answers every message
// with one fixed envelope text, read from a file (the application's own answer to the command
// being compared). Once the page has loaded it prints "ready"; then each line on standard input
// names a script file, which it runs in the page, printing the result as one line of JSON. It
// exits at the end of its input. Staying alive lets a benchmark alternate between this window and
// the application run by run, without a process start in between.
//
// The answer goes back as the reply's text, as the application's channel sends it; with
// --as-value it goes back as a script value made in the message's own context instead, the other
// way a reply handler can answer, for comparing the two.
//
// usage: bare_round_trip <envelope file> [--as-value]
// A script is the body of an async function; the page offers window.bareInvoke(cmd, args), which
// behaves like window.__TERRACE__.invoke.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

const char* kPage = R"(<!doctype html><html><head><meta charset="utf-8"><title>bare</title><script>
const post = window.webkit.messageHandlers.bare.postMessage.bind(window.webkit.messageHandlers.bare);
const token = "0123456789abcdef0123456789abcdef";
window.bareInvoke = (cmd, args) => {
  const text = JSON.stringify({ cmd: String(cmd), args: args === undefined || args === null ? {} : args, token });
  const settle = (answer) => {
    const envelope = JSON.parse(answer);
    if (envelope && envelope.ok === true) return envelope.value;
    throw envelope.error;
  };
  return post(text).then(settle, (e) => settle(e.message));
};
</script></head><body>bare</body></html>)";

std::string g_envelope;
bool g_as_value = false;
std::string g_script;
WebKitWebView* g_view = nullptr;

std::string read_file(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void serve(WebKitURISchemeRequest* request, gpointer)
{
    GInputStream* stream = g_memory_input_stream_new_from_data(kPage, -1, nullptr);
    webkit_uri_scheme_request_finish(request, stream, -1, "text/html");
    g_object_unref(stream);
}

// The bare handler: the message's text is taken, as the application takes it, and the fixed
// answer is returned.
gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer)
{
    char* text = jsc_value_to_string(value);
    g_free(text);
    if (!g_as_value) {
        webkit_script_message_reply_return_error_message(reply, g_envelope.c_str());
        return TRUE;
    }
    JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), g_envelope.c_str());
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
}

void on_script_done(GObject* source, GAsyncResult* result, gpointer)
{
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (value) {
        char* json = jsc_value_to_json(value, 0);
        std::printf("%s\n", json ? json : "null");
        g_free(json);
        g_object_unref(value);
    } else {
        std::printf("{\"error\":\"%s\"}\n", error ? error->message : "script failed");
        if (error)
            g_error_free(error);
    }
    std::fflush(stdout);
}

// One line of standard input: the file of the next script to run.
gboolean on_input(GIOChannel* channel, GIOCondition, gpointer)
{
    gchar* line = nullptr;
    const GIOStatus status = g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr);
    if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
        gtk_main_quit();
        return FALSE;
    }
    if (line) {
        g_strstrip(line);
        g_script = read_file(line);
        g_free(line);
        webkit_web_view_call_async_javascript_function(g_view, g_script.c_str(), -1, nullptr, nullptr, nullptr,
                                                       nullptr, on_script_done, nullptr);
    }
    return TRUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer)
{
    if (event != WEBKIT_LOAD_FINISHED)
        return;
    std::printf("ready\n");
    std::fflush(stdout);
    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), on_input, nullptr);
    g_io_channel_unref(input);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3 || (argc == 3 && std::string(argv[2]) != "--as-value")) {
        std::fprintf(stderr, "usage: %s <envelope file> [--as-value]\n", argv[0]);
        return 2;
    }
    g_envelope = read_file(argv[1]);
    g_as_value = argc == 3;
    gdk_set_allowed_backends("x11");
    gtk_init(&argc, &argv);
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, "bare", serve, nullptr, nullptr);
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "bare", nullptr);
    g_signal_connect(manager, "script-message-with-reply-received::bare", G_CALLBACK(on_message), nullptr);
    GtkWidget* view = webkit_web_view_new_with_user_content_manager(manager);
    g_view = WEBKIT_WEB_VIEW(view);
    // The same policy as the application's windows, so both pages render alike.
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1330, 830);
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://localhost/");
    gtk_main();
    return 0;
}
