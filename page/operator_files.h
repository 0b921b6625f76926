#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace kiosk::page {

// How the kiosk reads a file, and so how the page checks it.
enum class FileKind { data, logo, room, card_settings };

// One of the operator's files: the only files the page reads or writes. A request names one of
// them; the path the page opens is always the folder and the name from this list.
struct OperatorFile {
    std::string_view name;
    FileKind kind;
    std::string_view content_type;
    // The largest upload taken, in bytes; 0 for a file the page never writes.
    std::size_t upload_cap;
    std::string_view what;  // for the operator
};

// A data file of a million records is about 85 MB; the cap leaves room for longer texts.
inline constexpr std::size_t data_file_cap = std::size_t{192} << 20;
inline constexpr std::size_t logo_cap = std::size_t{32} << 20;
inline constexpr std::size_t room_settings_cap = std::size_t{64} << 10;

std::span<const OperatorFile> operator_files();
// The file of that name, or nullptr: any other name, a path among them, is none of them.
const OperatorFile* operator_file_named(std::string_view name);
// The largest of the caps.
std::size_t largest_upload_cap();

}  // namespace kiosk::page
