#pragma once

// Numbers as ffprobe and ffmpeg write them and as ffmpeg's arguments take them: with a decimal point
// whatever the locale of the process (a test's may write commas).

#include <charconv>
#include <limits>
#include <string>

namespace kelto {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A number as ffprobe writes it; NaN for "N/A" or anything else that is no number.
inline double number(const std::string& text) {
    if (text.empty() || text == "N/A")
        return kNaN;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error != std::errc() || end == text.data() ? kNaN : value;
}

inline std::string decimal(double value, int digits = 6) {
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, digits);
    return error == std::errc() ? std::string(text, end) : std::string("0");
}

} // namespace kelto
