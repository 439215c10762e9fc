/*
 * Reads what an ffmpeg run leaves behind. It picks the line of the error output that explains a
 * failure, folds the -progress key=value lines into a Progress, and takes the whole sound's
 * integrated loudness from the measuring lines. It then judges the finished output against its
 * Plan. readProgressLine takes every line in turn into one Progress, which verdict then weighs
 * with the probed output.
 */
#include "kelto/Outcome.h"

#include "kelto/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kelto {

std::string tellingLine(const std::string& errorOutput) {
    // ffmpeg ends with generic lines; the reason is usually the first line that is not one of them.
    static const char* const generic[] = {"Error initializing output stream", "Conversion failed",
                                          "Error while opening encoder", "Exiting normally"};
    // Holds the last generic line seen; it is returned only when every non-empty line is generic,
    // and is empty for empty input.
    std::string fallback;
    std::string::size_type at = 0;
    while (at < errorOutput.size()) {
        auto end = errorOutput.find('\n', at);
        if (end == std::string::npos)
            end = errorOutput.size();
        std::string line = errorOutput.substr(at, end - at);
        at = end + 1;
        // Only a line that opens with '[' loses everything up to the first "] ".
        if (!line.empty() && line.front() == '[' && line.find("] ") != std::string::npos)
            line = line.substr(line.find("] ") + 2);
        // Paths reach ffmpeg as "file:" URLs; the user knows them without the prefix.
        if (line.rfind("file:", 0) == 0)
            line.erase(0, 5);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.empty())
            continue;
        if (std::none_of(std::begin(generic), std::end(generic),
                         [&](const char* g) { return line.find(g) != std::string::npos; }))
            return line;
        fallback = line;
    }
    return fallback;
}

bool readProgressLine(const std::string& line, Progress& progress) {
    const auto eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    const std::string key = line.substr(0, eq);
    const std::string value = line.substr(eq + 1);
    if (key == "frame") {
        // A value atol cannot read counts as frame 0.
        progress.frame = std::atol(value.c_str());
    } else if (key == "out_time_us") {
        const double us = number(value);
        // An unreadable or negative time leaves the seconds already read.
        if (!std::isnan(us) && us >= 0)
            progress.seconds = us / 1e6;
    } else if (key == "progress") {
        // Only the "progress" line closes a block; any value but "end" leaves ended false.
        progress.ended = value == "end";
        return true;
    }
    return false;
}

std::optional<double> integratedLoudness(const std::string& measured) {
    static const std::string key = "lavfi.r128.I=";
    const auto at = measured.rfind(key);
    if (at == std::string::npos)
        return std::nullopt;
    const auto end = measured.find('\n', at);
    const double value =
        number(measured.substr(at + key.size(), end == std::string::npos ? end : end - at - key.size()));
    return std::isnan(value) ? std::nullopt : std::optional(value);
}

std::string verdict(const Plan& plan, const Progress& progress, const Media& output, bool wantsAudio) {
    if (!output.first("video"))
        return "the output holds no picture";
    // A frame or two may fall to rounding; anything more is a picture the output lacks.
    const long slack = std::max(2L, plan.expectedFrames / 50);
    if (progress.frame < plan.expectedFrames - slack)
        return "only " + std::to_string(progress.frame) + " of " + std::to_string(plan.expectedFrames) +
               " pictures were written";
    if (wantsAudio && !output.first("audio"))
        return "the output holds no sound";
    return {};
}

} // namespace kelto
