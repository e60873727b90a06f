#pragma once
// The page side of the channel, injected at document start into the top frame of every page of
// the application: window.__TERRACE__ with invoke, listen and the emit entry of events.

#include <string>

namespace terrace::shell {

inline constexpr const char* kMessageHandlerName = "terrace";

// The shim for one window. `token` is that window's secret: the shim adds it to every message,
// and the core refuses messages without it, which a sub-frame (where the shim is not injected)
// or another origin's page cannot know.
std::string shim_script(const std::string& token);

// A fresh random token (128 bits, hexadecimal).
std::string new_channel_token();

} // namespace terrace::shell
