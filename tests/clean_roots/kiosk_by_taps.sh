# A game at the kiosk by taps alone, on its own keyboard, for the tests of a machine that is the
# kiosk. The test defines screen_to FILE (the screen into a PNG) and tap_at X Y, and sources
# x_session.sh (colour_box) and this.
logo_blue='#1F4E79' popup_blue='#E6F7FF' key_grey='#F4F4F4' entry_white='#FFFFFF'
sluiten_green='#4CAF50'

# How many pixels of screenshot $1 have the colour $2.
pixels_of() {
    convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:round(mean*w*h)]' info:
}

# The form's parts on the screen in $work/form.png, screen_width wide: the keys' box (keys_x,
# keys_y, keys_width, keys_height) in the keys' colour, the logo's, the fields' (white, between
# the logo and the keys, or the search button where the kiosk shows no keys) and the name and
# country fields' rows in them (name_row, country_row). The logo is found by logo_colour, the
# shipped logo's blue unless the test gave the kiosk another.
locate_form() {
    read -r keys_width keys_height keys_x keys_y < <(colour_box "$work/form.png" "$key_grey")
    if ((${keys_width:-0} < 100)); then
        read -r _ _ _ keys_y < <(colour_box "$work/form.png" "$sluiten_green")
    fi
    read -r _ logo_height _ logo_y < <(colour_box "$work/form.png" "${logo_colour:-$logo_blue}")
    convert "$work/form.png" -crop "${screen_width}x$((keys_y - logo_y - logo_height))+0+$((logo_y + logo_height))" \
        +repage "$work/fields.png"
    read -r fields_width _ fields_x _ < <(colour_box "$work/fields.png" "$entry_white")
    # The name and country fields: of the rows between the logo and the keys that white fills for
    # the most part, the first run and the second.
    read -r name_row country_row < <(convert "$work/fields.png" -alpha off -fill black +opaque "$entry_white" \
        -fill white -opaque "$entry_white" -colorspace gray -scale "1x$(identify -format %h "$work/fields.png")!" \
        -depth 8 txt:- | awk -F '[,:() ]+' '
            NR > 1 { white[$2] = $3; if ($3 > most) most = $3; last = $2 }
            END {
                for (y = 0; y <= last; y++) {
                    field = white[y] >= 0.8 * most
                    if (field && !before) runs++
                    if (field && runs <= 2) { top[runs] = top[runs] == "" ? y : top[runs]; bottom[runs] = y }
                    before = field
                }
                if (runs < 2) exit 1
                print int((top[1] + bottom[1]) / 2), int((top[2] + bottom[2]) / 2)
            }')
}
# The keys by their places, row by row, the wide ones with their width in keys.
keyboard_rows=("q w e r t y u i o p backspace:2" "a s d f g h j k l ' Zoek:2"
    "shift z x c v b n m - accents space:2")
tap_key() {
    local row column entry width
    for row in 0 1 2; do
        column=0
        for entry in ${keyboard_rows[row]}; do
            width=1
            [[ $entry == *:* ]] && width=${entry#*:}
            if [[ ${entry%:*} == "$1" ]]; then
                tap_at $(awk -v x="$keys_x" -v y="$keys_y" -v w="$keys_width" -v h="$keys_height" \
                    -v column="$column" -v width="$width" -v row="$row" \
                    'BEGIN { printf "%d %d", x + w / 12 * (column + width / 2), y + h / 3 * (row + 0.5) }')
                return
            fi
            column=$((column + width))
        done
    done
}
type_on_keys() {  # capitals with shift, spaces with the space bar
    local i letter
    for ((i = 0; i < ${#1}; i++)); do
        letter=${1:i:1}
        case $letter in
        " ") tap_key space ;;
        [A-Z]) tap_key shift && tap_key "${letter,,}" ;;
        *) tap_key "$letter" ;;
        esac
    done
}
tap_country_field() { tap_at $((fields_x + fields_width / 2)) $((logo_y + logo_height + country_row)); }
play_by_taps() {  # name, country: typed on the keys, searched with "Zoek"
    type_on_keys "$1"
    tap_country_field
    type_on_keys "$2"
    tap_key Zoek
}
popup_shown() { screen_to "$work/popup.png" && (($(pixels_of "$work/popup.png" "$popup_blue") > 10000)); }
popup_gone() { screen_to "$work/closed.png" && (($(pixels_of "$work/closed.png" "$popup_blue") == 0)); }
# The popup alone, from the screen in $work/popup.png, into $work/popup-only.png; its box into
# popup_width, popup_height, popup_x and popup_y.
popup_alone() {
    read -r popup_width popup_height popup_x popup_y < <(colour_box "$work/popup.png" "$popup_blue")
    convert "$work/popup.png" -crop "${popup_width}x${popup_height}+${popup_x}+${popup_y}" +repage \
        "$work/popup-only.png"
}
# The popup drawn whole, up to its "Sluiten", whose box in the popup goes into button_width,
# button_height, button_x and button_y: a slow screen shows the popup before its content.
popup_drawn() {
    popup_shown && popup_alone || return 1
    # colour_box ends without a newline, so read's status says nothing.
    read -r button_width button_height button_x button_y \
        < <(colour_box "$work/popup-only.png" "$sluiten_green")
    ((${button_width:-0} > 20))
}
