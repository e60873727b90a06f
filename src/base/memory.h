#pragma once
// How the process's allocator treats large buffers. Called once at start-up.

#include <cstddef>

namespace terrace {

// Allocations of at least this size are mapped on their own (see map_large_buffers_apart).
inline constexpr std::size_t kLargeBufferBytes = 1024 * 1024;

// Makes every allocation of kLargeBufferBytes or more a mapping of its own, unmapped again when
// it is freed. By default glibc raises that threshold after the first large buffer is freed, so
// later ones (a body read from a service, a document refused for its size) come from the arena
// of the worker thread that reads them; freed, they stay at the top of that arena, where neither
// free() below the trim threshold nor malloc_trim() hands them back, and each worker keeps its
// own copy of that space for good. Call it early at start-up.
void map_large_buffers_apart();

} // namespace terrace
