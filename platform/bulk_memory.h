#pragma once

#include <cstddef>

namespace kiosk {

// `bytes` of memory straight from the system, in huge pages where it has them; throws
// std::bad_alloc when there is none. The one place that asks the system for memory, with a
// branch for each platform.
void* allocate_bulk_memory(std::size_t bytes);
// Gives a block of allocate_bulk_memory, of `bytes`, back to the system.
void free_bulk_memory(void* block, std::size_t bytes) noexcept;

}  // namespace kiosk
