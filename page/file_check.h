#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "page/operator_files.h"
#include "platform/bulk_allocator.h"

namespace kiosk::page {

// What the kiosk will make of one of the operator's files, found by the kiosk's own readers:
// the data file as velkorand-check reports it, the logo as the kiosk decodes it, the room
// settings as the kiosk parses them.
struct FileReport {
    bool usable = false;                // whether the kiosk can use the file as it is
    std::string summary;                // a sentence
    std::vector<std::string> findings;  // a line each, the first few
    std::size_t more_findings = 0;      // those left out
};

// More than this many findings are counted, not listed.
inline constexpr std::size_t listed_findings = 100;

FileReport check_file(FileKind kind, BulkString bytes);

}  // namespace kiosk::page
