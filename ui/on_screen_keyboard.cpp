#include "ui/on_screen_keyboard.h"

#include <utility>

namespace kiosk {
namespace {

// A key's side and the room between keys at 96 DPI: a key about 9 mm wide on a 7-inch screen.
constexpr int key_size = 48;
constexpr int key_gap = 4;
constexpr int key_border = 2;
constexpr const char* key_background = "#f4f4f4";
constexpr const char* pressed_background = "#9ecbff";  // a key held down, and shift while on

// The letter keys' places: ten in the first row, ten in the second, eight in the third.
constexpr std::size_t row_lengths[] = {10, 10, 8};

struct Layer {
    std::array<std::string_view, OnScreenKeyboard::letter_keys> small;
    std::array<std::string_view, OnScreenKeyboard::letter_keys> capital;
};

constexpr Layer qwerty_letters = {
    {"q", "w", "e", "r", "t", "y", "u", "i", "o", "p", "a", "s", "d", "f",
     "g", "h", "j", "k", "l", "'", "z", "x", "c", "v", "b", "n", "m", "-"},
    {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "A", "S", "D", "F",
     "G", "H", "J", "K", "L", "'", "Z", "X", "C", "V", "B", "N", "M", "-"}};

// As a Belgian keyboard has them, M at the end of the second row.
constexpr Layer azerty_letters = {
    {"a", "z", "e", "r", "t", "y", "u", "i", "o", "p", "q", "s", "d", "f",
     "g", "h", "j", "k", "l", "m", "w", "x", "c", "v", "b", "n", "'", "-"},
    {"A", "Z", "E", "R", "T", "Y", "U", "I", "O", "P", "Q", "S", "D", "F",
     "G", "H", "J", "K", "L", "M", "W", "X", "C", "V", "B", "N", "'", "-"}};

// ß has no capital of its own in names: it stays as it is.
constexpr Layer accented_letters = {
    {"é", "è", "ê", "ë", "á", "à", "â", "ä", "å", "æ", "í", "ì", "î", "ï",
     "ó", "ò", "ô", "ö", "ø", "œ", "ú", "ù", "û", "ü", "ç", "ñ", "ß", "ÿ"},
    {"É", "È", "Ê", "Ë", "Á", "À", "Â", "Ä", "Å", "Æ", "Í", "Ì", "Î", "Ï",
     "Ó", "Ò", "Ô", "Ö", "Ø", "Œ", "Ú", "Ù", "Û", "Ü", "Ç", "Ñ", "ß", "Ÿ"}};

const Layer& layer_of(KeyboardLayout layout, bool accents) {
    if (accents) {
        return accented_letters;
    }
    return layout == KeyboardLayout::azerty ? azerty_letters : qwerty_letters;
}

// One transparent pixel.
constexpr unsigned char no_pixel[4] = {0, 0, 0, 0};

}  // namespace

OnScreenKeyboard::OnScreenKeyboard(const tk::Window& root, std::string path,
                                   KeyboardTarget keyboard_target, KeyboardLayout letter_layout,
                                   const tk::Font& key_font, const DisplayScale& scale)
    : toolkit(root.toolkit()),
      frame(std::move(path)),
      target(std::move(keyboard_target)),
      layout(letter_layout),
      font(key_font.name()),
      sizer(toolkit, 1, 1, no_pixel) {
    toolkit.call({"frame", frame});
    std::size_t letter = 0;
    for (std::size_t row = 0; row < std::size(row_lengths); ++row) {
        const std::string row_frame = frame + ".row" + std::to_string(row);
        toolkit.call({"frame", row_frame});
        toolkit.call({"pack", row_frame, "-side", "top"});
        if (row == 2) {
            add_key(row_frame, "shift", 1, [this] {
                shifted = !shifted;
                show_letters();
            });
            shift_key = keys.back().path;
        }
        for (std::size_t place = 0; place < row_lengths[row]; ++place, ++letter) {
            add_key(row_frame, "letter" + std::to_string(letter), 1, [this, letter] {
                const Layer& layer = layer_of(layout, accents);
                type(shifted ? layer.capital[letter] : layer.small[letter]);
                if (shifted) {
                    shifted = false;
                    show_letters();
                }
            });
            letter_key_paths[letter] = keys.back().path;
        }
        if (row == 0) {
            add_key(row_frame, "backspace", 2, [this] { backspace(); });
            toolkit.call({keys.back().path, "configure", "-text", "←"});
        } else if (row == 1) {
            add_key(row_frame, "search", 2, [this] { toolkit.call({target.search_command}); });
            toolkit.call({keys.back().path, "configure", "-text", "Zoek"});
        } else {
            add_key(row_frame, "layer", 1, [this] {
                accents = !accents;
                show_letters();
            });
            layer_key = keys.back().path;
            add_key(row_frame, "space", 2, [this] { type(" "); });
            toolkit.call({keys.back().path, "configure", "-text", "spatie"});
        }
    }
    toolkit.call({shift_key, "configure", "-text", "↑"});
    show_letters();
    set_scale(scale);
}

void OnScreenKeyboard::add_key(const std::string& row, std::string name, int width_in_keys,
                               std::function<void()> action) {
    const std::string path = row + "." + name;
    commands.push_back(toolkit.create_command("kiosk_key_" + name, std::move(action)));
    // A key never takes the focus: the field keeps it.
    toolkit.call({"button",
                  path,
                  "-image",
                  sizer.name(),
                  "-compound",
                  "center",
                  "-font",
                  font,
                  "-background",
                  key_background,
                  "-activebackground",
                  key_background,
                  "-padx",
                  0,
                  "-pady",
                  0,
                  "-highlightthickness",
                  0,
                  "-takefocus",
                  0,
                  "-command",
                  commands.back()->name()});
    toolkit.call({"pack", path, "-side", "left"});
    // Tk lights a button the pointer is over, and on a touch screen the pointer stays where the
    // last tap was: a key is lit only from its press to its release.
    toolkit.answer_taps(path, pressed_background);
    keys.push_back({path, width_in_keys});
}

void OnScreenKeyboard::set_scale(const DisplayScale& scale) {
    const int border = scale(key_border);
    const int gap = scale(key_gap);
    for (const Key& key : keys) {
        const int width = key.width_in_keys * scale(key_size) + (key.width_in_keys - 1) * gap;
        // Inside the border: the picture's room, which -compound center gives the label.
        toolkit.call({key.path, "configure", "-borderwidth", border, "-width", width - 2 * border,
                      "-height", scale(key_size) - 2 * border});
        toolkit.call({"pack", "configure", key.path, "-padx", gap / 2, "-pady", gap / 2});
    }
}

void OnScreenKeyboard::show_letters() {
    const Layer& layer = layer_of(layout, accents);
    for (std::size_t letter = 0; letter < letter_keys; ++letter) {
        toolkit.call({letter_key_paths[letter], "configure", "-text",
                      shifted ? layer.capital[letter] : layer.small[letter]});
    }
    // Shift while on is lit whether or not the pointer rests on it.
    const char* shift_background = shifted ? pressed_background : key_background;
    toolkit.call({shift_key, "configure", "-relief", shifted ? "sunken" : "raised", "-background",
                  shift_background, "-activebackground", shift_background});
    toolkit.call({layer_key, "configure", "-text", accents ? "abc" : "àé"});
}

std::string OnScreenKeyboard::field_with_focus() {
    // The window's own focus, which it keeps while another program has the display's.
    const std::string focus = toolkit.call({"focus", "-lastfor", target.first_field}).text();
    if (focus == target.first_field || focus == target.second_field) {
        return focus;
    }
    toolkit.call({"focus", target.first_field});
    return target.first_field;
}

void OnScreenKeyboard::type(std::string_view text) {
    const std::string field = field_with_focus();
    // As a key of a real keyboard does: the letter takes the place of a selection.
    if (toolkit.call({field, "selection", "present"}).to_int() == 1) {
        toolkit.call({field, "delete", "sel.first", "sel.last"});
    }
    toolkit.call({field, "insert", "insert", text});
}

void OnScreenKeyboard::backspace() {
    const std::string field = field_with_focus();
    if (toolkit.call({field, "selection", "present"}).to_int() == 1) {
        toolkit.call({field, "delete", "sel.first", "sel.last"});
        return;
    }
    const int cursor = toolkit.call({field, "index", "insert"}).to_int();
    if (cursor > 0) {
        toolkit.call({field, "delete", cursor - 1});
    }
}

}  // namespace kiosk
