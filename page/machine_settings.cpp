#include "page/machine_settings.h"

#include <fstream>

namespace kiosk::page {

namespace {

// The settings of a card are a few dozen lines.
constexpr std::size_t most_lines = 200;
constexpr std::size_t longest_line = 1000;

}  // namespace

std::string without_password(std::string line) {
    constexpr std::string_view marker = "PASSWORD=";
    for (std::size_t at = line.find(marker); at != std::string::npos;
         at = line.find(marker, at + 1)) {
        const std::size_t value = at + marker.size();
        // A refusal goes on after the value ("... cannot be used ..."); a password may hold
        // spaces, so all of the line up to that is the value.
        std::size_t end = line.find(" cannot be used", value);
        if (end == std::string::npos) {
            end = line.size();
        }
        if (line.compare(value, end - value, "(set)") != 0 && end > value) {
            line.replace(value, end - value, "(set)");
        }
    }
    return line;
}

std::optional<std::vector<std::string>> settings_lines(const std::filesystem::path& file) {
    std::ifstream input(file, std::ios::binary);
    if (file.empty() || !input) {
        return std::nullopt;
    }
    std::vector<std::string> lines;
    std::string line;
    while (lines.size() < most_lines && std::getline(input, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.find_first_not_of(" \t") == std::string::npos) {
            continue;
        }
        if (line.size() > longest_line) {
            line.resize(longest_line);
        }
        lines.push_back(without_password(std::move(line)));
    }
    return lines;
}

}  // namespace kiosk::page
