/*
 * Both lookups go through one helper, which asks the Windows shell for a known folder and appends
 * the kiosk's own folder name; on other platforms they answer nothing.
 */
#include "platform/known_folders.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first: shlobj.h needs its types.
#include <shlobj.h>

#include <memory>
#endif

namespace kiosk {

#ifdef _WIN32

namespace {

std::optional<std::filesystem::path> kiosk_folder_in(REFKNOWNFOLDERID known_folder) {
    wchar_t* path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(known_folder, KF_FLAG_DEFAULT, nullptr, &path);
    // The caller must free this string with CoTaskMemFree even when the lookup fails, so it gets
    // its owner before the result is tested.
    const std::unique_ptr<wchar_t, decltype(&CoTaskMemFree)> owned(path, &CoTaskMemFree);
    if (FAILED(result)) {
        return std::nullopt;
    }
    return std::filesystem::path(owned.get()) / L"Velkorand Kiosk";
}

}  // namespace

std::optional<std::filesystem::path> shared_data_folder() {
    return kiosk_folder_in(FOLDERID_ProgramData);
}

std::optional<std::filesystem::path> user_data_folder() {
    return kiosk_folder_in(FOLDERID_LocalAppData);
}

#else

std::optional<std::filesystem::path> shared_data_folder() {
    return std::nullopt;
}

std::optional<std::filesystem::path> user_data_folder() {
    return std::nullopt;
}

#endif

}  // namespace kiosk
