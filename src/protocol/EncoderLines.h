#pragma once

// The lines the encoder kelto prints and Tessaly reads, defined once for both sides. Plain C++ with
// no Qt, so that kelto (a program of its own) and the job include the same definitions.
//
//   Pos: 12.3s                 progress: the position in the output, seconds with a point
//   Summary: video_frames=N fps=R video_seconds=S audio_seconds=A|none [loudness=L]
//                              the last line of a run whose output is complete; a conversion asked to
//                              even the sound names its integrated loudness in LUFS (-70 for silence)
//   Command: ffmpeg <arguments>
//                              before the Error: line of a run that failed after ffmpeg started: the
//                              command it ran, for the job's error message to quote
//   Error: <reason>            the last line of a run that failed, with the exit status not 0
//
// Numbers are written and read with a decimal point whatever the user's locale.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace encoder_lines {

inline constexpr std::string_view PositionTag = "Pos:";
// The position text ends before this letter.
inline constexpr char PositionUnit = 's';
inline constexpr std::string_view SummaryTag = "Summary:";
inline constexpr std::string_view CommandTag = "Command:";
inline constexpr std::string_view ErrorTag = "Error:";

// What a complete output holds, as kelto found it.
struct Summary {
    long videoFrames = 0;
    double frameRate = 0;
    // Seconds of sound; none when the output has no sound at all.
    std::optional<double> audioSeconds;
    // The integrated loudness of the sound in LUFS, where it was measured.
    std::optional<double> loudness;

    bool operator==(const Summary&) const = default;
};

namespace detail {
// With a point whatever the locale of the process that writes it.
inline std::string fixed(double value, int digits) {
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, digits);
    return error == std::errc() ? std::string(text, end) : std::string("0");
}

inline std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// The value of "key=value" at the start of `text` (after blanks), and `text` moved past it.
inline std::optional<std::string_view> field(std::string_view& text, std::string_view key) {
    text = trimmed(text);
    if (text.substr(0, key.size()) != key || text.substr(key.size(), 1) != "=")
        return std::nullopt;
    text.remove_prefix(key.size() + 1);
    const auto end = text.find(' ');
    const std::string_view value = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end);
    return value;
}

inline std::optional<double> signedDecimal(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

inline std::optional<double> decimal(std::string_view text) {
    const std::optional<double> value = signedDecimal(text);
    return value && *value >= 0 ? value : std::nullopt;
}
} // namespace detail

// "Pos: 12.3s" and a line break; tenths of a second, never below 0.
inline std::string positionLine(double seconds) {
    const long tenths = std::max(0L, std::lround(seconds * 10));
    return std::string(PositionTag) + " " + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) +
           PositionUnit + "\n";
}

inline std::string summaryLine(const Summary& summary) {
    const double seconds = summary.frameRate > 0 ? summary.videoFrames / summary.frameRate : 0;
    return std::string(SummaryTag) + " video_frames=" + std::to_string(summary.videoFrames) +
           " fps=" + detail::fixed(summary.frameRate, 3) + " video_seconds=" + detail::fixed(seconds, 3) +
           " audio_seconds=" + (summary.audioSeconds ? detail::fixed(*summary.audioSeconds, 3) : "none") +
           (summary.loudness ? " loudness=" + detail::fixed(*summary.loudness, 2) : "") + "\n";
}

// An argument that holds blanks is quoted as a shell takes it; a line break in one shows as '?', so the
// command stays on its line.
inline std::string commandLine(std::string_view program, const std::vector<std::string>& arguments) {
    std::string line = std::string(CommandTag) + " " + std::string(program);
    for (const std::string& argument : arguments) {
        const bool blank = argument.empty() || argument.find_first_of(" \t\r\n") != std::string::npos;
        std::string shown;
        for (char c : argument)
            shown += c == '\n' || c == '\r' ? std::string("?")
                     : blank && c == '\''   ? std::string("'\\''")
                                            : std::string(1, c);
        line += " " + (blank ? "'" + shown + "'" : shown);
    }
    return line + "\n";
}

inline std::string errorLine(std::string_view reason) {
    return std::string(ErrorTag) + " " + std::string(reason) + "\n";
}

// The summary a line holds; nothing when it is no complete summary line.
inline std::optional<Summary> parseSummary(std::string_view line) {
    line = detail::trimmed(line);
    if (line.substr(0, SummaryTag.size()) != SummaryTag)
        return std::nullopt;
    line.remove_prefix(SummaryTag.size());
    const auto frames = detail::field(line, "video_frames");
    const auto rate = detail::field(line, "fps");
    const auto seconds = detail::field(line, "video_seconds");
    const auto audio = detail::field(line, "audio_seconds");
    const auto loudness = detail::trimmed(line).empty() ? std::nullopt : detail::field(line, "loudness");
    if (!frames || !rate || !seconds || !audio || !detail::trimmed(line).empty())
        return std::nullopt;
    Summary summary;
    const auto [end, error] = std::from_chars(frames->data(), frames->data() + frames->size(), summary.videoFrames);
    const std::optional<double> fps = detail::decimal(*rate);
    if (frames->empty() || error != std::errc() || end != frames->data() + frames->size() || summary.videoFrames < 0 ||
        !fps || !detail::decimal(*seconds))
        return std::nullopt;
    summary.frameRate = *fps;
    if (*audio != "none") {
        summary.audioSeconds = detail::decimal(*audio);
        if (!summary.audioSeconds)
            return std::nullopt;
    }
    if (loudness) {
        summary.loudness = detail::signedDecimal(*loudness);
        if (!summary.loudness)
            return std::nullopt;
    }
    return summary;
}

} // namespace encoder_lines
