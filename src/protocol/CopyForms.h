#pragma once

// Which streams a container can take as they are, when a profile copies the clips' own streams
// instead of re-encoding them, as the container table (Containers.h) says: kelto follows it when it
// writes, Tessaly when it checks the first clip at Start. Codecs are named as ffprobe names them (the
// decoder's name, for example "h264", "wmv2").
// Also the line in which kelto names a clip's codecs when asked with -identify.
//
//   Codecs: video=h264 audio=aac|none
//
// Plain C++ with no Qt, shared by kelto and the job.

#include "protocol/Containers.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace copy_forms {

// The extensions of the containers copying writes, in the order in which one is suggested: Matroska,
// which takes the most, first, then the others in the table's order.
inline std::vector<std::string_view> writtenExtensions() {
    std::vector<std::string_view> extensions{"mkv"};
    for (const containers::Container& container : containers::Table)
        if (!container.copiedVideo.empty() && container.extension != extensions.front())
            extensions.push_back(container.extension);
    return extensions;
}

// Whether a file of `extension` takes `video` and `audio` (empty: no sound) as they are.
inline bool holds(std::string_view extension, std::string_view video, std::string_view audio) {
    const containers::Container* container = containers::find(extension);
    return container && containers::listed(container->copiedVideo, video) &&
           (audio.empty() || containers::listed(container->copiedAudio, audio));
}

// The first container copying writes that takes both; empty when none does.
inline std::string_view containerFor(std::string_view video, std::string_view audio) {
    for (std::string_view extension : writtenExtensions())
        if (holds(extension, video, audio))
            return extension;
    return {};
}

inline constexpr std::string_view CodecsTag = "Codecs:";

struct Codecs {
    std::string video;
    std::string audio; // empty: the clip has no sound
    bool operator==(const Codecs&) const = default;
};

inline std::string codecsLine(const Codecs& codecs) {
    return std::string(CodecsTag) + " video=" + codecs.video +
           " audio=" + (codecs.audio.empty() ? "none" : codecs.audio) + "\n";
}

// The codecs a line names; nothing when it is no complete codecs line.
inline std::optional<Codecs> parseCodecs(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.remove_suffix(1);
    if (line.substr(0, CodecsTag.size()) != CodecsTag)
        return std::nullopt;
    line.remove_prefix(CodecsTag.size());
    const auto video = line.find(" video=");
    const auto audio = line.find(" audio=");
    if (video != 0 || audio == std::string_view::npos)
        return std::nullopt;
    Codecs codecs{std::string(line.substr(7, audio - 7)), std::string(line.substr(audio + 7))};
    if (codecs.video.empty() || codecs.audio.empty() || codecs.video.find(' ') != std::string::npos)
        return std::nullopt;
    if (codecs.audio == "none")
        codecs.audio.clear();
    return codecs;
}

} // namespace copy_forms
