#pragma once

#include <string>

namespace kiosk {

// One record of the data file.
struct DataEntry {
    std::string name;
    std::string country;
    std::string city;    // kept with the record; no lookup uses it
    std::string result;  // the fourth field and all after it, commas included

    bool operator==(const DataEntry&) const = default;
};

}  // namespace kiosk
