/*
 * Converts a window placement to and from the settings file's text of ten comma-separated whole
 * numbers and tells its show state. Encode writes the fields in a fixed order and Decode reads
 * them back in that same order, so the two must change together.
 */
#include "core/config/window_placement.h"

#include <array>
#include <climits>

#include "core/config/setting_codec.h"

std::string WindowPlacement::Encode() const {
    const std::array<int, 10> fields = {flags, showCmd, minX, minY,  maxX,
                                        maxY,  left,    top,  right, bottom};
    std::string text;
    for (const int field : fields) {
        if (!text.empty()) {
            text += ',';
        }
        text += EncodeInt(field);
    }
    return text;
}

std::optional<WindowPlacement> WindowPlacement::Decode(std::string_view text) {
    std::array<int, 10> fields{};
    size_t count = 0;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        // With no comma left, the field runs to the end of the text, so the last number is taken
        // too.
        const std::string_view field = text.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        const auto value = DecodeInt(field, INT_MIN, INT_MAX);
        // An eleventh field returns nothing before anything is written past the array, e.g.
        // "0,1,2,3,4,5,6,7,8,9,10".
        if (!value || count == fields.size()) {
            return std::nullopt;
        }
        fields[count++] = static_cast<int>(*value);
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    // Too few fields fail here, e.g. "0,1,2" stops with count 3.
    if (count != fields.size()) {
        return std::nullopt;
    }
    return WindowPlacement{fields[0], fields[1], fields[2], fields[3], fields[4],
                           fields[5], fields[6], fields[7], fields[8], fields[9]};
}

WindowPlacement::Show WindowPlacement::ShowState() const {
    if (showCmd == 3) {
        return Show::Maximized;
    }
    if (showCmd == 2 || showCmd == 6 || showCmd == 7) {
        return Show::Minimized;
    }
    return Show::Normal;
}
