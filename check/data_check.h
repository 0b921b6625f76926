#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/bulk_allocator.h"

namespace kiosk {

// Something in the data file the kiosk tolerates or skips, but the operator may not mean.
struct Finding {
    std::size_t line;                   // counted from 1, as editors do; 0 for the whole file
    std::optional<std::size_t> column;  // in characters from 1, where one place is meant
    std::string message;

    bool operator==(const Finding&) const = default;
};

struct DataCheck {
    std::string encoding;  // the one the kiosk will read the file in
    std::size_t record_count = 0;
    std::vector<Finding> findings;  // in line order
};

// Results longer than this do not fit the popup comfortably.
inline constexpr std::size_t comfortable_result_length = 600;

// What the kiosk will make of a data file of these bytes, found with the kiosk's own reader
// and match rule.
DataCheck check_data_file(BulkString bytes);

}  // namespace kiosk
