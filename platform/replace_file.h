#pragma once

#include <filesystem>
#include <string_view>

namespace kiosk {

// Puts `bytes` in `folder`/`name` so that a power cut at any moment leaves the old file or the
// new one whole: the new file is written beside it as NAME.new and flushed to the disk, renamed
// over the old one, and the folder flushed. The file's mode is the old one's, or 0644. Throws
// std::system_error naming the step that failed; the old file is then untouched.
void replace_file(const std::filesystem::path& folder, std::string_view name,
                  std::string_view bytes);

}  // namespace kiosk
