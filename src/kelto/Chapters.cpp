/*
 * Builds the text of ffmpeg's metadata file for a join's chapters, with one block per start and
 * each title escaped so that the file's own signs read as text.
 */
#include "kelto/Chapters.h"

#include <cmath>

namespace kelto {

namespace {

// A text as ffmpeg's metadata file takes it: '=', ';', '#', '\' and line breaks escaped.
std::string metadataText(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '=' || c == ';' || c == '#' || c == '\\' || c == '\n')
            escaped += '\\';
        // A carriage return turns into a space, so a CRLF line end leaves a space and one escaped
        // line break.
        escaped += c == '\r' ? ' ' : c;
    }
    return escaped;
}

} // namespace

std::string chapterMarks(const std::vector<std::string>& titles, bool carried, const std::vector<double>& starts,
                         double end) {
    if (titles.empty() || !carried)
        return {};
    std::string marks = ";FFMETADATA1\n";
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const double until = i + 1 < starts.size() ? starts[i + 1] : end;
        // Times are whole milliseconds, rounded, so a start of 12.3456 s gives START=12346. Each
        // chapter ends where the next begins, and the last ends at `end`.
        marks += "[CHAPTER]\nTIMEBASE=1/1000\nSTART=" + std::to_string(std::lround(starts[i] * 1000)) +
                 "\nEND=" + std::to_string(std::lround(until * 1000)) + "\ntitle=" + metadataText(titles[i]) + "\n";
    }
    return marks;
}

} // namespace kelto
