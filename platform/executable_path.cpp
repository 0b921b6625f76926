/*
 * Asks the system for the running program's path, through GetModuleFileNameW on Windows and the
 * link /proc/self/exe elsewhere.
 */
#include "platform/executable_path.h"

#ifdef _WIN32
#include <windows.h>

#include <string>
#else
#include <system_error>
#endif

namespace kiosk {

#ifdef _WIN32

std::optional<std::filesystem::path> executable_path() {
    // GetModuleFileNameW cuts a path that does not fit and then fills the whole buffer.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return std::nullopt;
        }
        // The length leaves out the terminating null, so a path that fits is shorter than the
        // buffer. An equal length means it was cut, and the buffer doubles, from 260 to 520 at
        // first.
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

#else

std::optional<std::filesystem::path> executable_path() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::nullopt;
    }
    return path;
}

#endif

}  // namespace kiosk
