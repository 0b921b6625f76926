#pragma once

#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>

#include "data/bulk_allocator.h"

namespace kiosk {

// Opening or reading a file failed; the message is the operating system's text for it.
class FileError : public std::runtime_error {
public:
    explicit FileError(int error_number);
    int error_number() const { return error_number_; }

private:
    int error_number_;
};

// A file opened for reading, closed again with its owner.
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
    int descriptor_;
};

}  // namespace kiosk
