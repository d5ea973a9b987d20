#pragma once

#include <optional>
#include <string>
#include <string_view>

// A window's placement as the settings file keeps it ("FormPlacement"): ten whole numbers in the
// order flags, show state, minimised x and y, maximised x and y, and the left, top, right and
// bottom of the normal (restored) rectangle.
struct WindowPlacement {
    enum class Show { Normal, Minimized, Maximized };

    int flags = 0;
    int showCmd = 1;  // 1 normal, 2/6/7 minimised, 3 maximised
    int minX = -1;
    int minY = -1;
    int maxX = -1;
    int maxY = -1;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    // "0,1,-1,-1,-1,-1,10,20,610,540"
    std::string Encode() const;
    // Ten comma-separated whole numbers, or nothing (another count or a field that is no number).
    static std::optional<WindowPlacement> Decode(std::string_view text);

    // Maximised for 3, minimised for 2, 6 and 7, normal otherwise.
    Show ShowState() const;
    // False until a real rectangle was stored: the dialog then places itself.
    bool HasNormalRect() const { return right > left && bottom > top; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }

    bool operator==(const WindowPlacement&) const = default;
};
