#pragma once
// One blocking HTTP exchange over libcurl, for every outside service of the core (schedule
// sources, football-data, the AI services). Call it from worker threads only: it waits on the
// network for up to the request's time-out. Redirects are never followed, so a header that
// carries a secret can only reach the host the caller named. Any thread; no shared state.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace terrace {

struct HttpHeader {
    std::string name;
    std::string value;
};

struct HttpRequest {
    std::string method = "GET";   // "GET", "POST", or any other verb sent as is
    std::string url;              // http:// or https:// only
    std::vector<HttpHeader> headers;
    std::string body;             // sent for every method but GET
    std::chrono::milliseconds timeout{20000};           // the whole exchange, body included
    // A longer body fails the exchange: refused by its announced length before it is received,
    // else as soon as the received part is over. Counted after any content decoding.
    std::size_t max_body_bytes = 16 * 1024 * 1024;
};

// The outcome of one exchange. `status` is 0 when no response head arrived (connection, TLS,
// time-out before the head, or a request refused before sending); then `error` says why. When a
// head arrived but the body could not be read whole (time-out mid-body, over the size limit),
// `status` holds the code and `error` the reason, and `body` is empty.
struct HttpResponse {
    long status = 0;
    std::string body;
    std::string content_type;   // the Content-Type header as sent; empty when there was none
    std::string error;

    bool head_received() const { return status != 0; }
    bool success() const { return error.empty() && status >= 200 && status <= 299; }
};

// Sends the request and waits for the answer. Never throws for a network or protocol failure:
// the failure is in the result. A header name or value holding a control character or a line
// break is refused before anything is sent.
HttpResponse http_send(const HttpRequest& request);

// Whether `value` may travel as a header value: no control characters (CR, LF, NUL, ...).
bool is_safe_header_value(std::string_view value);

// The status code with its standard reason phrase, e.g. "404 Not Found"; the code alone when the
// phrase is not a standard one.
std::string http_status_text(long status);

} // namespace terrace
