#include "kelto/Arguments.h"

#include "kelto/Numbers.h"
#include "kelto/Plan.h"

#include <algorithm>

namespace kelto {

void add(Arguments& arguments, const Arguments& piece) {
    arguments.insert(arguments.end(), piece.begin(), piece.end());
}

Arguments runStart() {
    return {"-hide_banner", "-nostdin", "-nostats",      "-loglevel", "error",
            "-progress",    "pipe:1",   "-stats_period", "0.1"};
}

Arguments fileInput(const std::string& path, const Media& media, double from) {
    Arguments arguments;
    // Players keep the first frame of WMA sound, which FFmpeg's decoder drops unless told not to.
    if (const Stream* audio = media.first("audio"); audio && audio->codec.rfind("wmav", 0) == 0)
        arguments = {"-flags2", "+skip_manual"};
    if (from > 0.001)
        add(arguments, {"-ss", decimal(from)});
    add(arguments, {"-i", "file:" + path});
    return arguments;
}

Arguments concatInput() {
    return {"-f",
            "concat",
            "-safe",
            "0",
            "-protocol_whitelist",
            "pipe,file",
            "-i",
            "pipe:" + std::to_string(ListDescriptor)};
}

// The name in single quotes, each quote written as '\''.
std::string listEntry(const std::string& path, std::optional<double> duration) {
    std::string quoted;
    for (char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return "file 'file:" + quoted + "'\n" + (duration ? "duration " + decimal(*duration) + "\n" : std::string());
}

Arguments chaptersInput() {
    return {"-f", "ffmetadata", "-i", "pipe:" + std::to_string(ChaptersDescriptor)};
}

Arguments joinStart(bool chapters) {
    Arguments arguments = runStart();
    add(arguments, concatInput());
    if (chapters)
        add(arguments, chaptersInput());
    return arguments;
}

Arguments outputTail(const std::string& muxer, bool chapters, bool fastStart, const std::string& path) {
    Arguments arguments;
    if (chapters)
        arguments = {"-map_chapters", "1"};
    add(arguments, {"-f", muxer});
    if (fastStart)
        add(arguments, {"-movflags", "+faststart"});
    add(arguments, {"-y", "file:" + path});
    return arguments;
}

Arguments intermediateTag(const std::string& name, const std::string& value, const std::string& muxer) {
    Arguments arguments{"-metadata", name + "=" + value};
    if (muxer == "mov")
        add(arguments, {"-movflags", "use_metadata_tags"});
    return arguments;
}

// The rate the stream's times count in (ffprobe's r_frame_rate), else its average, else 30. A copy
// remade for a copied join must count its pictures as the copied clips around it do, and the average
// moves when a container edits a clip's start; the intermediates a profile's join reads run at one
// fixed rate, where both agree. A rate above MaxPictureRate is a time base, not a rate of pictures.
PictureRate pictureRate(const Stream& video) {
    if (video.baseRate > 0)
        return {video.baseRate, video.baseRateText};
    if (video.frameRate > 0 && video.frameRate <= MaxPictureRate)
        return {video.frameRate, video.frameRateText};
    return {30, "30"};
}

Arguments pictureEncoding(const Codec& codec, const Options& options, bool quickTime) {
    Arguments arguments{"-c:v", codec.encoder};
    if (codec.bitrate)
        add(arguments, {"-b:v", std::to_string(options.videoBitrate)});
    if (codec.mpegFamily && options.macroblockDecision)
        add(arguments, {"-mbd", std::to_string(*options.macroblockDecision)});
    add(arguments, codec.options);
    // The tag players of the MP4 family look for.
    if (codec.encoder == std::string("libx265") && quickTime)
        add(arguments, {"-tag:v", "hvc1"});
    return arguments;
}

Arguments soundEncoding(const Codec& codec, const Options& options, int rate, int channels) {
    Arguments arguments{"-c:a", codec.encoder};
    const std::string kbits = std::to_string(options.lameBitrate) + "k";
    if (options.audio != AudioEncoder::Mp3Lame)
        add(arguments, codec.bitrate ? Arguments{"-b:a", std::to_string(options.audioBitrate) + "k"} : Arguments{});
    else if (options.lameMode == LameMode::Vbr)
        add(arguments, {"-q:a", std::to_string(options.lameQuality)});
    else if (options.lameMode == LameMode::Cbr)
        add(arguments, {"-b:a", kbits});
    else
        add(arguments, {"-abr", "1", "-b:a", kbits});
    add(arguments, {"-ar", std::to_string(rate), "-ac", std::to_string(channels)});
    return arguments;
}

namespace {

// The bitrate the join re-encodes the sound at: the reference's, within what keeps it clean.
std::string soundBitrate(const Stream& audio) {
    const long rate = audio.bitRate > 0 ? audio.bitRate : 192000;
    return std::to_string(std::clamp(rate, 128000L, 320000L));
}

} // namespace

Arguments soundEncoding(const Codec& codec, const Stream& audio, int channels) {
    Arguments arguments{"-c:a", codec.encoder,           "-ar", std::to_string(audio.sampleRate),
                        "-ac",  std::to_string(channels)};
    if (codec.bitrate)
        add(arguments, {"-b:a", soundBitrate(audio)});
    return arguments;
}

} // namespace kelto
