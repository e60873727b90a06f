#include "shell/opener.h"

#include <gio/gio.h>

#include "shell/gobject_ptr.h"
#include "shell/refusal.h"

namespace terrace::shell {

bool opener_allows(std::string_view url)
{
    const std::string text(url);
    GError* raw_error = nullptr;
    GUri* parsed = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, &raw_error);
    GErrorPtr error(raw_error);
    if (!parsed)
        return false;
    const std::string scheme = g_uri_get_scheme(parsed);
    g_uri_unref(parsed);
    GCharPtr lower(g_ascii_strdown(scheme.c_str(), -1));
    const std::string_view folded(lower.get());
    return folded == "http" || folded == "https" || folded == "mailto" || folded == "tel";
}

UrlLauncher default_url_launcher()
{
    return [](const std::string& url) {
        GError* raw_error = nullptr;
        if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw_error)) {
            GErrorPtr error(raw_error);
            throw ShellRefusal(std::string("cannot open the URL: ") + (error ? error->message : "unknown failure"));
        }
    };
}

void Opener::open_url(const std::string& url) const
{
    if (!opener_allows(url))
        throw ShellRefusal("URL not allowed: only http, https, mailto and tel links are opened");
    m_launcher(url);
}

} // namespace terrace::shell
