#pragma once

// Every container kelto writes, one row each: its file extension, FFmpeg's muxer, whether it carries
// chapters, which codecs it takes as they are when streams are copied, and which encoders FFmpeg 5.1
// refuses in it when it writes the header. kelto follows it when it writes, Tessaly (through
// CopyForms.h) when it checks the first clip of a copying job at Start. Plain C++ with no Qt, shared by
// kelto and the job.
//
// Codec lists hold their names between blanks. The copied codecs are named as ffprobe names them (the
// decoder's name, "h264", "wmv2"); the refused ones as ffmpeg's encoders are named ("libx264", "wmav2").

#include <string>
#include <string_view>

namespace containers {

struct Container {
    std::string_view extension; // of the output file, lower case, without the dot
    std::string_view muxer;
    bool chapters; // carries chapter marks
    // The MP4 family: players that stream look for its index at the front, and for HEVC by its tag.
    bool quickTime;
    // What FFmpeg writes into it without re-encoding and players read back; empty: copying does not
    // write it.
    std::string_view copiedVideo;
    std::string_view copiedAudio;
    std::string_view refused;
};

namespace detail {
// Each shared by the two extensions of one muxer.
inline constexpr std::string_view ProgramStreamRefused = " ffv1 aac libopus libvorbis wmav2 pcm_s16le ";
inline constexpr std::string_view AsfRefused = " libx265 libopus pcm_s16be ";
} // namespace detail

// In the order in which error messages name the extensions.
inline constexpr Container Table[] = {
    // AVI has no tag for HEVC: FFmpeg writes it, and reads it back as raw pictures.
    {"avi", "avi", false, false, "", "", " libx265 libopus pcm_s16be "},
    {"mpg", "mpeg", false, false, "", "", detail::ProgramStreamRefused},
    {"mpeg", "mpeg", false, false, "", "", detail::ProgramStreamRefused},
    {"mp4", "mp4", true, true, " h264 hevc mpeg4 mpeg2video mpeg1video mjpeg vp9 av1 ",
     " aac mp3 mp2 ac3 eac3 opus flac alac ",
     " msmpeg4v2 msmpeg4 wmv1 wmv2 h263p flv ffv1 libvpx wmav2 pcm_s16le pcm_s16be "},
    {"mov", "mov", true, true, " h264 hevc mpeg4 mpeg2video mpeg1video mjpeg prores ",
     " aac mp3 mp2 ac3 eac3 alac pcm_s16le pcm_s16be pcm_s24le ", " libvpx libvpx-vp9 libopus "},
    {"mkv", "matroska", true, false,
     " h264 hevc mpeg4 mpeg2video mpeg1video mjpeg vp8 vp9 av1 msmpeg4v2 msmpeg4v3 wmv1 wmv2 wmv3 vc1 flv1 h263 "
     "theora ffv1 prores ",
     " aac mp3 mp2 ac3 eac3 dts opus vorbis flac alac pcm_s16le pcm_s24le wmav1 wmav2 ", ""},
    {"webm", "webm", true, false, " vp8 vp9 av1 ", " opus vorbis ",
     " mpeg4 msmpeg4v2 msmpeg4 wmv1 wmv2 mpeg1video mpeg2video mjpeg h263p flv ffv1 libx264 libx265 mp2 ac3 aac "
     "wmav2 libmp3lame pcm_s16le pcm_s16be "},
    {"wmv", "asf", false, false, "", "", detail::AsfRefused},
    {"asf", "asf", false, false, "", "", detail::AsfRefused},
    {"flv", "flv", false, false, "", "",
     " mpeg4 msmpeg4v2 msmpeg4 wmv1 wmv2 mpeg1video mpeg2video mjpeg h263p ffv1 libx265 libvpx libvpx-vp9 mp2 ac3 "
     "libopus libvorbis wmav2 pcm_s16be "},
};

// The row of a file's extension (lower case, without the dot); none when kelto cannot write it.
inline const Container* find(std::string_view extension) {
    for (const Container& container : Table)
        if (container.extension == extension)
            return &container;
    return nullptr;
}

// Whether a list of the table holds `codec`.
inline bool listed(std::string_view list, std::string_view codec) {
    return !codec.empty() && codec.find(' ') == std::string_view::npos &&
           list.find(" " + std::string(codec) + " ") != std::string_view::npos;
}

} // namespace containers
