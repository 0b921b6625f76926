#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/bulk_memory.h"

namespace kiosk {

// Allocates blocks of a few megabytes and more straight from the system, asking for huge pages.
// A data file of many megabytes then costs a few hundred page faults instead of tens of
// thousands, which on a virtual machine take longer than reading the file. Smaller blocks come
// from the ordinary heap.
template <typename T>
class BulkAllocator {
public:
    using value_type = T;

    BulkAllocator() = default;
    template <typename U>
    BulkAllocator(const BulkAllocator<U>&) noexcept {}  // NOLINT(google-explicit-constructor)

    T* allocate(std::size_t count) {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < bulk_bytes) {
            return std::allocator<T>().allocate(count);
        }
        return static_cast<T*>(allocate_bulk_memory(bytes));
    }

    void deallocate(T* block, std::size_t count) noexcept {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < bulk_bytes) {
            std::allocator<T>().deallocate(block, count);
        } else {
            free_bulk_memory(block, bytes);
        }
    }

    template <typename U>
    bool operator==(const BulkAllocator<U>&) const noexcept {
        return true;
    }

private:
    static constexpr std::size_t bulk_bytes = std::size_t{2} << 20;
};

// The bytes of a file, or a text of the same size.
using BulkString = std::basic_string<char, std::char_traits<char>, BulkAllocator<char>>;

template <typename T>
using BulkVector = std::vector<T, BulkAllocator<T>>;

}  // namespace kiosk
