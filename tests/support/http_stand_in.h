/*
 * Runs an httplib server on a thread of its own and plays back the answers a test has set by path.
 * A test calls script(), points its client at base_url() and then reads requests(). Server threads
 * come in through answer(), which records the request and copies the scripted answer under
 * m_mutex, then sends it with the lock released.
 */
#pragma once
// A scripted HTTP server on 127.0.0.1 standing in for an outside service. Each route answers
// with a scripted status, body, delay or stall, or the server refuses connections; every request
// is recorded (method, path, headers, body) so tests can check what the client sent.

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace terrace::testing {

struct ScriptedAnswer {
    int status = 200;
    std::string body;
    std::string content_type = "application/json";
    std::chrono::milliseconds delay{0};        // before the head is sent
    std::chrono::milliseconds stall{0};        // after half the body, before the rest
    bool chunked = false;                      // sent in 64 KiB chunks without a Content-Length
    std::map<std::string, std::string> headers;
};

struct RecordedRequest {
    std::string method;
    std::string path;
    httplib::Headers headers;
    std::string body;
};

class HttpStandIn {
public:
    HttpStandIn()
    {
        auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            answer(request, response);
        };
        // One handler takes both verbs and looks up by path alone, so a GET and a POST to the same
        // path get the same answer.
        m_server.Get(".*", handler);
        m_server.Post(".*", handler);
        // Binding comes before the thread starts, so m_port is fixed by the time base_url() can be
        // called.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Waits for the listen loop, since a stop() that came before it would leave the
        // destructor's join() waiting.
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HttpStandIn()
    {
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    HttpStandIn(const HttpStandIn&) = delete;
    HttpStandIn& operator=(const HttpStandIn&) = delete;

    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    int port() const { return m_port; }

    // Scripts the answer for a path; unscripted paths answer 404.
    void script(const std::string& path, ScriptedAnswer answer)
    {
        std::lock_guard lock(m_mutex);
        // Scripting a path again replaces its answer for later requests; one already being
        // answered keeps its own copy.
        m_answers[path] = std::move(answer);
    }

    // Returns a copy in order of arrival, so the caller can walk it while server threads append
    // more.
    std::vector<RecordedRequest> requests()
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

    // A base URL on which nothing listens: connections are refused.
    static std::string refused_url()
    {
        // Take a free port from the kernel and give it back unused.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zero port left here lets bind() pick a free one, which getsockname() then writes
        // back into address.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(fd);
        return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }

private:
    void answer(const httplib::Request& request, httplib::Response& response)
    {
        ScriptedAnswer scripted;
        bool found = false;
        {
            std::lock_guard lock(m_mutex);
            // Recorded before the lookup and the delay, so unscripted paths show up too, and a
            // test can see a request whose answer is still pending.
            m_requests.push_back({request.method, request.path, request.headers, request.body});
            if (auto it = m_answers.find(request.path); it != m_answers.end()) {
                scripted = it->second;
                found = true;
            }
        }
        if (!found) {
            response.status = 404;
            response.set_content("not found", "text/plain");
            return;
        }
        // Sleeps outside the lock; otherwise a slow answer would block script(), requests() and
        // every other request.
        if (scripted.delay.count())
            std::this_thread::sleep_for(scripted.delay);
        response.status = scripted.status;
        for (const auto& [name, value] : scripted.headers)
            response.set_header(name, value);
        // Chunked delivery is chosen first and returns, so a stall set along with it has no
        // effect.
        if (scripted.chunked) {
            // Shared ownership keeps the body alive: httplib calls the provider after answer() has
            // returned.
            const auto body = std::make_shared<std::string>(std::move(scripted.body));
            response.set_chunked_content_provider(
                scripted.content_type.c_str(), [body](size_t offset, httplib::DataSink& sink) {
                    if (offset >= body->size()) {
                        sink.done();
                        return true;
                    }
                    // A body of 150000 bytes goes out as 65536, 65536 and 18928; the next call has
                    // offset 150000 and ends the stream.
                    return sink.write(body->data() + offset, std::min<size_t>(64 * 1024, body->size() - offset));
                });
            return;
        }
        if (!scripted.stall.count()) {
            response.set_content(scripted.body, scripted.content_type.c_str());
            return;
        }
        const auto body = std::make_shared<std::string>(scripted.body);
        const auto stall = scripted.stall;
        response.set_content_provider(
            body->size(), scripted.content_type.c_str(),
            [body, stall](size_t offset, size_t length, httplib::DataSink& sink) {
                // With 10 bytes, the call at offset 0 writes 5; the next, at offset 5, sleeps and
                // then writes the other 5. The full length is announced from the start, so the
                // client knows that more is due.
                const size_t half = body->size() / 2;
                if (offset < half) {
                    sink.write(body->data() + offset, half - offset);
                    return true;
                }
                std::this_thread::sleep_for(stall);
                sink.write(body->data() + offset, length);
                return true;
            });
    }

    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::map<std::string, ScriptedAnswer> m_answers;
    std::vector<RecordedRequest> m_requests;
};

} // namespace terrace::testing
