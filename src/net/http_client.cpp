/*
 * Performs one HTTP exchange with libcurl and names status codes. http_send checks the headers
 * first, then builds a fresh handle and header list, runs the transfer while write_body collects
 * the answer in a BodySink, and finally turns libcurl's result into an HttpResponse. The handle
 * and list are owned by smart pointers, so each early return frees them. Apart from the one-time
 * libcurl initialisation, the calls share no state.
 */
#include "net/http_client.h"

#include <memory>
#include <mutex>

#include <curl/curl.h>

#include "base/data_dir.h"

namespace terrace {

namespace {

// The first callers may arrive on several threads at once; call_once lets one run the
// initialisation while the others wait for it to finish.
void init_curl_once()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Links http_send with write_body for one transfer. over_limit records why the callback stopped,
// which libcurl's own result code would not tell.
struct BodySink {
    std::string body;
    std::size_t limit = 0;
    bool over_limit = false;
};

// libcurl calls this for each received chunk and treats any return value other than the chunk's
// length as a failure. The limit itself is allowed: with a limit of 10 and 8 bytes held, a chunk
// of 2 is taken, while a chunk of 3 is refused whole.
std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* sink = static_cast<BodySink*>(user);
    const std::size_t length = size * count;
    if (sink->body.size() + length > sink->limit) {
        sink->over_limit = true;
        return 0;  // a short write makes libcurl abort the transfer
    }
    sink->body.append(data, length);
    return length;
}

// Accepts the characters HTTP allows in a header name: visible ASCII without the separators. The
// parameter is unsigned so that bytes from 0x80 up fall into the second range test instead of
// turning negative.
bool is_token_char(unsigned char c)
{
    if (c <= 0x20 || c >= 0x7F)
        return false;
    return std::string_view("()<>@,;:\\\"/[]?={}").find(static_cast<char>(c)) == std::string_view::npos;
}

bool is_safe_header_name(std::string_view name)
{
    if (name.empty())
        return false;
    for (unsigned char c : name)
        if (!is_token_char(c))
            return false;
    return true;
}

using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

} // namespace

// Tabs are refused along with the other control characters, but bytes from 0x80 up pass, so UTF-8
// values are accepted.
bool is_safe_header_value(std::string_view value)
{
    for (unsigned char c : value)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

HttpResponse http_send(const HttpRequest& request)
{
    HttpResponse response;
    for (const auto& header : request.headers) {
        if (!is_safe_header_name(header.name) || !is_safe_header_value(header.value)) {
            // The value is never quoted: it may be a secret.
            response.error = "请求头 " + (is_safe_header_name(header.name) ? header.name : std::string("(无效名称)")) +
                             " 含有控制字符或换行，请求未发送";
            return response;
        }
    }

    init_curl_once();
    EasyHandle easy(curl_easy_init(), &curl_easy_cleanup);
    if (!easy) {
        response.error = "无法创建 HTTP 请求句柄";
        return response;
    }
    CURL* handle = easy.get();

    HeaderList headers(nullptr, &curl_slist_free_all);
    for (const auto& header : request.headers) {
        const std::string line = header.name + ": " + header.value;
        // libcurl copies the line, so the local string may go away after this. On failure it
        // returns null and leaves the existing list alone, which headers still owns and frees.
        curl_slist* appended = curl_slist_append(headers.get(), line.c_str());
        if (!appended) {
            response.error = "无法设置请求头";
            return response;
        }
        // The returned head is the same pointer as before once the list is non-empty. Without the
        // release, reset would free the very list it is about to hold.
        headers.release();
        headers.reset(appended);
    }

    BodySink sink;
    sink.limit = request.max_body_bytes;
    char error_buffer[CURL_ERROR_SIZE] = {};
    const std::string user_agent = std::string(kProductName) + "/" + kAppVersion;

    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect therefore comes back as an ordinary answer, such as status 302 with an empty
    // error, and success() is false for it.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for time-outs, which would be process-wide and do not suit
    // calls from worker threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // libcurl takes 0 as no time limit, so a zero timeout waits without bound.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, user_agent.c_str());
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &write_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    // An answer that announces a longer body is refused before any of it arrives; one without a
    // length is cut off by write_body at the first chunk over the limit.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_body_bytes));
    if (headers)
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    if (request.method == "POST") {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
    } else if (request.method != "GET") {
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    if (request.method != "GET") {
        // The explicit size lets the body contain NUL bytes. libcurl does not copy the data set
        // below, so request.body must stay unchanged until the transfer ends.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
    }

    const CURLcode result = curl_easy_perform(handle);
    long status = 0;
    // Read even when the transfer failed, because the head may have arrived before the body broke
    // off. It stays 0 when no response code was received.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    response.status = status;
    char* content_type = nullptr;
    // The string belongs to the handle, so it is copied into the response before the handle is
    // cleaned up.
    if (curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &content_type) == CURLE_OK && content_type)
        response.content_type = content_type;
    // The body is handed over only on success; on failure the part received so far is dropped with
    // the sink.
    if (result == CURLE_OK) {
        response.body = std::move(sink.body);
        return response;
    }
    // Tested first because a stop by write_body would otherwise be reported as a general write
    // error. The other failures prefer the detailed text in error_buffer and use libcurl's generic
    // text when the buffer is empty.
    if (sink.over_limit || result == CURLE_FILESIZE_EXCEEDED)
        response.error = "响应体超过 " + std::to_string(request.max_body_bytes) + " 字节上限";
    else
        response.error = error_buffer[0] ? error_buffer : curl_easy_strerror(result);
    return response;
}

std::string http_status_text(long status)
{
    const char* phrase = nullptr;
    switch (status) {
    case 100: phrase = "Continue"; break;
    case 101: phrase = "Switching Protocols"; break;
    case 200: phrase = "OK"; break;
    case 201: phrase = "Created"; break;
    case 202: phrase = "Accepted"; break;
    case 203: phrase = "Non-Authoritative Information"; break;
    case 204: phrase = "No Content"; break;
    case 205: phrase = "Reset Content"; break;
    case 206: phrase = "Partial Content"; break;
    case 300: phrase = "Multiple Choices"; break;
    case 301: phrase = "Moved Permanently"; break;
    case 302: phrase = "Found"; break;
    case 303: phrase = "See Other"; break;
    case 304: phrase = "Not Modified"; break;
    case 307: phrase = "Temporary Redirect"; break;
    case 308: phrase = "Permanent Redirect"; break;
    case 400: phrase = "Bad Request"; break;
    case 401: phrase = "Unauthorized"; break;
    case 402: phrase = "Payment Required"; break;
    case 403: phrase = "Forbidden"; break;
    case 404: phrase = "Not Found"; break;
    case 405: phrase = "Method Not Allowed"; break;
    case 406: phrase = "Not Acceptable"; break;
    case 407: phrase = "Proxy Authentication Required"; break;
    case 408: phrase = "Request Timeout"; break;
    case 409: phrase = "Conflict"; break;
    case 410: phrase = "Gone"; break;
    case 411: phrase = "Length Required"; break;
    case 412: phrase = "Precondition Failed"; break;
    case 413: phrase = "Payload Too Large"; break;
    case 414: phrase = "URI Too Long"; break;
    case 415: phrase = "Unsupported Media Type"; break;
    case 416: phrase = "Range Not Satisfiable"; break;
    case 417: phrase = "Expectation Failed"; break;
    case 418: phrase = "I'm a teapot"; break;
    case 421: phrase = "Misdirected Request"; break;
    case 422: phrase = "Unprocessable Entity"; break;
    case 425: phrase = "Too Early"; break;
    case 426: phrase = "Upgrade Required"; break;
    case 428: phrase = "Precondition Required"; break;
    case 429: phrase = "Too Many Requests"; break;
    case 431: phrase = "Request Header Fields Too Large"; break;
    case 451: phrase = "Unavailable For Legal Reasons"; break;
    case 500: phrase = "Internal Server Error"; break;
    case 501: phrase = "Not Implemented"; break;
    case 502: phrase = "Bad Gateway"; break;
    case 503: phrase = "Service Unavailable"; break;
    case 504: phrase = "Gateway Timeout"; break;
    case 505: phrase = "HTTP Version Not Supported"; break;
    case 511: phrase = "Network Authentication Required"; break;
    // phrase stays null for unlisted codes, so 299 gives just "299", and 0 gives "0".
    default: break;
    }
    std::string text = std::to_string(status);
    if (phrase)
        text += std::string(" ") + phrase;
    return text;
}

} // namespace terrace
