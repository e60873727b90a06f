#pragma once
// The download of an update package: https only (plain http only to a loopback host, for local
// stand-ins), redirects only to https and at most three, bounded connect and stall time-outs, a
// size cap counted as the body arrives, and a body that must be whole. The body is handed on in
// pieces as it arrives and never held whole. Blocking; call it from a worker thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace terrace {

struct DownloadLimits {
    std::size_t max_bytes = 256u * 1024 * 1024;
    std::chrono::milliseconds connect_timeout{15000};
    // A transfer that receives nothing for this long is given up.
    std::chrono::seconds stall_timeout{30};
    std::chrono::milliseconds total_timeout{30 * 60 * 1000};
};

// What the download reports on the way; every member may be empty. Called on the downloading
// thread: started once before the first chunk (with the announced length, when known), chunk
// for each slice of the body as it arrives, finished once after the last byte.
struct DownloadObserver {
    std::function<void(std::optional<std::uint64_t> content_length)> started;
    std::function<void(std::size_t chunk_length)> chunk;
    std::function<void()> finished;
};

// Whether the updater may fetch `url`: https to any host, or http to a loopback host
// (127.0.0.0/8, localhost, [::1]).
bool is_allowed_update_url(std::string_view url);

// Receives each piece of the body in order; an exception it throws ends the download and is
// thrown on by download_update.
using DownloadSink = std::function<void(std::string_view piece)>;

// Fetches `url`, handing its body to `sink` piece by piece, and returns the number of bytes.
// Throws AppError with a display text when the URL is not allowed, the transfer fails, stalls or
// is cut short, the server answers an error status, or the body exceeds the cap; the sink may
// then have received part of the body.
std::uint64_t download_update(const std::string& url, const DownloadLimits& limits, const DownloadObserver& observer,
                              const DownloadSink& sink);

} // namespace terrace
