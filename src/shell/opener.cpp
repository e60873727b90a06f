#include "shell/opener.h"

#include <gio/gio.h>

#include "shell/gobject_ptr.h"
#include "shell/refusal.h"

namespace terrace::shell {

bool opener_allows(std::string_view url)
{
    // Blanks and control characters have no place in a link; a handler might read them as the
    // start of another argument or line.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f)
            return false;
    }
    const std::string text(url);
    GError* raw_error = nullptr;
    GUri* parsed = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, &raw_error);
    GErrorPtr error(raw_error);
    if (!parsed)
        return false;
    GCharPtr scheme(g_ascii_strdown(g_uri_get_scheme(parsed), -1));
    const char* host = g_uri_get_host(parsed);
    const bool has_host = host && *host;
    g_uri_unref(parsed);

    const std::string_view folded(scheme.get());
    const std::string_view rest = url.substr(folded.size() + 1);
    // A web link names its host after "//" ("http:example.org" and "https:/x" are no links a
    // browser would take as the user sees them); mail and telephone links need an address.
    if (folded == "http" || folded == "https")
        return rest.substr(0, 2) == "//" && has_host;
    if (folded == "mailto" || folded == "tel")
        return !rest.empty();
    return false;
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
