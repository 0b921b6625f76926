#pragma once

#include <cstdint>
#include <optional>

#include "platform/bulk_allocator.h"

namespace kiosk {

// An open-addressing table from the hash of a record's match key to the first record in file
// order with that key. Keys themselves live with the records: callers pass `same_key`, which
// tells whether a given record has the key being added or looked up.
class MatchIndex {
public:
    MatchIndex() = default;
    explicit MatchIndex(std::size_t record_count);

    // Adds `record` unless an earlier record has the same key.
    template <typename SameKey>
    void add(std::uint64_t hash, std::uint32_t record, SameKey same_key);

    template <typename SameKey>
    std::optional<std::uint32_t> find(std::uint64_t hash, SameKey same_key) const;

    // Starts loading the slot for `hash` into the cache, so that adding many records in a row
    // waits for memory once per batch instead of once per record.
    void prefetch(std::uint64_t hash) const { __builtin_prefetch(&slots_[start(hash)]); }

private:
    struct Slot {
        std::uint32_t tag;
        std::uint32_t record_plus_one;  // 0 marks an empty slot
    };

    std::size_t start(std::uint64_t hash) const { return static_cast<std::size_t>(hash) & mask_; }
    static std::uint32_t tag_of(std::uint64_t hash) {
        return static_cast<std::uint32_t>(hash >> 32);
    }

    BulkVector<Slot> slots_;
    std::size_t mask_ = 0;
};

template <typename SameKey>
void MatchIndex::add(std::uint64_t hash, std::uint32_t record, SameKey same_key) {
    const std::uint32_t tag = tag_of(hash);
    for (std::size_t i = start(hash);; i = (i + 1) & mask_) {
        Slot& slot = slots_[i];
        if (slot.record_plus_one == 0) {
            slot = {tag, record + 1};
            return;
        }
        if (slot.tag == tag && same_key(slot.record_plus_one - 1)) {
            return;
        }
    }
}

template <typename SameKey>
std::optional<std::uint32_t> MatchIndex::find(std::uint64_t hash, SameKey same_key) const {
    if (slots_.empty()) {
        return std::nullopt;
    }
    const std::uint32_t tag = tag_of(hash);
    for (std::size_t i = start(hash);; i = (i + 1) & mask_) {
        const Slot& slot = slots_[i];
        if (slot.record_plus_one == 0) {
            return std::nullopt;
        }
        if (slot.tag == tag && same_key(slot.record_plus_one - 1)) {
            return slot.record_plus_one - 1;
        }
    }
}

}  // namespace kiosk
