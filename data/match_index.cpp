#include "data/match_index.h"

#include <bit>

namespace kiosk {

MatchIndex::MatchIndex(std::size_t record_count)
    : slots_(std::bit_ceil(2 * record_count + 2), Slot{0, 0}), mask_(slots_.size() - 1) {}

}  // namespace kiosk
