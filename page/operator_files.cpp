#include "page/operator_files.h"

#include <algorithm>
#include <array>

namespace kiosk::page {

namespace {

constexpr std::array files{
    OperatorFile{"in.txt", FileKind::data, "text/plain; charset=utf-8", data_file_cap,
                 "the data file: a name, a country, a place and a text a line"},
    OperatorFile{"brevolt.png", FileKind::logo, "image/png", logo_cap, "the logo"},
    OperatorFile{"room.txt", FileKind::room, "text/plain; charset=utf-8", room_settings_cap,
                 "the room settings: the room's MQTT broker"},
    OperatorFile{"kiosk.txt", FileKind::card_settings, "text/plain; charset=utf-8", 0,
                 "the machine's settings, changed on the card itself"},
};

}  // namespace

std::span<const OperatorFile> operator_files() {
    return files;
}

const OperatorFile* operator_file_named(std::string_view name) {
    const auto found = std::find_if(files.begin(), files.end(),
                                    [&](const OperatorFile& file) { return file.name == name; });
    return found == files.end() ? nullptr : &*found;
}

std::size_t largest_upload_cap() {
    return std::max_element(files.begin(), files.end(),
                            [](const auto& left, const auto& right) {
                                return left.upload_cap < right.upload_cap;
                            })
        ->upload_cap;
}

}  // namespace kiosk::page
