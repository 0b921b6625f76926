#pragma once

#include <future>

#include "data/records.h"

namespace kiosk {

// The records of the data file with their index, which is built on a second thread from the
// moment the records are loaded, so that a search mostly finds it ready.
class IndexedRecords {
public:
    IndexedRecords() = default;
    // Starts indexing `records`; indexes them at once when no thread can be had.
    explicit IndexedRecords(Records records);
    IndexedRecords(const IndexedRecords&) = delete;
    IndexedRecords& operator=(const IndexedRecords&) = delete;

    // Read while the index thread works: splitting and indexing leave the count alone.
    std::size_t size() const { return records_.size(); }

    // The indexed records; waits for the index when it is still being built.
    const Records& get();

private:
    Records records_;
    std::future<void> indexing_;  // works on `records_`; going first, it waits for the thread
};

}  // namespace kiosk
