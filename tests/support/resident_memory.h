#pragma once
// The resident memory of a piece of work, measured in a child process of its own so that nothing
// else of the caller (its loopback stand-ins and their copies of the bodies they serve, earlier
// work) is counted as the work's. Linux only: reads /proc/self/status.

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace terrace::testing {

struct ResidentMemory {
    double before_mib = 0;   // when the work called start()
    // The highest resident size from start() to the end of the work; nothing when the kernel
    // would not reset its high-water mark (then VmHWM would still count the set-up).
    std::optional<double> peak_mib;
    double settled_mib = 0;  // when the work ended
};

// A field of /proc/self/status in MiB (the kernel writes it in kB); 0 when it is missing.
inline double status_mib(const std::string& field)
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::strtod(line.c_str() + field.size() + 1, nullptr) / 1024.0;
    return 0;
}

// Forks, runs `work` in the child and returns the child's figures; nothing when the child failed
// before reporting. `work` calls the function it is given once its set-up is done: the figures
// are taken from there on (the peak is reset to the resident size at that moment).
inline std::optional<ResidentMemory> resident_memory_of(const std::function<void(const std::function<void()>& start)>& work)
{
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipe_ends[0]);
        ::close(pipe_ends[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(pipe_ends[0]);
        std::array<double, 3> figures{};
        bool peak_reset = false;
        work([&] {
            figures[0] = status_mib("VmRSS");
            std::ofstream clear_refs("/proc/self/clear_refs");
            clear_refs << "5";  // VmHWM starts again from VmRSS
            clear_refs.flush();
            peak_reset = clear_refs.good();
        });
        figures[1] = peak_reset ? status_mib("VmHWM") : -1;
        figures[2] = status_mib("VmRSS");
        const bool written = ::write(pipe_ends[1], figures.data(), sizeof figures) == sizeof figures;
        ::_exit(written ? 0 : 1);
    }
    ::close(pipe_ends[1]);
    std::array<double, 3> figures{};
    const bool read_whole = ::read(pipe_ends[0], figures.data(), sizeof figures) == sizeof figures;
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!read_whole || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    ResidentMemory memory{figures[0], std::nullopt, figures[2]};
    if (figures[1] >= 0)
        memory.peak_mib = figures[1];
    return memory;
}

} // namespace terrace::testing
