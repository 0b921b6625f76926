#pragma once

#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>

#include "platform/bulk_allocator.h"

namespace kiosk {

// Opening or reading a file failed; the message is the operating system's text for it.
class FileError : public std::runtime_error {
public:
    FileError(const std::string& message, bool not_found)
        : std::runtime_error(message), not_found_(not_found) {}
    // Whether the file, or a folder on its path, does not exist.
    bool not_found() const { return not_found_; }

private:
    bool not_found_;
};

// A file opened for reading, closed again with its owner. The one place that opens and reads
// files, with a branch for each platform.
class InputFile {
public:
    // Throws FileError when the file cannot be opened; a folder counts as one that cannot.
    explicit InputFile(const std::filesystem::path& path);
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&&) = delete;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    // Reads everything from the current position to the end; throws FileError on a read error.
    BulkString read_all();
    // Reads from the current position until `buffer` is full or the file ends; returns how many
    // bytes it read. Throws FileError on a read error.
    std::size_t read_into(std::span<char> buffer);

private:
    // The size the system reports for the file; 0 when it reports none.
    std::size_t reported_size() const;

#ifdef _WIN32
    void* handle_;
#else
    int descriptor_;
#endif
};

}  // namespace kiosk
