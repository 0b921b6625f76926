#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/display_scale.h"
#include "ui/tk/named_resource.h"
#include "ui/tk/toolkit.h"
#include "ui/tk/window.h"

namespace kiosk {

// The order of the letter keys: QWERTY, or AZERTY as Belgian rooms type.
enum class KeyboardLayout { qwerty, azerty };

// What the keyboard types into and what its search key does.
struct KeyboardTarget {
    std::string first_field;     // typed into when neither field has the focus
    std::string second_field;    // the other field a key may type into
    std::string search_command;  // the Tcl command the search key runs, as the form's button
};

// The kiosk's own keyboard, for a touch screen with none: three rows of Tk buttons, the letters
// in QWERTY or AZERTY order with hyphen and apostrophe, or in their place a layer of the accented
// letters that names and countries are written with; backspace, the search, shift for one capital,
// the layer's switch and space. A key types into the field that has the focus and never takes the
// focus itself, so a tap on a field chooses where the letters go, and a physical keyboard works
// alongside. A key shows lit only while it is pressed: on a touch screen the pointer stays where
// the last tap was.
class OnScreenKeyboard {
public:
    // Builds the keyboard as the frame `path`, its letters in `layout`'s order, its labels in
    // `font`, its keys sized by `scale`; the caller places the frame.
    OnScreenKeyboard(const tk::Window& root, std::string path, KeyboardTarget target,
                     KeyboardLayout layout, const tk::Font& font, const DisplayScale& scale);
    OnScreenKeyboard(const OnScreenKeyboard&) = delete;
    OnScreenKeyboard& operator=(const OnScreenKeyboard&) = delete;

    const std::string& path() const { return frame; }
    // Sizes the keys by `scale`, as the content grows or shrinks with its window.
    void set_scale(const DisplayScale& scale);

    // Each letter key's place, row by row; a layer gives each place a letter.
    static constexpr std::size_t letter_keys = 28;

private:
    struct Key {
        std::string path;
        int width_in_keys;  // 1 for a letter; the wide keys span 2
    };
    void add_key(const std::string& row, std::string name, int width_in_keys,
                 std::function<void()> action);
    void type(std::string_view text);
    void backspace();
    // The field a key types into: the one with the focus, or the first, which then takes it.
    std::string field_with_focus();
    // Gives the letter keys the current layer's letters, capitals while shift is down.
    void show_letters();

    tk::Toolkit& toolkit;
    std::string frame;
    KeyboardTarget target;
    KeyboardLayout layout;
    std::string font;
    tk::Photo sizer;  // an empty picture, so that the keys' sizes are in pixels
    std::vector<Key> keys;
    std::array<std::string, letter_keys> letter_key_paths;
    std::string shift_key;
    std::string layer_key;
    std::vector<std::unique_ptr<tk::Command>> commands;
    bool accents = false;  // the accented letters' layer shows
    bool shifted = false;  // the next letter is a capital
};

}  // namespace kiosk
