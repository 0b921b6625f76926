#include "app/indexed_records.h"

#include <system_error>
#include <utility>

namespace kiosk {

IndexedRecords::IndexedRecords(Records records) : records_(std::move(records)) {
    try {
        indexing_ = std::async(std::launch::async, [this] { records_.build_index(); });
    } catch (const std::system_error&) {
        records_.build_index();
    }
}

const Records& IndexedRecords::get() {
    if (indexing_.valid()) {
        indexing_.get();
    }
    return records_;
}

}  // namespace kiosk
