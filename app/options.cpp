#include "app/options.h"

#include <algorithm>
#include <array>

namespace kiosk {
namespace {

struct KnownOption {
    std::string_view name;
    void (*apply)(KioskOptions& options);
};

constexpr std::array known_options{
    KnownOption{"--kiosk", [](KioskOptions& options) { options.mode = WindowMode::kiosk; }},
    KnownOption{"--on-screen-keyboard",
                [](KioskOptions& options) { options.on_screen_keyboard = true; }},
    KnownOption{"--on-screen-keyboard=qwerty",
                [](KioskOptions& options) {
                    options.on_screen_keyboard = true;
                    options.keyboard_layout = KeyboardLayout::qwerty;
                }},
    KnownOption{"--on-screen-keyboard=azerty",
                [](KioskOptions& options) {
                    options.on_screen_keyboard = true;
                    options.keyboard_layout = KeyboardLayout::azerty;
                }},
};

}  // namespace

CommandLine read_command_line(const std::vector<std::string>& arguments) {
    CommandLine command_line;
    for (const std::string& argument : arguments) {
        const auto known = std::ranges::find(known_options, argument, &KnownOption::name);
        if (known == known_options.end()) {
            command_line.unknown.push_back(argument);
        } else {
            known->apply(command_line.options);
        }
    }
    return command_line;
}

std::string unknown_option_line(std::string_view argument) {
    // The line stays one line whatever the argument holds.
    std::string shown(argument);
    std::ranges::replace_if(
        shown, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }, '?');
    std::string line = "Unknown option \"" + shown + "\" ignored; the kiosk knows ";
    for (const KnownOption& option : known_options) {
        line += option.name;
        line += &option == &known_options.back() ? "" : ", ";
    }
    return line;
}

}  // namespace kiosk
