#pragma once

// Which streams a container can take as they are, when a profile copies the clips' own streams
// instead of re-encoding them: kelto follows it when it writes, Tessaly when it checks the first clip
// at Start. Codecs are named as ffprobe names them (the decoder's name, for example "h264", "wmv2").
// Also the line in which kelto names a clip's codecs when asked with -identify.
//
//   Codecs: video=h264 audio=aac|none
//
// Plain C++ with no Qt, shared by kelto and the job.

#include <optional>
#include <string>
#include <string_view>

namespace copy_forms {

struct ContainerCodecs {
    std::string_view extension; // of the output file, lower case, without the dot
    // The codecs, each between blanks.
    std::string_view video;
    std::string_view audio;
};

// What FFmpeg 5.1 writes into each container without re-encoding and players read back. Matroska,
// first, takes the most; the order is the order in which another container is suggested.
inline constexpr ContainerCodecs Containers[] = {
    {"mkv",
     " h264 hevc mpeg4 mpeg2video mpeg1video mjpeg vp8 vp9 av1 msmpeg4v2 msmpeg4v3 wmv1 wmv2 wmv3 vc1 flv1 h263 "
     "theora ffv1 prores ",
     " aac mp3 mp2 ac3 eac3 dts opus vorbis flac alac pcm_s16le pcm_s24le wmav1 wmav2 "},
    {"mp4", " h264 hevc mpeg4 mpeg2video mpeg1video mjpeg vp9 av1 ", " aac mp3 mp2 ac3 eac3 opus flac alac "},
    {"mov", " h264 hevc mpeg4 mpeg2video mpeg1video mjpeg prores ",
     " aac mp3 mp2 ac3 eac3 alac pcm_s16le pcm_s16be pcm_s24le "},
    {"webm", " vp8 vp9 av1 ", " opus vorbis "},
};

inline const ContainerCodecs* containerOf(std::string_view extension) {
    for (const ContainerCodecs& container : Containers)
        if (container.extension == extension)
            return &container;
    return nullptr;
}

// Whether a file of `extension` takes `video` and `audio` (empty: no sound) as they are.
inline bool holds(std::string_view extension, std::string_view video, std::string_view audio) {
    const ContainerCodecs* container = containerOf(extension);
    const auto in = [](std::string_view list, std::string_view codec) {
        return !codec.empty() && codec.find(' ') == std::string_view::npos &&
               list.find(" " + std::string(codec) + " ") != std::string_view::npos;
    };
    return container && in(container->video, video) && (audio.empty() || in(container->audio, audio));
}

// The first container of the table that takes both; empty when none does.
inline std::string_view containerFor(std::string_view video, std::string_view audio) {
    for (const ContainerCodecs& container : Containers)
        if (holds(container.extension, video, audio))
            return container.extension;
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
