/*
 * Opens a file and reads its bytes, over Win32 handles on Windows and POSIX descriptors elsewhere.
 * The constructor either holds an open file or throws a `FileError`, which is told whether the
 * file was not found. `read_into` repeats system reads until the buffer is full or the file ends,
 * so a short count means the end. `read_all` is shared by both platforms and relies on that,
 * taking the reported size only as a first guess.
 */
#include "platform/input_file.h"

#ifdef _WIN32
#include <windows.h>

#include <algorithm>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include <utility>

namespace kiosk {

#ifdef _WIN32

namespace {

// The system's text for `code`, as UTF-8 without its line end.
FileError system_error(DWORD code) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the message and stores its address in `text`,
    // hence the cast and the LocalFree below.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // Without a system message the number is shown instead, such as "error 5".
    std::wstring wide =
        length != 0 ? std::wstring(text, length) : L"error " + std::to_wstring(code);
    LocalFree(text);
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r')) {
        wide.pop_back();
    }
    // The first call only measures the UTF-8 length; the second writes into a string of that size.
    std::string utf8(
        static_cast<std::size_t>(WideCharToMultiByte(
            CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr)),
        '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                        static_cast<int>(utf8.size()), nullptr, nullptr);
    return FileError(utf8, code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND);
}

}  // namespace

InputFile::InputFile(const std::filesystem::path& path)
    : handle_(CreateFileW(path.c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
    // A folder cannot be opened this way: CreateFileW refuses it with "Access is denied".
    if (handle_ == INVALID_HANDLE_VALUE) {
        throw system_error(GetLastError());
    }
}

// The source is left with the invalid handle, so only the new object closes the file.
InputFile::InputFile(InputFile&& other) noexcept
    : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}

InputFile::~InputFile() {
    if (handle_ != INVALID_HANDLE_VALUE) {
        CloseHandle(handle_);
    }
}

std::size_t InputFile::read_into(std::span<char> buffer) {
    std::size_t used = 0;
    while (used < buffer.size()) {
        // ReadFile takes a 32-bit count, so a larger buffer is filled in steps of at most 1 GiB.
        const DWORD wanted =
            static_cast<DWORD>(std::min<std::size_t>(buffer.size() - used, 1u << 30));
        DWORD count = 0;
        if (!ReadFile(handle_, buffer.data() + used, wanted, &count, nullptr)) {
            throw system_error(GetLastError());
        }
        // A successful read of no bytes marks the end of the file.
        if (count == 0) {
            break;
        }
        used += count;
    }
    return used;
}

std::size_t InputFile::reported_size() const {
    // A size that cannot be had counts as 0, and `read_all` then finds the length by reading.
    LARGE_INTEGER size{};
    return GetFileSizeEx(handle_, &size) && size.QuadPart > 0
               ? static_cast<std::size_t>(size.QuadPart)
               : 0;
}

#else

namespace {

FileError system_error(int error_number) {
    return FileError(std::strerror(error_number), error_number == ENOENT);
}

}  // namespace

InputFile::InputFile(const std::filesystem::path& path)
    : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (descriptor_ < 0) {
        throw system_error(errno);
    }
    // Linux opens a folder for reading and fails only on the read: refuse it here.
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0 || S_ISDIR(status.st_mode)) {
        // The number is saved before `close`, which may change errno. The descriptor is closed by
        // hand because the destructor does not run when a constructor throws. `status` starts
        // zeroed, so after a failed `fstat` it does not look like a folder and errno is used.
        const int error_number = S_ISDIR(status.st_mode) ? EISDIR : errno;
        ::close(descriptor_);
        throw system_error(error_number);
    }
}

InputFile::InputFile(InputFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

InputFile::~InputFile() {
    // 0 is a valid descriptor; a moved-from object holds -1.
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

std::size_t InputFile::read_into(std::span<char> buffer) {
    std::size_t used = 0;
    while (used < buffer.size()) {
        const ssize_t count = ::read(descriptor_, buffer.data() + used, buffer.size() - used);
        // A signal interrupted the read before any byte arrived, so it is simply repeated.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            throw system_error(errno);
        }
        if (count == 0) {
            break;
        }
        used += static_cast<std::size_t>(count);
    }
    return used;
}

std::size_t InputFile::reported_size() const {
    struct stat status {};
    return ::fstat(descriptor_, &status) == 0 && status.st_size > 0
               ? static_cast<std::size_t>(status.st_size)
               : 0;
}

#endif

BulkString InputFile::read_all() {
    const std::size_t reported = reported_size();
    BulkString bytes(reported, '\0');
    // Cuts the string to the bytes really read, so that no filler zeros remain when the file is
    // shorter than reported.
    bytes.resize(read_into(std::span(bytes.data(), reported)));
    if (bytes.size() < reported) {
        return bytes;  // the file ended before its reported size
    }
    // Read on past the reported size: the file may have grown, or report no size at all.
    char overflow[1 << 16];
    for (;;) {
        const std::size_t count = read_into(overflow);
        bytes.append(overflow, count);
        // A partly filled buffer means the end was reached. If 70000 bytes follow the reported
        // size, the rounds bring 65536 and 4464, and the second one returns.
        if (count < sizeof overflow) {
            return bytes;
        }
    }
}

}  // namespace kiosk
