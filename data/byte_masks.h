#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstdint>

namespace kiosk {

// The top bits of the sixteen bytes of `bytes` as bits 16 * part to 16 * part + 15 of a mask
// for sixty-four bytes: bit k stands for byte k. Compared bytes have all or none of their bits.
inline std::uint64_t block_bits(__m128i bytes, int part) {
    return static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(bytes)))
           << (16 * part);
}

}  // namespace kiosk
#endif
