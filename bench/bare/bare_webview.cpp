// The yardstick for start-up and memory: a bare GTK window with one web view that loads a tiny page
// from a custom scheme. The page draws, at once, a sidebar in the colour and place of Terrace's, and,
// once its data answer (a 22 KB JSON document from the same scheme) has arrived, a block in the
// colour and place of the first data Terrace's overview shows, so that bench/startup_bench.py can time
// both programs with the same screen regions. It runs until it is ended.
//
// usage: bare_webview [--policy never|on-demand|always]   (default never)

#include <cstring>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

const char* kPage = R"(<!doctype html><html><head><meta charset="utf-8"><title>bare</title><style>
html, body { margin: 0; height: 100%; background: #0a0f0d; color: #eaf2ec; font: 14px sans-serif; overflow: hidden; }
#side { position: absolute; left: 0; top: 0; bottom: 0; width: 240px; background: #0f1714; }
#data { position: absolute; left: 265px; top: 133px; width: 683px; height: 262px; background: #1b271f; }
</style></head><body><div id="side">bare</div><script>
fetch('/data.json').then((r) => r.json()).then((rows) => {
  const block = document.createElement('div');
  block.id = 'data';
  block.textContent = rows.length + ' rows';
  document.body.appendChild(block);
}).catch((e) => console.log('bare fetch failed ' + e));
</script></body></html>)";

std::string data_document()
{
    // About the size of Terrace's schedule answer.
    std::string out = "[";
    for (int i = 0; i < 104; ++i) {
        if (i)
            out += ",";
        out += R"({"id":)" + std::to_string(i + 1)
            + R"(,"stage":"GROUP","home":"MEX","away":"RSA","utcKickoff":"2026-06-11T19:00:00Z",)"
              R"("beijingKickoff":"2026-06-12 03:00","venue":"Mexico City","status":"SCHEDULED","homeScore":null})";
    }
    return out + "]";
}

void serve(WebKitURISchemeRequest* request, gpointer)
{
    static const std::string data = data_document();
    const char* path = webkit_uri_scheme_request_get_path(request);
    const bool json = path && std::strcmp(path, "/data.json") == 0;
    const std::string& body = json ? data : std::string(kPage);
    GBytes* bytes = g_bytes_new(body.data(), body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(body.size()),
                                     json ? "application/json" : "text/html");
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

WebKitHardwareAccelerationPolicy policy_from(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--policy") == 0) {
            if (std::strcmp(argv[i + 1], "always") == 0)
                return WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
            if (std::strcmp(argv[i + 1], "on-demand") == 0)
                return WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND;
        }
    return WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
}

} // namespace

int main(int argc, char** argv)
{
    gdk_set_allowed_backends("x11");
    gtk_init(&argc, &argv);
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, "bare", serve, nullptr, nullptr);
    // As Terrace's own scheme: secure, and reachable by the page's fetch.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "bare");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bare");
    GtkWidget* view = webkit_web_view_new();
    WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
    webkit_settings_set_hardware_acceleration_policy(settings, policy_from(argc, argv));
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // The same size, place and frame as Terrace's main window.
    gtk_window_set_default_size(GTK_WINDOW(window), 1330, 830);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://localhost/");
    gtk_main();
    return 0;
}
