#include "shell/web_context.h"

#include <libsoup/soup.h>

namespace terrace::shell {

namespace {

constexpr double kMemoryCheckSeconds = 120;

void free_provider(gpointer data) { delete static_cast<AssetProvider*>(data); }

// Serves every request of the scheme from the embedded table, never from the file system, so a
// path cannot reach outside the page. The table's fallback answers every route with the page.
void serve_request(WebKitURISchemeRequest* request, gpointer data)
{
    const auto& provider = *static_cast<AssetProvider*>(data);
    const char* path = webkit_uri_scheme_request_get_path(request);
    ServedAsset asset = provider(path && *path ? path : "/");

    auto* body = new std::string(std::move(asset.bytes));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer owned) { delete static_cast<std::string*>(owned); }, body);
    auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes));
    const gint64 length = static_cast<gint64>(g_bytes_get_size(bytes));
    g_bytes_unref(bytes);

    auto response = adopt(webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), asset.content_type.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

} // namespace

bool is_app_uri(std::string_view uri)
{
    constexpr std::string_view root = "terrace://localhost/";
    return uri == "terrace://localhost" || uri.substr(0, root.size()) == root;
}

GObjectPtr<WebKitWebContext> create_web_context(const std::optional<std::filesystem::path>& data_dir,
                                                AssetProvider assets)
{
    GObjectPtr<WebKitWebsiteDataManager> manager;
    if (data_dir) {
        const std::string base = (*data_dir / "webview" / "data").string();
        const std::string cache = (*data_dir / "webview" / "cache").string();
        manager = adopt(webkit_website_data_manager_new("base-data-directory", base.c_str(), "base-cache-directory",
                                                        cache.c_str(), nullptr));
    } else {
        manager = adopt(webkit_website_data_manager_new(nullptr));
    }
    // The web process checks its memory footprint by reading /proc/self/smaps, some 30 ms of CPU
    // for this page each time: at WebKit's default of every 30 s, 0.1 % of a core, a fifteenth of
    // what a window showing a live match costs in all. The page's footprint moves slowly, so every
    // two minutes is often enough; the thresholds stay WebKit's own.
    WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_poll_interval(memory, kMemoryCheckSeconds);
    auto context = adopt(WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager.get(),
                                                         "memory-pressure-settings", memory, nullptr)));
    webkit_memory_pressure_settings_free(memory);

    webkit_web_context_register_uri_scheme(context.get(), kAppScheme, serve_request,
                                           new AssetProvider(std::move(assets)), free_provider);
    // Secure: the page needs a secure context (clipboard). CORS-enabled: module scripts are
    // fetched in CORS mode, which a custom scheme refuses otherwise.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
    return context;
}

} // namespace terrace::shell
