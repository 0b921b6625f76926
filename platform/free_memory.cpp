#include "platform/free_memory.h"

// The page runs on Linux alone; its C library may be one without malloc_trim.
#include <malloc.h>

namespace kiosk {

void return_free_memory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace kiosk
