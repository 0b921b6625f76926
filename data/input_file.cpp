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

BulkString InputFile::read_all() {
    struct stat status {};
    const bool sized = ::fstat(descriptor_, &status) == 0 && status.st_size > 0;
    const std::size_t reported = sized ? static_cast<std::size_t>(status.st_size) : 0;
    BulkString bytes(reported, '\0');
    bytes.resize(read_into(std::span(bytes.data(), reported)));
    if (bytes.size() < reported) {
        return bytes;  // the file ended before its reported size
    }
    // Read on past the reported size: the file may have grown, or report no size at all.
    char overflow[1 << 16];
    for (;;) {
        const std::size_t count = read_into(overflow);
        bytes.append(overflow, count);
        if (count < sizeof overflow) {
            return bytes;
        }
    }
}

}  // namespace kiosk
