// Prints the version strings of a Windows program as Explorer's Details tab reads them, through
// the Windows API: one NAME=VALUE line each.
//
// Usage: version_strings PROGRAM
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

int main() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count != 2) {
        std::fputs("usage: version_strings PROGRAM\n", stderr);
        return 2;
    }
    DWORD unused = 0;
    const DWORD size = GetFileVersionInfoSizeW(arguments[1], &unused);
    std::vector<char> block(size);
    if (size == 0 || !GetFileVersionInfoW(arguments[1], 0, size, block.data())) {
        std::fputs("no version resource\n", stderr);
        return 1;
    }
    for (const wchar_t* name :
         {L"ProductName", L"FileDescription", L"CompanyName", L"FileVersion", L"ProductVersion",
          L"OriginalFilename", L"InternalName", L"LegalCopyright"}) {
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        void* value = nullptr;
        UINT length = 0;
        if (VerQueryValueW(block.data(), query.c_str(), &value, &length) && length > 0) {
            std::printf("%ls=%ls\n", name, static_cast<const wchar_t*>(value));
        }
    }
    LocalFree(arguments);
    return 0;
}
