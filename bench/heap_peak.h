#pragma once
// Peak heap use of a piece of work, counted by the benchmark binary's own operator new and
// delete (heap_peak.cpp), which every C++ allocation in the binary goes through.

#include <cstddef>

namespace terrace::bench {

// Bytes on the heap right now, as counted since the process started.
std::ptrdiff_t heap_in_use();

// Measures the highest heap use above the level at construction, until peak() is read.
class HeapPeak {
public:
    HeapPeak();
    // The highest number of bytes in use above the starting level so far.
    std::size_t peak() const;

private:
    std::ptrdiff_t m_start;
};

} // namespace terrace::bench
