#pragma once

#include <future>

#include "data/records.h"

namespace kiosk {

// The records of the data file with their index: built on a second thread from `start` on, so
// that a search finds it ready, or at once when the records are asked for before.
class IndexedRecords {
public:
    IndexedRecords() = default;
    explicit IndexedRecords(Records records);
    IndexedRecords(const IndexedRecords&) = delete;
    IndexedRecords& operator=(const IndexedRecords&) = delete;

    // Known from the start: the count as the records were loaded, read while the index may
    // be under way.
    std::size_t size() const { return count_; }

    // Starts building the index on a second thread, the first time only; builds it at once
    // when no thread can be had.
    void start();
    // The indexed records; waits for the index, or builds it when it was never started.
    const Records& get();

private:
    Records records_;
    std::size_t count_ = 0;
    bool started_ = false;
    std::future<void> indexing_;  // works on `records_`; going first, it waits for the thread
};

}  // namespace kiosk
