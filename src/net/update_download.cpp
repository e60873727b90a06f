/*
 * Fetches one file over libcurl and passes its body to a sink while counting, limiting and
 * reporting it. The address is checked first; then a single blocking transfer runs, during which
 * libcurl calls receive for body data and watch_stall for progress. Both work on one Transfer,
 * where they record why they stopped, because libcurl's result code alone does not tell. After the
 * transfer download_update turns these records and the code into an exception, or checks the
 * length and sends the last reports.
 */
#include "net/update_download.h"

#include <exception>
#include <memory>
#include <mutex>

#include <curl/curl.h>

#include "base/app_error.h"
#include "base/data_dir.h"
#include "net/http_client.h"

namespace terrace {

namespace {

// Progress goes to the page; slices this large keep the number of events small for a big file.
constexpr std::size_t kProgressSlice = 64 * 1024;

// State shared by the callbacks during one call. The pointers are borrowed from download_update,
// whose arguments outlive the transfer. Exceptions must not pass through libcurl's C code, so they
// are kept here as a flag or a pointer.
struct Transfer {
    CURL* handle = nullptr;
    const DownloadLimits* limits = nullptr;
    const DownloadObserver* observer = nullptr;
    const DownloadSink* sink = nullptr;
    std::uint64_t received = 0;
    std::size_t unreported = 0;
    bool started = false;
    bool over_cap = false;
    bool observer_failed = false;
    bool stalled = false;
    std::exception_ptr sink_failure;
    // When the number of bytes received last changed.
    curl_off_t last_seen = 0;
    // The clock starts before the connection does, so a server that never sends a first byte also
    // runs into the stall limit.
    std::chrono::steady_clock::time_point last_change = std::chrono::steady_clock::now();

    void start()
    {
        if (started)
            return;
        // Set before the observer is called, so an observer that throws is not called a second
        // time.
        started = true;
        // libcurl gives -1 when the server announced no length; the observer then gets no value.
        curl_off_t length = -1;
        curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (observer->started)
            observer->started(length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
    }
    void flush()
    {
        if (unreported && observer->chunk)
            observer->chunk(unreported);
        unreported = 0;
    }
};

std::size_t receive(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    // Checked before the sink sees the piece, so the sink never gets more than the cap: with a cap
    // of 100 and 90 received, a piece of 20 is refused whole.
    if (transfer->received + length > transfer->limits->max_bytes) {
        transfer->over_cap = true;
        return 0;  // a short write aborts the transfer
    }
    try {
        // Waits for the first piece of the body, when the headers are in and the length can be
        // known.
        transfer->start();
    } catch (...) {
        transfer->observer_failed = true;
        return 0;
    }
    try {
        (*transfer->sink)(std::string_view(data, length));
    } catch (...) {
        transfer->sink_failure = std::current_exception();
        return 0;
    }
    // Counts only what the sink has accepted.
    transfer->received += length;
    transfer->unreported += length;
    try {
        if (transfer->unreported >= kProgressSlice)
            transfer->flush();
    } catch (...) {
        transfer->observer_failed = true;
        return 0;
    }
    return length;
}

// Gives up a transfer that has received nothing for the stall time-out. (libcurl's own low-speed
// limit averages over several seconds, so a transfer that stops after a burst would run on for
// that much longer.)
int watch_stall(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t)
{
    auto* transfer = static_cast<Transfer*>(user);
    const auto now = std::chrono::steady_clock::now();
    // Any change in the count restarts the clock, so a slow transfer goes on as long as bytes keep
    // coming.
    if (received != transfer->last_seen) {
        transfer->last_seen = received;
        transfer->last_change = now;
        return 0;
    }
    if (now - transfer->last_change < transfer->limits->stall_timeout)
        return 0;
    transfer->stalled = true;
    // A non-zero return makes libcurl abort the transfer.
    return 1;
}

using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// The text belongs to libcurl and has to be freed with curl_free. A missing part gives an empty
// text, which matches no scheme or host.
std::string url_part(CURLU* url, CURLUPart part)
{
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text)
        return {};
    std::string value(text);
    curl_free(text);
    return value;
}

bool is_loopback_host(std::string host)
{
    for (char& c : host)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (host == "localhost" || host == "[::1]")
        return true;
    // 127.0.0.0/8 written as a dotted quad; curl has already normalised other IPv4 forms.
    if (host.rfind("127.", 0) != 0)
        return false;
    int dots = 0;
    for (char c : host) {
        if (c == '.')
            ++dots;
        else if (c < '0' || c > '9')
            return false;
    }
    return dots == 3;
}

[[noreturn]] void fail(const std::string& text) { throw AppError::custom(text); }

std::string size_text(std::size_t bytes)
{
    // Whole mebibytes are shortened: 268435456 gives "256 MB ", while 1000 is shown in bytes.
    constexpr std::size_t kMiB = 1024 * 1024;
    if (bytes >= kMiB && bytes % kMiB == 0)
        return std::to_string(bytes / kMiB) + " MB ";
    return std::to_string(bytes) + " 字节";
}

} // namespace

bool is_allowed_update_url(std::string_view text)
{
    UrlHandle url(curl_url(), &curl_url_cleanup);
    // With no flags set, libcurl does not guess a scheme, so a text without one is refused here.
    if (!url || curl_url_set(url.get(), CURLUPART_URL, std::string(text).c_str(), 0) != CURLUE_OK)
        return false;
    const std::string scheme = url_part(url.get(), CURLUPART_SCHEME);
    if (scheme == "https")
        return true;
    return scheme == "http" && is_loopback_host(url_part(url.get(), CURLUPART_HOST));
}

std::uint64_t download_update(const std::string& url, const DownloadLimits& limits, const DownloadObserver& observer,
                              const DownloadSink& sink)
{
    if (!is_allowed_update_url(url))
        fail("更新包地址不安全（只允许 https）：" + url);

    // The global set-up must run once, even when several threads start downloads together.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), &curl_easy_cleanup);
    if (!easy)
        fail("无法创建下载请求");
    CURL* handle = easy.get();

    Transfer transfer;
    transfer.handle = handle;
    transfer.limits = &limits;
    transfer.observer = &observer;
    transfer.sink = &sink;
    char error_buffer[CURL_ERROR_SIZE] = {};
    const std::string user_agent = std::string(kProductName) + "/" + kAppVersion;

    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    // Plain http stays allowed for the first request because of loopback hosts; the redirect
    // setting below is narrower.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // The signature, not the host, is what is trusted; still, a redirect never leaves https.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // Turns a status of 400 or above into an error, so that the body of an error page does not
    // reach the sink.
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl from using signals for time-outs, which would be unsafe with several threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect_timeout.count()));
    // Without this libcurl never calls the progress function, and stalls would go unnoticed.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &watch_stall);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total_timeout.count()));
    // Refuses by the announced length before the body is read; receive enforces the cap when no
    // length is announced.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, user_agent.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &receive);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);

    const CURLcode result = curl_easy_perform(handle);
    // Comes first, because libcurl reports a sink failure as a mere write error and the caller
    // needs the original exception.
    if (transfer.sink_failure)
        std::rethrow_exception(transfer.sink_failure);
    if (result != CURLE_OK) {
        // The recorded reasons are tested before the general codes: a cap or observer stop would
        // otherwise appear as a write error, and a stall as an abort by callback.
        if (transfer.over_cap || result == CURLE_FILESIZE_EXCEEDED)
            fail("更新包超过 " + size_text(limits.max_bytes) + "上限，已拒绝");
        if (transfer.observer_failed)
            fail("下载更新失败：无法报告进度");
        if (result == CURLE_HTTP_RETURNED_ERROR) {
            long status = 0;
            curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
            fail("下载更新失败：服务器返回 " + http_status_text(status));
        }
        if (result == CURLE_OPERATION_TIMEDOUT || transfer.stalled)
            fail("下载更新超时：服务器长时间没有响应");
        if (result == CURLE_PARTIAL_FILE)
            fail("下载更新失败：更新包不完整");
        if (result == CURLE_TOO_MANY_REDIRECTS)
            fail("下载更新失败：重定向次数过多");
        if (result == CURLE_UNSUPPORTED_PROTOCOL)
            fail("下载更新失败：不允许重定向到非 https 地址");
        // The buffer starts out zeroed, so a first byte other than zero means libcurl wrote a
        // detailed message.
        fail(std::string("下载更新失败：") + (error_buffer[0] ? error_buffer : curl_easy_strerror(result)));
    }
    curl_off_t announced = -1;
    curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    // A body without an announced length cannot be checked this way and passes.
    if (announced >= 0 && static_cast<std::uint64_t>(announced) != transfer.received)
        fail("下载更新失败：更新包不完整");
    // An empty body never reaches receive, so the start is reported here; otherwise this call does
    // nothing. The flush reports what is left below a full slice: of 70000 bytes arriving in
    // pieces of 16384, 65536 were reported after the fourth and 4464 remain.
    transfer.start();
    transfer.flush();
    if (observer.finished)
        observer.finished();
    return transfer.received;
}

} // namespace terrace
