#pragma once
// A loopback stand-in for the host of update packages: serves files from the disk in pieces (so
// a package of any size costs the test no memory), whole, cut short after half of the announced
// length, or chunked without a length; counts the requests of each path.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <httplib.h>
#include <unistd.h>

namespace terrace::testing {

class PackageServer {
public:
    enum class Delivery { Whole, CutShort, Chunked };

    PackageServer()
    {
        m_server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            answer(request.path, response);
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PackageServer()
    {
        m_server.stop();
        m_thread.join();
    }
    PackageServer(const PackageServer&) = delete;
    PackageServer& operator=(const PackageServer&) = delete;

    // Serves `file` at `path` (e.g. "/package").
    void serve(const std::string& path, const std::filesystem::path& file, Delivery delivery = Delivery::Whole)
    {
        std::lock_guard lock(m_mutex);
        m_routes[path] = {file, delivery};
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    int requests(const std::string& path)
    {
        std::lock_guard lock(m_mutex);
        return m_counts[path];
    }

private:
    struct Route {
        std::filesystem::path file;
        Delivery delivery = Delivery::Whole;
    };

    void answer(const std::string& path, httplib::Response& response)
    {
        Route route;
        {
            std::lock_guard lock(m_mutex);
            ++m_counts[path];
            const auto found = m_routes.find(path);
            if (found == m_routes.end()) {
                response.status = 404;
                return;
            }
            route = found->second;
        }
        const int opened = ::open(route.file.c_str(), O_RDONLY | O_CLOEXEC);
        if (opened < 0) {
            response.status = 500;
            return;
        }
        const auto fd = std::shared_ptr<int>(new int(opened), [](int* f) {
            ::close(*f);
            delete f;
        });
        const std::size_t size = std::filesystem::file_size(route.file);
        // Up to 64 KiB from `offset`, handed to the sink; false at the end of the file.
        const auto send = [fd](std::size_t offset, std::size_t limit, httplib::DataSink& sink) {
            char buffer[64 * 1024];
            const ssize_t got = ::pread(*fd, buffer, std::min(limit, sizeof buffer), static_cast<off_t>(offset));
            if (got <= 0)
                return false;
            return sink.write(buffer, static_cast<std::size_t>(got));
        };
        const char* type = "application/octet-stream";
        switch (route.delivery) {
        case Delivery::Whole:
            response.set_content_provider(size, type, [send](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                return send(offset, length, sink);
            });
            break;
        case Delivery::CutShort:
            // Announces the whole length and hangs up after half of it.
            response.set_content_provider(size, type, [send, size](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                return offset < size / 2 && send(offset, size / 2 - offset, sink);
            });
            break;
        case Delivery::Chunked:
            response.set_chunked_content_provider(type, [send, size](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= size) {
                    sink.done();
                    return true;
                }
                return send(offset, size - offset, sink);
            });
            break;
        }
    }

    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::map<std::string, Route> m_routes;
    std::map<std::string, int> m_counts;
};

} // namespace terrace::testing
