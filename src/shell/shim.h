#pragma once
// The page side of the channel, injected at document start into the top frame of every page of
// the application: window.__TERRACE__ with invoke, listen, the emit entry of events, the latest
// outcomes of background work and, for pages granted the store file, storeSnapshot.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace terrace::shell {

inline constexpr const char* kMessageHandlerName = "terrace";

// The shim for one window. `token` is that window's secret: the shim adds it to every message,
// and the core refuses messages without it, which a sub-frame (where the shim is not injected)
// or another origin's page cannot know.
// `store_snapshot`, when given, becomes window.__TERRACE__.storeSnapshot: a deeply frozen plain
// object with the store file's entries, so that the first screen (agreement gate, theme) needs no
// round trip before it can render; anything but an object is handed over as {}. Without it the
// page has no storeSnapshot at all.
// `outcomes` becomes window.__TERRACE__.outcomes, deeply frozen: every topic's latest outcome
// ({seq, event, payload}) when the page started loading; anything but an object gives {}.
std::string shim_script(const std::string& token,
                        const std::optional<nlohmann::ordered_json>& store_snapshot = std::nullopt,
                        const nlohmann::json& outcomes = nlohmann::json::object());

// A fresh random token (128 bits, hexadecimal).
std::string new_channel_token();

} // namespace terrace::shell
