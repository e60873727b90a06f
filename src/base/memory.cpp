#include "base/memory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace terrace {

void map_large_buffers_apart()
{
#ifdef __GLIBC__
    // Setting the threshold also turns glibc's own adjustment of it off.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBufferBytes));
#endif
}

} // namespace terrace
