/*
 * Collects the arguments after the program's name, from the wide command line on Windows and from
 * `argv` elsewhere.
 */
#include "platform/command_line.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

#include <memory>

#include "platform/path_text.h"
#endif

namespace kiosk {

#ifdef _WIN32

std::vector<std::string> command_line_arguments(int /*argc*/, char** /*argv*/) {
    int count = 0;
    const std::unique_ptr<LPWSTR, decltype(&LocalFree)> arguments(
        CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
    std::vector<std::string> utf8;
    // If the command line cannot be split, `arguments` is null and the list stays empty.
    for (int i = 1; arguments && i < count; ++i) {
        utf8.push_back(path_utf8(std::filesystem::path(arguments.get()[i])));
    }
    return utf8;
}

#else

std::vector<std::string> command_line_arguments(int argc, char** argv) {
    // With an `argc` of 0 there is no name to skip.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

#endif

}  // namespace kiosk
