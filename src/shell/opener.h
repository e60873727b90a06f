#pragma once
// Opening a URL in the desktop's default handler, limited to web, mail and telephone links.

#include <functional>
#include <string>
#include <string_view>

namespace terrace::shell {

// Whether the URL parses, holds no blank or control character, and is an http or https link with
// "//" and a host, or a mailto or tel link with an address (schemes compared without case).
bool opener_allows(std::string_view url);

// Hands a URL to the desktop. The default launches through GIO with the URL as one value, never
// through a command line; tests put a recorder in its place.
using UrlLauncher = std::function<void(const std::string& url)>;
UrlLauncher default_url_launcher();

class Opener {
public:
    explicit Opener(UrlLauncher launcher) : m_launcher(std::move(launcher)) {}

    // Opens an allowed URL; throws ShellRefusal for a refused one or a failed launch.
    void open_url(const std::string& url) const;

private:
    UrlLauncher m_launcher;
};

} // namespace terrace::shell
