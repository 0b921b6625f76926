#include "data/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace kiosk {

FileError::FileError(int error_number)
    : std::runtime_error(std::strerror(error_number)), error_number_(error_number) {}

InputFile::InputFile(const std::filesystem::path& path)
    : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (descriptor_ < 0) {
        throw FileError(errno);
    }
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0 || S_ISDIR(status.st_mode)) {
        const int error_number = S_ISDIR(status.st_mode) ? EISDIR : errno;
        ::close(descriptor_);
        throw FileError(error_number);
    }
}

InputFile::InputFile(InputFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

InputFile::~InputFile() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

std::size_t InputFile::read_into(std::span<char> buffer) {
    std::size_t used = 0;
    while (used < buffer.size()) {
        const ssize_t count = ::read(descriptor_, buffer.data() + used, buffer.size() - used);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            throw FileError(errno);
        }
        if (count == 0) {
            break;
        }
        used += static_cast<std::size_t>(count);
    }
    return used;
}

void InputFile::rewind() {
    if (::lseek(descriptor_, 0, SEEK_SET) != 0) {
        throw FileError(errno);
    }
}

std::optional<std::uint64_t> InputFile::regular_file_size() const {
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(status.st_size);
}

BulkString InputFile::read_all() {
    struct stat status {};
    const bool sized = ::fstat(descriptor_, &status) == 0 && status.st_size > 0;
    BulkString bytes(sized ? static_cast<std::size_t>(status.st_size) : 0, '\0');
    std::size_t used = 0;
    // Read on past the reported size: the file may have grown, or report no size at all.
    char overflow[1 << 16];
    for (;;) {
        const bool full = used == bytes.size();
        char* const target = full ? overflow : bytes.data() + used;
        const std::size_t room = full ? sizeof overflow : bytes.size() - used;
        const ssize_t count = ::read(descriptor_, target, room);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            throw FileError(errno);
        }
        if (count == 0) {
            break;
        }
        if (full) {
            bytes.append(overflow, static_cast<std::size_t>(count));
        }
        used += static_cast<std::size_t>(count);
    }
    bytes.resize(used);
    return bytes;
}

}  // namespace kiosk
