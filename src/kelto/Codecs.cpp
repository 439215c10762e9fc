/*
 * Keeps the table of codecs kelto encodes, along with the lookups and small rules built on it. A
 * profile's encoder is found among the offered rows by its name and kind. A copying join's remaker
 * is found among the rows that remake, by the codec name ffprobe gives. The remaining functions
 * turn a stream's properties into ffmpeg options: fitting sample rates, channel layouts, MPEG
 * picture rates, aligned sizes, the H.264 profile and level, encoder delay, and where a codec's
 * setup sits in its stream. The table is built once, on first use, and the lookups hand out
 * pointers into it.
 */
#include "kelto/Codecs.h"

#include "kelto/Numbers.h"

#include <algorithm>
#include <cmath>

namespace kelto {

namespace {

// Copies remade by the MPEG family keep close to their clip at a fixed quantiser.
const std::vector<std::string> kFixedQuantiser = {"-q:v", "2"};
// The speed settings both VPX rows add to every profile encode: the good deadline at cpu-used 4,
// with row multithreading.
const std::vector<std::string> kVpxSpeed = {"-deadline", "good", "-cpu-used", "4", "-row-mt", "1"};

const std::vector<Codec>& codecs() {
    // A function-local static, so it is built on first call and the pointers the lookups return
    // stay valid. Rows are searched in order, so the first match wins.
    static const std::vector<Codec> table = {
        {.encoder = "mpeg4",
         .decoded = "mpeg4",
         .video = true,
         .offered = true,
         .bitrate = true,
         .copyJoins = true,
         .mpegFamily = true,
         .aviTag = "FMP4",
         .remakeQuality = kFixedQuantiser},
        {.encoder = "msmpeg4v2",
         .decoded = "msmpeg4v2",
         .video = true,
         .offered = true,
         .bitrate = true,
         .copyJoins = true,
         .mpegFamily = true,
         .remakeQuality = kFixedQuantiser},
        {.encoder = "msmpeg4",
         .decoded = "msmpeg4v3",
         .video = true,
         .offered = true,
         .bitrate = true,
         .copyJoins = true,
         .mpegFamily = true,
         .remakeQuality = kFixedQuantiser},
        {.encoder = "wmv1",
         .decoded = "wmv1",
         .video = true,
         .offered = true,
         .bitrate = true,
         .copyJoins = true,
         .mpegFamily = true,
         .remakeQuality = kFixedQuantiser},
        {.encoder = "wmv2",
         .decoded = "wmv2",
         .video = true,
         .offered = true,
         .bitrate = true,
         .copyJoins = true,
         .mpegFamily = true,
         .remakeQuality = kFixedQuantiser},
        {.encoder = "mpeg1video",
         .decoded = "mpeg1video",
         .video = true,
         .offered = true,
         .bitrate = true,
         .copyJoins = true,
         .mpegFamily = true,
         .aviTag = "mpg1",
         .remakeQuality = kFixedQuantiser},
        {.encoder = "mpeg2video",
         .decoded = "mpeg2video",
         .video = true,
         .offered = true,
         .bitrate = true,
         .copyJoins = true,
         .mpegFamily = true,
         .aviTag = "mpg2",
         .remakeQuality = kFixedQuantiser},
        {.encoder = "mjpeg",
         .decoded = "mjpeg",
         .video = true,
         .offered = true,
         .bitrate = true,
         .copyJoins = true,
         .mpegFamily = true,
         .aviTag = "MJPG",
         .pixelFormat = "yuvj420p",
         .remakeQuality = kFixedQuantiser},
        {.encoder = "h263p",
         .decoded = "h263p",
         .video = true,
         .offered = true,
         .bitrate = true,
         .copyJoins = true,
         .mpegFamily = true,
         .align = 4,
         .remakes = false},
        {.encoder = "flv",
         .decoded = "flv1",
         .video = true,
         .offered = true,
         .bitrate = true,
         .mpegFamily = true,
         .remakeQuality = kFixedQuantiser},
        {.encoder = "ffv1", .decoded = "ffv1", .video = true, .offered = true, .bitrate = false, .copyJoins = true},
        // Headers that do not depend on the content, so a remade clip's fit the copied clips' around it.
        {.encoder = "libx264",
         .decoded = "h264",
         .video = true,
         .offered = true,
         .bitrate = true,
         .copyJoins = true,
         .aviTag = "H264",
         .remakeQuality = {"-preset", "veryfast", "-crf", "16", "-x264-params", "stitchable=1"}},
        {.encoder = "libx265",
         .decoded = "hevc",
         .video = true,
         .offered = true,
         .bitrate = true,
         .copyJoins = true,
         .options = {"-x265-params", "log-level=error"},
         // Its parameter sets before every key picture, as a copied clip's are (setupIntoStream).
         .remakeQuality = {"-preset", "fast", "-crf", "18", "-x265-params", "log-level=error:repeat-headers=1"}},
        {.encoder = "libvpx",
         .decoded = "vp8",
         .video = true,
         .offered = true,
         .bitrate = true,
         .copyJoins = true,
         .options = kVpxSpeed,
         .remakeQuality = {"-crf", "10", "-b:v", "20M", "-deadline", "good", "-cpu-used", "4"}},
        {.encoder = "libvpx-vp9",
         .decoded = "vp9",
         .video = true,
         .offered = true,
         .bitrate = true,
         .copyJoins = true,
         .options = kVpxSpeed,
         .remakeQuality = {"-crf", "20", "-b:v", "0", "-deadline", "good", "-cpu-used", "4", "-row-mt", "1"}},

        {.encoder = "mp2",
         .decoded = "mp2",
         .video = false,
         .offered = true,
         .bitrate = true,
         .maxChannels = 2,
         .rates = {16000, 22050, 24000, 32000, 44100, 48000}},
        {.encoder = "ac3",
         .decoded = "ac3",
         .video = false,
         .offered = true,
         .bitrate = true,
         .maxChannels = 6,
         .rates = {32000, 44100, 48000}},
        {.encoder = "aac", .decoded = "aac", .video = false, .offered = true, .bitrate = true},
        {.encoder = "libopus",
         .decoded = "opus",
         .video = false,
         .offered = true,
         .bitrate = true,
         .rates = {8000, 12000, 16000, 24000, 48000}},
        {.encoder = "libvorbis", .decoded = "vorbis", .video = false, .offered = true, .bitrate = true},
        {.encoder = "wmav2",
         .decoded = "wmav2",
         .video = false,
         .offered = true,
         .bitrate = true,
         .maxChannels = 2,
         .rates = {8000, 11025, 16000, 22050, 32000, 44100, 48000}},
        {.encoder = "libmp3lame",
         .decoded = "mp3",
         .video = false,
         .offered = true,
         .bitrate = true,
         .maxChannels = 2,
         .rates = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000}},
        {.encoder = "pcm_s16le", .decoded = "pcm_s16le", .video = false, .offered = true, .bitrate = false},
        {.encoder = "pcm_s16be", .decoded = "pcm_s16be", .video = false, .offered = true, .bitrate = false},
        // Sound only a copied clip brings, remade for the clips of another form.
        {.encoder = "eac3", .decoded = "eac3", .video = false, .offered = false, .bitrate = true},
        {.encoder = "flac", .decoded = "flac", .video = false, .offered = false, .bitrate = false},
        {.encoder = "alac", .decoded = "alac", .video = false, .offered = false, .bitrate = false},
        {.encoder = "pcm_s24le", .decoded = "pcm_s24le", .video = false, .offered = false, .bitrate = false},
    };
    // The pictures' rows come first and the sound rows after. Only the video flag tells them apart
    // when searching.
    return table;
}

// Needs an exact encoder name, the asked kind and offered set. The eac3, flac, alac and pcm_s24le
// rows are never found here.
const Codec* profileCodec(const std::string& encoder, bool video) {
    for (const Codec& codec : codecs())
        if (codec.offered && codec.video == video && encoder == codec.encoder)
            return &codec;
    return nullptr;
}

} // namespace

const Codec* profileVideoCodec(const std::string& encoder) {
    return profileCodec(encoder, true);
}

const Codec* profileSoundCodec(const std::string& encoder) {
    return profileCodec(encoder, false);
}

// Matches on ffprobe's codec name, not the encoder's: msmpeg4v3 finds the msmpeg4 row. h263p is
// never found, because its remakes is false, and neither is any codec missing from the table.
const Codec* remakerOf(const std::string& decoded) {
    for (const Codec& codec : codecs())
        if (codec.remakes && decoded == codec.decoded)
            return &codec;
    return nullptr;
}

int fittingRate(int wanted, const Codec& codec, const std::string& muxer) {
    // A copy, so the FLV override below leaves the table's row untouched.
    std::vector<int> rates = codec.rates;
    // In FLV, any sound but AAC takes only 11025, 22050 or 44100, whatever the codec's own list
    // says.
    if (muxer == "flv" && std::string(codec.encoder) != "aac")
        rates = {11025, 22050, 44100};
    // An empty list means any common rate, so the wanted rate is kept.
    if (rates.empty())
        return wanted;
    // The lists are ascending, so the first rate at or above `wanted` is the nearest above. With
    // ac3, 40000 gives 44100. Past the largest rate, the largest is used: 96000 gives 48000.
    for (int rate : rates)
        if (rate >= wanted)
            return rate;
    return rates.back();
}

std::string channelLayout(int channels) {
    static const char* const layouts[] = {"mono", "stereo", "2.1", "quad", "5.0", "5.1", "6.1", "7.1"};
    // Clamped to 1 through 8, so 0 or less gives mono, 3 gives 2.1, and 9 or more gives 7.1.
    return layouts[std::clamp(channels, 1, 8) - 1];
}

std::string mpegRate(double rate, const std::string& asked) {
    static const std::pair<double, const char*> rates[] = {{24000.0 / 1001, "24000/1001"}, {24, "24"}, {25, "25"},
                                                           {30000.0 / 1001, "30000/1001"}, {30, "30"}, {50, "50"},
                                                           {60000.0 / 1001, "60000/1001"}, {60, "60"}};
    const auto* best = &rates[0];
    // Nearest by absolute difference. On a tie the earlier entry stays, since only a strictly
    // closer one replaces it.
    for (const auto& candidate : rates)
        if (std::abs(candidate.first - rate) < std::abs(best->first - rate))
            best = &candidate;
    // Within 0.001 of a standard rate, the caller's own text is kept. Otherwise the nearest
    // standard's text is used, so 27 gives "25".
    return std::abs(best->first - rate) < 0.001 ? asked : best->second;
}

int aligned(double size, int align) {
    // Rounds down to a multiple of `align`, but never below `align` itself. With align 2, 853.33
    // gives 852; with align 4, 1 gives 4. The 1e-9 lets a quotient a hair under a whole number, as
    // floating point may leave it, count as that number.
    return std::max(align, static_cast<int>(std::floor(size / align + 1e-9)) * align);
}

std::vector<std::string> h264Form(const Stream& video) {
    static const std::pair<const char*, const char*> profiles[] = {{"Constrained Baseline", "baseline"},
                                                                   {"Baseline", "baseline"},
                                                                   {"Main", "main"},
                                                                   {"High", "high"},
                                                                   {"High 10", "high10"},
                                                                   {"High 4:2:2", "high422"},
                                                                   {"High 4:4:4 Predictive", "high444"}};
    std::vector<std::string> options;
    // Maps ffprobe's profile name to the encoder's. A name not in the list adds no -profile:v.
    for (const auto& [name, value] : profiles)
        if (video.profile == name)
            options = {"-profile:v", value};
    // The level as ffprobe counts it, divided by ten: 31 gives 3.1. A level of 0 or less adds
    // nothing.
    if (video.level > 0)
        options.insert(options.end(), {"-level:v", decimal(video.level / 10.0, 1)});
    return options;
}

// Only libmp3lame in AVI has an offset, 1105 samples. Every other encoder and container pair gives
// 0.
int decoderOffset(const std::string& codec, const std::string& muxer) {
    // AVI cannot say that the MP3 encoder's delay is there, so players play it.
    return codec == "libmp3lame" && muxer == "avi" ? 1105 : 0;
}

bool setupInStream(const std::string& decoded) {
    // H.264's parameter sets the concat reader repeats in the stream; the MPEG-1/2 headers, VP8's and
    // VP9's frame headers and JPEG's tables stand in every stream.
    static const char* const inStream[] = {"h264", "mpeg1video", "mpeg2video", "vp8", "vp9", "mjpeg"};
    // Needs an exact match on ffprobe's name. hevc and mpeg4 are not listed; setupIntoStream
    // writes their setup into the stream instead.
    return std::find(std::begin(inStream), std::end(inStream), decoded) != std::end(inStream);
}

// Only hevc and mpeg4 get a bitstream filter. Every other codec gets an empty list, which adds
// nothing to the arguments.
std::vector<std::string> setupIntoStream(const std::string& decoded) {
    // HEVC's parameter sets and MPEG-4's VOL header written before every key picture: a decoder meets
    // each intermediate's own setup where it begins, whatever came before.
    if (decoded == "hevc")
        return {"-bsf:v", "hevc_mp4toannexb"};
    if (decoded == "mpeg4")
        return {"-bsf:v", "dump_extra=freq=keyframe"};
    return {};
}

} // namespace kelto
