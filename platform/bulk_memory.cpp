/*
 * Takes whole blocks from the system and returns them, with VirtualAlloc on Windows and anonymous
 * mmap elsewhere.
 */
#include "platform/bulk_memory.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

#include <new>

namespace kiosk {

#ifdef _WIN32

void* allocate_bulk_memory(std::size_t bytes) {
    void* block = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void free_bulk_memory(void* block, std::size_t /*bytes*/) noexcept {
    // MEM_RELEASE requires a size of 0 and frees the whole reservation.
    VirtualFree(block, 0, MEM_RELEASE);
}

#else

void* allocate_bulk_memory(std::size_t bytes) {
    void* block =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap signals failure with MAP_FAILED, which is not a null pointer.
    if (block == MAP_FAILED) {
        throw std::bad_alloc();
    }
    ::madvise(block, bytes, MADV_HUGEPAGE);
    // The huge-page advice is a hint; the block is usable whether or not it was taken.
    return block;
}

void free_bulk_memory(void* block, std::size_t bytes) noexcept {
    ::munmap(block, bytes);
}

#endif

}  // namespace kiosk
