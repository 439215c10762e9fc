#include "kelto/Ffmpeg.h"

#include "protocol/CopyForms.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace kelto {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct VideoCodec {
    const char* name;
    bool mpegFamily; // takes -mbd
    bool bitrate;
    const char* pixelFormat;
    int align; // width and height must be multiples of it
};

// Every video encoder the profiles may name, with what it needs.
constexpr VideoCodec kVideoCodecs[] = {
    {"mpeg4", true, true, "yuv420p", 2},       {"msmpeg4v2", true, true, "yuv420p", 2},
    {"msmpeg4", true, true, "yuv420p", 2},     {"wmv1", true, true, "yuv420p", 2},
    {"wmv2", true, true, "yuv420p", 2},        {"mpeg1video", true, true, "yuv420p", 2},
    {"mpeg2video", true, true, "yuv420p", 2},  {"mjpeg", true, true, "yuvj420p", 2},
    {"h263p", true, true, "yuv420p", 4},       {"flv", true, true, "yuv420p", 2},
    {"ffv1", false, false, "yuv420p", 2},      {"libx264", false, true, "yuv420p", 2},
    {"libx265", false, true, "yuv420p", 2},    {"libvpx", false, true, "yuv420p", 2},
    {"libvpx-vp9", false, true, "yuv420p", 2},
};

struct AudioCodec {
    const char* name;
    int maxChannels;
    bool bitrate;
    std::vector<int> rates; // empty: any common rate
};

const std::vector<AudioCodec>& audioCodecs() {
    static const std::vector<AudioCodec> codecs = {
        {"mp2", 2, true, {16000, 22050, 24000, 32000, 44100, 48000}},
        {"ac3", 6, true, {32000, 44100, 48000}},
        {"aac", 8, true, {}},
        {"libopus", 8, true, {8000, 12000, 16000, 24000, 48000}},
        {"libvorbis", 8, true, {}},
        {"wmav2", 2, true, {8000, 11025, 16000, 22050, 32000, 44100, 48000}},
        {"libmp3lame", 2, true, {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000}},
        {"pcm_s16le", 8, false, {}},
        {"pcm_s16be", 8, false, {}},
    };
    return codecs;
}

struct Container {
    const char* extension;
    const char* muxer;
};

constexpr Container kContainers[] = {
    {"avi", "avi"},      {"mpg", "mpeg"},  {"mpeg", "mpeg"}, {"mp4", "mp4"}, {"mov", "mov"},
    {"mkv", "matroska"}, {"webm", "webm"}, {"wmv", "asf"},   {"asf", "asf"}, {"flv", "flv"},
};

// Codecs a container cannot hold, as FFmpeg 5.1 refuses them when it writes the header.
const std::map<std::string, std::vector<std::string>>& refusedCodecs() {
    static const std::map<std::string, std::vector<std::string>> refused = {
        // AVI has no tag for HEVC: FFmpeg writes it, and reads it back as raw pictures.
        {"avi", {"libx265", "libopus", "pcm_s16be"}},
        {"mpeg", {"ffv1", "aac", "libopus", "libvorbis", "wmav2", "pcm_s16le"}},
        {"mp4",
         {"msmpeg4v2", "msmpeg4", "wmv1", "wmv2", "h263p", "flv", "ffv1", "libvpx", "wmav2", "pcm_s16le", "pcm_s16be"}},
        {"mov", {"libvpx", "libvpx-vp9", "libopus"}},
        {"asf", {"libx265", "libopus", "pcm_s16be"}},
        {"flv",
         {"mpeg4", "msmpeg4v2", "msmpeg4", "wmv1", "wmv2", "mpeg1video", "mpeg2video", "mjpeg", "h263p", "ffv1",
          "libx265", "libvpx", "libvpx-vp9", "mp2", "ac3", "libopus", "libvorbis", "wmav2", "pcm_s16be"}},
        {"webm", {"mpeg4", "msmpeg4v2", "msmpeg4", "wmv1",       "wmv2",      "mpeg1video", "mpeg2video",
                  "mjpeg", "h263p",     "flv",     "ffv1",       "libx264",   "libx265",    "mp2",
                  "ac3",   "aac",       "wmav2",   "libmp3lame", "pcm_s16le", "pcm_s16be"}},
    };
    return refused;
}

const VideoCodec* findVideoCodec(const std::string& name) {
    for (const VideoCodec& codec : kVideoCodecs)
        if (name == codec.name)
            return &codec;
    return nullptr;
}

const AudioCodec* findAudioCodec(const std::string& name) {
    for (const AudioCodec& codec : audioCodecs())
        if (name == codec.name)
            return &codec;
    return nullptr;
}

// The intermediate form: H.264 without B-frames at CRF 16 keeps an SSIM of 0.9995 against its
// source, and after the final encode the same SSIM as one encode from the sources. CRF 12 gave that
// same final SSIM with a fifth to a quarter more bytes in the temp folder (97 against 80 MB a
// minute of 1280x720 test picture). The sound is 16-bit samples: no encoder delay and no frames, so
// each intermediate's sound is exactly as long as its picture and the next one starts where it ends
// (11 MB a minute more than MP3: 86 against 75 MB a minute of 1280x720 test picture with sound).
const char* const kIntermediateVideo[] = {"-c:v", "libx264", "-preset", "ultrafast", "-crf", "16"};
constexpr int kIntermediateRate = 48000;
constexpr int kIntermediateChannels = 2;

// Sound that outlasts its picture by more than this holds the last picture until it ends; a shorter
// tail is an encoder's padding (two WMA frames at 44100 Hz: 93 ms) and ends with the picture.
constexpr double kHeldSoundMinimum = 0.15;

// How many samples a player's decoder is off at the start of the sound: it plays the MP3 encoder's
// delay before the sound (positive) where AVI cannot say the delay is there, and it loses the first
// frame a WMA encoder writes (negative).
int decoderOffset(const std::string& codec, const std::string& muxer, int sampleRate) {
    if (codec == "libmp3lame" && muxer == "avi")
        return 1105;
    if (codec == "wmav1" || codec == "wmav2")
        return -(sampleRate <= 16000 ? 512 : sampleRate <= 22050 ? 1024 : 2048);
    return 0;
}

std::string extensionOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::string muxerOf(const Options& options) {
    // The intermediate is QuickTime data whatever its name: it holds H.264 with 16-bit sound and keeps
    // every time exactly, so intermediates follow one another without a gap.
    if (options.videoCodec.empty())
        return "mov";
    const std::string muxer = containerFor(options.output);
    // DVD's flavour of the program stream sizes its buffers for MPEG-2's bitrates.
    return muxer == "mpeg" && options.videoCodec == "mpeg2video" ? "vob" : muxer;
}

std::string audioCodecName(const Options& options) {
    if (options.videoCodec.empty() && options.audio != AudioEncoder::None)
        return "pcm_s16le";
    switch (options.audio) {
    case AudioEncoder::Mp3Lame:
        return "libmp3lame";
    case AudioEncoder::Pcm:
        // The program stream carries uncompressed sound big-endian only.
        return containerFor(options.output) == "mpeg" ? "pcm_s16be" : "pcm_s16le";
    case AudioEncoder::Lavc:
        return options.audioCodec;
    case AudioEncoder::None:
    case AudioEncoder::Copy:
        break;
    }
    return {};
}

double number(const std::string& text) {
    if (text.empty() || text == "N/A")
        return kNaN;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error != std::errc() || end == text.data() ? kNaN : value;
}

// "HH:MM:SS.fraction", as Matroska keeps a stream's length.
double clockSeconds(const std::string& text) {
    int hours = 0;
    int minutes = 0;
    double seconds = 0;
    if (std::sscanf(text.c_str(), "%d:%d:%lf", &hours, &minutes, &seconds) != 3)
        return kNaN;
    return hours * 3600.0 + minutes * 60.0 + seconds;
}

// With a decimal point whatever the locale of the process (a test's may write commas).
std::string decimal(double value, int digits = 6) {
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, digits);
    return error == std::errc() ? std::string(text, end) : std::string("0");
}

// The rate the codec (and the container) can take that is nearest above `wanted`.
int fittingRate(int wanted, const AudioCodec& codec, const std::string& muxer) {
    std::vector<int> rates = codec.rates;
    if (muxer == "flv" && std::string(codec.name) != "aac")
        rates = {11025, 22050, 44100};
    if (rates.empty())
        return wanted;
    for (int rate : rates)
        if (rate >= wanted)
            return rate;
    return rates.back();
}

std::string channelLayout(int channels) {
    static const char* const layouts[] = {"mono", "stereo", "2.1", "quad", "5.0", "5.1", "6.1", "7.1"};
    return layouts[std::clamp(channels, 1, 8) - 1];
}

// Standard MPEG-1/2 picture rates; any other rate is moved to the nearest of them.
std::string mpegRate(double rate, const std::string& asked) {
    static const std::pair<double, const char*> rates[] = {{24000.0 / 1001, "24000/1001"}, {24, "24"}, {25, "25"},
                                                           {30000.0 / 1001, "30000/1001"}, {30, "30"}, {50, "50"},
                                                           {60000.0 / 1001, "60000/1001"}, {60, "60"}};
    const auto* best = &rates[0];
    for (const auto& candidate : rates)
        if (std::abs(candidate.first - rate) < std::abs(best->first - rate))
            best = &candidate;
    return std::abs(best->first - rate) < 0.001 ? asked : best->second;
}

// The largest multiple of `align` that the size holds, so the frame never outgrows the size asked for.
int aligned(double size, int align) {
    return std::max(align, static_cast<int>(std::floor(size / align + 1e-9)) * align);
}

// Scales a picture of any size and sample shape inside W x H with its shown shape kept, on black.
std::string fitFilter(int width, int height) {
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    const std::string wider = "gt(dar," + w + "/" + h + ")";
    return "scale=w='if(" + wider + "," + w + ",max(2,2*round(" + h + "*dar/2)))':h='if(" + wider + ",max(2,2*round(" +
           w + "/dar/2))," + h + ")',setsar=1,pad=" + w + ":" + h + ":(ow-iw)/2:(oh-ih)/2,setsar=1";
}

} // namespace

const Stream* Media::first(const std::string& type) const {
    for (const Stream& stream : streams)
        if (stream.type == type && !stream.attachedPicture)
            return &stream;
    return nullptr;
}

double Media::end(const std::string& type) const {
    const Stream* stream = first(type);
    if (!stream)
        return kNaN;
    // ffmpeg counts every stream from the file's start.
    const double origin = std::isnan(start) ? 0 : start;
    if (!std::isnan(stream->end))
        return stream->end - origin;
    return (std::isnan(stream->start) ? origin : stream->start) + stream->duration - origin;
}

double Media::begin(const std::string& type) const {
    const Stream* stream = first(type);
    return stream ? stream->begin - (std::isnan(start) ? 0 : start) : kNaN;
}

double Media::displayAspect() const {
    const Stream* video = first("video");
    if (!video || video->width <= 0 || video->height <= 0)
        return 4.0 / 3.0;
    const double sar = video->sampleAspect > 0 ? video->sampleAspect : 1;
    const double aspect = video->width * sar / video->height;
    return std::abs(video->rotation) % 180 == 90 ? 1 / aspect : aspect;
}

double Media::seconds(const std::string& type) const {
    const Stream* stream = first(type);
    return stream && !std::isnan(stream->duration) ? stream->duration : duration;
}

std::vector<std::string> probeArguments(const std::string& path) {
    return {"-v",
            "error",
            "-show_entries",
            "format=start_time,duration,format_name:stream=codec_type,codec_name,start_time,duration,nb_frames,"
            "width,height,sample_aspect_ratio,r_frame_rate,avg_frame_rate,sample_rate,channels,profile,level,"
            "pix_fmt,time_base,channel_layout,bit_rate:"
            "stream_tags=rotate,DURATION:stream_side_data=rotation:"
            "stream_disposition=attached_pic",
            "-of",
            "flat",
            "file:" + path};
}

Media parseProbe(const std::string& text) {
    Media media;
    std::map<int, Stream> streams;
    std::string::size_type at = 0;
    while (at < text.size()) {
        auto end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        std::string value = line.substr(eq + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (key == "format.start_time") {
            media.start = number(value);
        } else if (key == "format.duration") {
            media.duration = number(value);
        } else if (key == "format.format_name") {
            media.formatName = value;
        } else if (key.rfind("streams.stream.", 0) == 0) {
            const std::string rest = key.substr(15);
            const auto dot = rest.find('.');
            if (dot == std::string::npos)
                continue;
            const int index = std::atoi(rest.substr(0, dot).c_str());
            Stream& s = streams[index];
            s.index = index;
            const std::string field = rest.substr(dot + 1);
            if (const double rate = parseRate(value); field == "r_frame_rate" && rate > 0 && rate <= 240) {
                s.baseRate = rate;
                s.baseRateText = value;
            }
            if (field == "codec_type")
                s.type = value;
            else if (field == "codec_name")
                s.codec = value;
            else if (field == "start_time")
                s.start = number(value);
            else if (field == "duration")
                s.duration = number(value);
            else if (field == "tags.DURATION" && std::isnan(s.duration))
                s.duration = clockSeconds(value);
            else if (field == "width")
                s.width = std::atoi(value.c_str());
            else if (field == "height")
                s.height = std::atoi(value.c_str());
            else if (field == "sample_aspect_ratio") {
                std::replace(value.begin(), value.end(), ':', '/');
                s.sampleAspect = parseRate(value);
            } else if (field == "tags.rotate" || field.find(".rotation") != std::string::npos)
                s.rotation = std::atoi(value.c_str());
            else if ((field == "avg_frame_rate" || (field == "r_frame_rate" && s.frameRate <= 0)) &&
                     parseRate(value) > 0) {
                s.frameRate = parseRate(value);
                s.frameRateText = value;
            } else if (field == "sample_rate")
                s.sampleRate = std::atoi(value.c_str());
            else if (field == "disposition.attached_pic")
                s.attachedPicture = value == "1";
            else if (field == "channels")
                s.channels = std::atoi(value.c_str());
            else if (field == "nb_frames")
                s.declaredFrames = std::atol(value.c_str());
            else if (field == "profile")
                s.profile = value;
            else if (field == "level")
                s.level = std::atoi(value.c_str());
            else if (field == "pix_fmt")
                s.pixelFormat = value;
            else if (field == "time_base")
                s.timeBase = value;
            else if (field == "channel_layout")
                s.channelLayout = value;
            else if (field == "bit_rate")
                s.bitRate = std::atol(value.c_str());
        }
    }
    for (auto& [index, stream] : streams)
        media.streams.push_back(stream);
    return media;
}

std::vector<std::string> packetArguments(const std::string& path) {
    return {"-v",  "error",   "-show_entries", "packet=stream_index,pts_time,dts_time,duration_time,size",
            "-of", "compact", "file:" + path};
}

void readPacket(const std::string& line, Media& media) {
    std::map<std::string, std::string> fields;
    std::string::size_type at = 0;
    while (at <= line.size()) {
        auto end = line.find('|', at);
        if (end == std::string::npos)
            end = line.size();
        const std::string field = line.substr(at, end - at);
        const auto eq = field.find('=');
        if (eq != std::string::npos)
            fields[field.substr(0, eq)] = field.substr(eq + 1);
        at = end + 1;
    }
    if (line.rfind("packet|", 0) != 0 || !fields.count("stream_index"))
        return;
    const int index = std::atoi(fields["stream_index"].c_str());
    for (Stream& stream : media.streams) {
        if (stream.index != index)
            continue;
        // A packet without a presentation time of its own (the pictures within a run of an MPEG program
        // stream) is shown as long after it is decoded as the ones that have one.
        double time = number(fields["pts_time"]);
        const double decoded = number(fields["dts_time"]);
        if (!std::isnan(time) && !std::isnan(decoded))
            stream.decodeLead = std::max(stream.decodeLead, time - decoded);
        else if (std::isnan(time))
            time = decoded + stream.decodeLead;
        double length = number(fields["duration_time"]);
        if (std::isnan(length))
            length = stream.type == "video" && stream.frameRate > 0 ? 1 / stream.frameRate : 0;
        if (std::isnan(time))
            continue;
        if (!(time + length <= stream.end))
            stream.end = time + length;
        // An empty picture holds a place (AVI); a WMA decoder makes nothing of the first frame it gets.
        const bool plays = stream.type == "video" ? std::atol(fields["size"].c_str()) > 0
                                                  : !(stream.codec.rfind("wmav", 0) == 0 && stream.packets == 0);
        ++stream.packets;
        if (plays && !(time >= stream.begin))
            stream.begin = time;
    }
}

std::string containerFor(const std::string& outputPath) {
    const std::string extension = extensionOf(outputPath);
    for (const Container& container : kContainers)
        if (extension == container.extension)
            return container.muxer;
    return {};
}

std::string checkRequest(const Options& options) {
    if (containerFor(options.output).empty())
        return "cannot write a file named '" + options.output +
               "': the name must end in .avi, .mpg, .mpeg, .mp4, .mov, .mkv, .webm, .wmv, .asf or .flv";
    if (!options.videoCodec.empty() && !findVideoCodec(options.videoCodec))
        return "unknown video codec '" + options.videoCodec + "'";
    if (options.videoCopy) {
        // A copy writes the clips' own codecs; whether the container takes them is known once the
        // clips are probed.
        if (options.reference.empty() && !copy_forms::containerOf(extensionOf(options.output)))
            return "cannot copy streams into a ." + extensionOf(options.output) +
                   " file: copying writes .mkv, .mp4, .mov or .webm";
        return {};
    }
    const std::string sound = audioCodecName(options);
    if (options.audio != AudioEncoder::None && !findAudioCodec(sound))
        return "unknown sound codec '" + sound + "'";
    const std::string picture = options.videoCodec.empty() ? kIntermediateVideo[1] : options.videoCodec;
    const auto refused = refusedCodecs().find(muxerOf(options));
    if (refused != refusedCodecs().end()) {
        for (const std::string& codec : {picture, sound}) {
            if (std::find(refused->second.begin(), refused->second.end(), codec) != refused->second.end())
                return "a ." + extensionOf(options.output) + " file cannot hold " + codec + " " +
                       (codec == picture ? "video" : "sound");
        }
    }
    return {};
}

std::string tellingLine(const std::string& errorOutput) {
    // ffmpeg ends with generic lines; the reason is usually the first line that is not one of them.
    static const char* const generic[] = {"Error initializing output stream", "Conversion failed",
                                          "Error while opening encoder", "Exiting normally"};
    std::string fallback;
    std::string::size_type at = 0;
    while (at < errorOutput.size()) {
        auto end = errorOutput.find('\n', at);
        if (end == std::string::npos)
            end = errorOutput.size();
        std::string line = errorOutput.substr(at, end - at);
        at = end + 1;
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

namespace {

// What a joining run needs its inputs to share, in words.
std::string formOf(const Media& media) {
    const Stream& video = *media.first("video");
    std::string form = video.codec + " " + std::to_string(video.width) + "x" + std::to_string(video.height) + " at " +
                       video.frameRateText + " fps";
    if (const Stream* audio = media.first("audio"))
        form += ", " + audio->codec + " " + std::to_string(audio->sampleRate) + " Hz " +
                std::to_string(audio->channels) + " channels";
    return form;
}

// One line of ffmpeg's concat list; the name in single quotes, each quote written as '\''.
std::string listEntry(const std::string& path) {
    std::string quoted;
    for (char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return "file 'file:" + quoted + "'\n";
}

// The sound of one conversion: exactly `samples` long, from the file's start (silence where the
// sound starts late or ends early), or silence where the input has none.
std::string conversionSound(const Media& input, int rate, const std::string& layout, long samples) {
    const std::string length = std::to_string(samples);
    const Stream* audio = input.first("audio");
    if (!audio || !(input.end("audio") > 0))
        return "anullsrc=r=" + std::to_string(rate) + ":cl=" + layout + ",atrim=end_sample=" + length + "[aout]";
    return "[0:" + std::to_string(audio->index) + "]aresample=" + std::to_string(rate) +
           ":async=1:first_pts=0,aformat=channel_layouts=" + layout + ",apad=whole_len=" + length +
           ",atrim=end_sample=" + length + "[aout]";
}

// The input as a player shows it: from where its picture or its sound first plays, the first picture
// shown from there on, the last one held while the sound goes on, and the sound (at the rate and
// layout of `sound`) exactly as long as the picture. Adds the input to the plan's arguments and
// returns the filter graph up to the picture's `fit`, without its output label.
std::string conversionGraph(const Media& input, const std::string& path, const std::string& rate,
                            const std::string& fit, std::optional<std::pair<int, std::string>> sound, Plan& plan) {
    const double origin = std::max(0.0, std::fmin(input.begin("video"), input.begin("audio")));
    const double picture = input.end("video") - origin;
    const double heard = input.end("audio") - origin;
    const double length = heard - picture > kHeldSoundMinimum ? heard : picture;
    plan.frameRate = parseRate(rate);
    plan.expectedFrames = std::max(1L, std::lround(length * plan.frameRate));
    const double held = plan.expectedFrames / plan.frameRate - picture + 2 / plan.frameRate;
    std::string graph =
        "[0:" + std::to_string(input.first("video")->index) + "]fps=" + rate +
        ":start_time=0,tpad=stop_mode=clone:" + "stop_duration=" + decimal(std::max(held, 2 / plan.frameRate)) +
        ",trim=end_frame=" + std::to_string(plan.expectedFrames) + "," + fit;
    if (sound)
        graph = conversionSound(input, sound->first, sound->second,
                                std::lround(plan.expectedFrames * sound->first / plan.frameRate)) +
                ";" + graph;
    if (origin > 0.001)
        plan.arguments.insert(plan.arguments.end(), {"-ss", decimal(origin)});
    plan.arguments.insert(plan.arguments.end(), {"-i", "file:" + path});
    return graph;
}

// A file whose header promises markedly more pictures than it holds lost its end (a download or a copy
// that broke off); joined, it would silently lack the rest of its picture.
bool cutOff(const Stream& video) {
    return video.packets > 0 && video.declaredFrames > 0 && video.packets < video.declaredFrames * 0.9 - 2;
}

std::string sizeText(const Stream& video) {
    return std::to_string(video.width) + "x" + std::to_string(video.height);
}

std::string differs(const std::string& what, const std::string& theirs, const std::string& ours) {
    return what + " " + (theirs.empty() ? "unknown" : theirs) + ", not " + (ours.empty() ? "unknown" : ours);
}

// How the clip's pictures differ from the reference's in what a copied join needs equal.
std::string pictureDifference(const Media& reference, const Media& clip) {
    const Stream* ours = reference.first("video");
    const Stream* theirs = clip.first("video");
    if (!ours || !theirs)
        return theirs ? "the first clip holds no picture" : "no picture";
    if (theirs->codec != ours->codec)
        return differs("video codec", theirs->codec, ours->codec);
    if (theirs->profile != ours->profile)
        return differs("video profile", theirs->profile, ours->profile);
    if (theirs->level != ours->level)
        return differs("video level", std::to_string(theirs->level), std::to_string(ours->level));
    if (theirs->width != ours->width || theirs->height != ours->height)
        return differs("frame size", sizeText(*theirs), sizeText(*ours));
    if (std::abs(theirs->sampleAspect - ours->sampleAspect) > 0.001)
        return differs("sample aspect", decimal(theirs->sampleAspect, 3), decimal(ours->sampleAspect, 3));
    if (theirs->rotation != ours->rotation)
        return differs("rotation", std::to_string(theirs->rotation), std::to_string(ours->rotation));
    if (std::abs(theirs->baseRate - ours->baseRate) > ours->baseRate * 0.001)
        return differs("frame rate", theirs->baseRateText, ours->baseRateText);
    if (theirs->timeBase != ours->timeBase)
        return differs("time base", theirs->timeBase, ours->timeBase);
    if (theirs->pixelFormat != ours->pixelFormat)
        return differs("pixel format", theirs->pixelFormat, ours->pixelFormat);
    return {};
}

// How the clip's sound differs from the reference's; a reference without sound takes any.
std::string soundDifference(const Media& reference, const Media& clip) {
    const Stream* ours = reference.first("audio");
    const Stream* theirs = clip.first("audio");
    if (!ours)
        return {};
    if (!theirs)
        return "no sound";
    if (theirs->codec != ours->codec)
        return differs("sound codec", theirs->codec, ours->codec);
    if (theirs->profile != ours->profile)
        return differs("sound profile", theirs->profile, ours->profile);
    if (theirs->sampleRate != ours->sampleRate)
        return differs("sample rate", std::to_string(theirs->sampleRate), std::to_string(ours->sampleRate));
    if (theirs->channels != ours->channels)
        return differs("channels", std::to_string(theirs->channels), std::to_string(ours->channels));
    return {};
}

bool carriesChapters(const std::string& muxer) {
    return muxer == "mp4" || muxer == "mov" || muxer == "matroska" || muxer == "webm";
}

// A text as ffmpeg's metadata file takes it: '=', ';', '#', '\' and line breaks escaped.
std::string metadataText(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '=' || c == ';' || c == '#' || c == '\\' || c == '\n')
            escaped += '\\';
        escaped += c == '\r' ? ' ' : c;
    }
    return escaped;
}

// One chapter per input, named by -chapter, from where the input starts to where the next one does;
// given to ffmpeg as a second input on ChaptersDescriptor, where the container carries chapters.
void addChapters(const Options& options, const std::string& muxer, const std::vector<double>& starts, double end,
                 Plan& plan) {
    if (options.chapters.empty() || !carriesChapters(muxer))
        return;
    plan.chapters = ";FFMETADATA1\n";
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const double until = i + 1 < starts.size() ? starts[i + 1] : end;
        plan.chapters += "[CHAPTER]\nTIMEBASE=1/1000\nSTART=" + std::to_string(std::lround(starts[i] * 1000)) +
                         "\nEND=" + std::to_string(std::lround(until * 1000)) +
                         "\ntitle=" + metadataText(options.chapters[i]) + "\n";
    }
    plan.arguments.insert(plan.arguments.end(),
                          {"-f", "ffmetadata", "-i", "pipe:" + std::to_string(ChaptersDescriptor)});
}

// The encoder that makes each codec a clip may be copied in, for re-encoding a clip of another form
// to the reference's, and what it needs to make it well.
struct FormEncoder {
    const char* codec; // as ffprobe names it
    const char* encoder;
    std::vector<std::string> quality;
};

const std::vector<FormEncoder>& formEncoders() {
    static const std::vector<FormEncoder> encoders = {
        // Headers that do not depend on the content, so they fit the copied clips' around them.
        {"h264", "libx264", {"-preset", "veryfast", "-crf", "16", "-x264-params", "stitchable=1"}},
        {"hevc", "libx265", {"-preset", "fast", "-crf", "18", "-x265-params", "log-level=error"}},
        {"mpeg4", "mpeg4", {"-q:v", "2"}},
        {"mpeg2video", "mpeg2video", {"-q:v", "2"}},
        {"mpeg1video", "mpeg1video", {"-q:v", "2"}},
        {"mjpeg", "mjpeg", {"-q:v", "2"}},
        {"msmpeg4v2", "msmpeg4v2", {"-q:v", "2"}},
        {"msmpeg4v3", "msmpeg4", {"-q:v", "2"}},
        {"wmv1", "wmv1", {"-q:v", "2"}},
        {"wmv2", "wmv2", {"-q:v", "2"}},
        {"flv1", "flv", {"-q:v", "2"}},
        {"vp8", "libvpx", {"-crf", "10", "-b:v", "20M", "-deadline", "good", "-cpu-used", "4"}},
        {"vp9", "libvpx-vp9", {"-crf", "20", "-b:v", "0", "-deadline", "good", "-cpu-used", "4", "-row-mt", "1"}},
        {"ffv1", "ffv1", {}},
        {"aac", "aac", {}},
        {"mp3", "libmp3lame", {}},
        {"mp2", "mp2", {}},
        {"ac3", "ac3", {}},
        {"eac3", "eac3", {}},
        {"opus", "libopus", {}},
        {"vorbis", "libvorbis", {}},
        {"flac", "flac", {}},
        {"alac", "alac", {}},
        {"wmav2", "wmav2", {}},
        {"pcm_s16le", "pcm_s16le", {}},
        {"pcm_s16be", "pcm_s16be", {}},
        {"pcm_s24le", "pcm_s24le", {}},
    };
    return encoders;
}

const FormEncoder* formEncoder(const std::string& codec) {
    for (const FormEncoder& encoder : formEncoders())
        if (codec == encoder.codec)
            return &encoder;
    return nullptr;
}

// The options that make an H.264 encoder write the reference's profile and level.
std::vector<std::string> h264Form(const Stream& video) {
    static const std::pair<const char*, const char*> profiles[] = {{"Constrained Baseline", "baseline"},
                                                                   {"Baseline", "baseline"},
                                                                   {"Main", "main"},
                                                                   {"High", "high"},
                                                                   {"High 10", "high10"},
                                                                   {"High 4:2:2", "high422"},
                                                                   {"High 4:4:4 Predictive", "high444"}};
    std::vector<std::string> options;
    for (const auto& [name, value] : profiles)
        if (video.profile == name)
            options = {"-profile:v", value};
    if (video.level > 0)
        options.insert(options.end(), {"-level:v", decimal(video.level / 10.0, 1)});
    return options;
}

// The time scale of the reference's pictures, which every QuickTime intermediate takes so that linked,
// copied and re-encoded ones share one (QuickTime would otherwise raise a small one to 10000 or more).
std::string timescaleOf(const Stream& video) {
    const auto slash = video.timeBase.find('/');
    const long den = slash == std::string::npos ? 0 : std::atol(video.timeBase.c_str() + slash + 1);
    return den > 0 ? std::to_string(den) : std::string();
}

// The rate of the reference's pictures: the rate its times count in, else its average, else 30.
double referenceRate(const Stream& video) {
    return video.baseRate > 0 ? video.baseRate : video.frameRate > 0 ? video.frameRate : 30;
}

// The bitrate the join re-encodes the sound at: the reference's, within what keeps it clean.
std::string soundBitrate(const Stream& audio) {
    const long rate = audio.bitRate > 0 ? audio.bitRate : 192000;
    return std::to_string(std::clamp(rate, 128000L, 320000L));
}

// The options that encode sound in the reference's form with `channels` channels.
std::vector<std::string> soundEncoding(const FormEncoder& encoder, const Stream& audio, int channels) {
    std::vector<std::string> options{"-c:a", encoder.encoder,         "-ar", std::to_string(audio.sampleRate),
                                     "-ac",  std::to_string(channels)};
    if (audio.codec.rfind("pcm_", 0) != 0 && audio.codec != "flac" && audio.codec != "alac")
        options.insert(options.end(), {"-b:a", soundBitrate(audio)});
    return options;
}

std::string sarText(double sar) {
    const long num = std::lround(sar * 1000);
    return std::to_string(num) + "/1000";
}

// Turns an upright picture back the way the reference stores its pictures, which players then turn
// by its rotation (as ffprobe states it: 90 is shown turned a quarter anticlockwise).
std::string unturn(int rotation) {
    switch (((rotation % 360) + 360) % 360) {
    case 90:
        return ",transpose=clock";
    case 270:
        return ",transpose=cclock";
    case 180:
        return ",hflip,vflip";
    default:
        return {};
    }
}

std::vector<std::string> runStart() {
    return {"-hide_banner", "-nostdin", "-nostats",      "-loglevel", "error",
            "-progress",    "pipe:1",   "-stats_period", "0.1"};
}

Plan copyConversionPlan(const Options& options, const std::vector<Media>& inputs, const Media* reference) {
    Plan plan;
    const Media& clip = inputs.front();
    if (inputs.size() != 1 || !reference) {
        plan.error = "a copying conversion takes one input and its reference";
        return plan;
    }
    if (!clip.first("video") || !reference->first("video")) {
        plan.error =
            "input " + (clip.first("video") ? options.reference : options.inputs.front()) + " holds no picture";
        return plan;
    }
    const Stream& refVideo = *reference->first("video");
    const Stream* refAudio = reference->first("audio");
    const std::string muxer = copyIntermediateMuxer(*reference);
    // Every QuickTime intermediate counts its pictures' times as the reference does.
    const std::vector<std::string> timescale =
        muxer == "mov" && !timescaleOf(refVideo).empty()
            ? std::vector<std::string>{"-video_track_timescale", timescaleOf(refVideo)}
            : std::vector<std::string>{};
    plan.frameRate = referenceRate(refVideo);
    plan.sound = refAudio != nullptr;
    auto& args = plan.arguments;
    args = runStart();
    const bool samePicture = pictureDifference(*reference, clip).empty();
    if (samePicture && soundDifference(*reference, clip).empty()) {
        // Of the reference's form: its own streams, copied. A QuickTime file that holds just them, in
        // the order of an intermediate's, is read by the join as it is.
        const Stream& video = *clip.first("video");
        plan.expectedFrames = video.packets > 0 ? video.packets : std::lround(clip.seconds("video") * plan.frameRate);
        const std::size_t streams = refAudio ? 2 : 1;
        if (muxer == "mov" && clip.formatName.rfind("mov,mp4", 0) == 0 && clip.streams.size() == streams &&
            clip.streams[0].type == "video" && clip.streams[0].index == 0 && !clip.streams[0].attachedPicture &&
            (!refAudio || (clip.streams[1].type == "audio" && clip.streams[1].index == 1))) {
            plan.linkTo = options.inputs.front();
            return plan;
        }
        args.insert(args.end(), {"-i", "file:" + options.inputs.front(), "-map", "0:v:0"});
        if (refAudio)
            args.insert(args.end(), {"-map", "0:a:0"});
        args.insert(args.end(), {"-c", "copy"});
        args.insert(args.end(), timescale.begin(), timescale.end());
        args.insert(args.end(), {"-f", muxer, "-y", "file:" + options.output});
        return plan;
    }
    const FormEncoder* video = formEncoder(refVideo.codec);
    const FormEncoder* audio = refAudio ? formEncoder(refAudio->codec) : nullptr;
    if ((!samePicture && !video) || (refAudio && !audio)) {
        plan.error = "cannot make " + options.inputs.front() + " into " +
                     (!samePicture && !video ? refVideo.codec : refAudio->codec) + ", the form of the first clip " +
                     options.reference;
        return plan;
    }
    const int channels = refAudio && refAudio->channels > 0 ? refAudio->channels : 2;
    const std::string layout =
        refAudio && !refAudio->channelLayout.empty() ? refAudio->channelLayout : channelLayout(channels);
    const std::vector<std::string> soundForm =
        refAudio ? soundEncoding(*audio, *refAudio, channels) : std::vector<std::string>{};
    if (samePicture) {
        // Only the sound differs: the pictures copied, the sound made the reference's, as long as they.
        const double origin = std::max(0.0, clip.begin("video"));
        const long samples = std::lround((clip.end("video") - origin) * refAudio->sampleRate);
        plan.expectedFrames = clip.first("video")->packets;
        args.insert(args.end(), {"-i", "file:" + options.inputs.front(), "-filter_complex",
                                 conversionSound(clip, refAudio->sampleRate, layout, samples), "-map", "0:v:0", "-map",
                                 "[aout]", "-c:v", "copy"});
        args.insert(args.end(), soundForm.begin(), soundForm.end());
        args.insert(args.end(), timescale.begin(), timescale.end());
        args.insert(args.end(), {"-f", muxer, "-y", "file:" + options.output});
        return plan;
    }
    // Of another form: re-encoded to exactly the reference's, shown upright and unsquashed inside the
    // reference's frame as it is shown, with sound of its form (silence where the clip has none).
    const std::string rate = refVideo.baseRate > 0                                 ? refVideo.baseRateText
                             : refVideo.frameRate > 0 && refVideo.frameRate <= 240 ? refVideo.frameRateText
                                                                                   : "30";
    const double sar = refVideo.sampleAspect > 0 ? refVideo.sampleAspect : 1;
    const bool turned = std::abs(refVideo.rotation) % 180 == 90;
    const int shownWidth = aligned(turned ? refVideo.height : refVideo.width * sar, 2);
    const int shownHeight = aligned(turned ? refVideo.width * sar : refVideo.height, 2);
    const std::string fit = fitFilter(shownWidth, shownHeight) + unturn(refVideo.rotation) +
                            ",scale=" + std::to_string(refVideo.width) + ":" + std::to_string(refVideo.height) +
                            ",setsar=" + sarText(sar);
    std::string graph =
        conversionGraph(clip, options.inputs.front(), rate, fit,
                        refAudio ? std::optional(std::pair(refAudio->sampleRate, layout)) : std::nullopt, plan);
    graph += ",format=" + (refVideo.pixelFormat.empty() ? std::string("yuv420p") : refVideo.pixelFormat) + "[vout]";
    args.insert(args.end(), {"-filter_complex", graph, "-map", "[vout]"});
    if (refAudio)
        args.insert(args.end(), {"-map", "[aout]"});
    args.insert(args.end(), {"-c:v", video->encoder});
    args.insert(args.end(), video->quality.begin(), video->quality.end());
    if (refVideo.codec == "h264") {
        const std::vector<std::string> form = h264Form(refVideo);
        args.insert(args.end(), form.begin(), form.end());
    }
    args.insert(args.end(), soundForm.begin(), soundForm.end());
    args.insert(args.end(), timescale.begin(), timescale.end());
    args.insert(args.end(), {"-f", muxer, "-y", "file:" + options.output});
    return plan;
}

Plan copyJoinPlan(const Options& options, const std::vector<Media>& inputs) {
    Plan plan;
    const Media& lead = inputs.front();
    for (std::size_t i = 0; i < inputs.size() && plan.error.empty(); ++i) {
        // A fitted intermediate holds its pictures turned as the first one's are stored, without the
        // turn written down: the output shows them all with the first one's.
        Media turned = inputs[i];
        for (Stream& stream : turned.streams)
            stream.rotation = lead.first("video") ? lead.first("video")->rotation : 0;
        if (!inputs[i].first("video"))
            plan.error = "input " + options.inputs[i] + " holds no picture";
        else if (const std::string difference = formDifference(lead, turned); !difference.empty())
            plan.error = "cannot join " + options.inputs[i] + " after " + options.inputs.front() +
                         " without re-encoding: " + difference;
        else if (options.inputs[i].find_first_of("\r\n") != std::string::npos)
            plan.error = "cannot join " + options.inputs[i] + ": its name holds a line break";
    }
    if (!plan.error.empty())
        return plan;
    const Stream& video = *lead.first("video");
    const Stream* audio = lead.first("audio");
    const std::string extension = extensionOf(options.output);
    if (!copy_forms::holds(extension, video.codec, audio ? audio->codec : std::string())) {
        const std::string other = std::string(copy_forms::containerFor(video.codec, audio ? audio->codec : ""));
        plan.error = "a ." + extension + " file cannot hold " + video.codec + " video" +
                     (audio ? " with " + audio->codec + " sound" : std::string()) + " as it is" +
                     (other.empty() ? std::string() : "; a ." + other + " file can");
        return plan;
    }
    const FormEncoder* soundEncoder = audio ? formEncoder(audio->codec) : nullptr;
    if (audio && !soundEncoder) {
        plan.error = "cannot write " + audio->codec + " sound";
        return plan;
    }
    plan.frameRate = referenceRate(video);
    plan.sound = audio != nullptr;
    // Each intermediate starts where the one before ends, as ffmpeg's concat reader places them.
    std::vector<double> starts;
    double seconds = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        plan.list += listEntry(options.inputs[i]);
        starts.push_back(seconds);
        const Stream& picture = *inputs[i].first("video");
        plan.expectedFrames += picture.declaredFrames > 0 ? picture.declaredFrames
                                                          : std::lround(inputs[i].seconds("video") * plan.frameRate);
        seconds += std::isnan(inputs[i].duration) ? inputs[i].seconds("video") : inputs[i].duration;
    }
    const std::string muxer = containerFor(options.output);
    auto& args = plan.arguments;
    args = runStart();
    // Times as the intermediates hold them: the sound's encoder delay stays before the first picture.
    args.insert(args.end(), {"-copyts", "-f", "concat", "-safe", "0", "-protocol_whitelist", "pipe,file", "-i",
                             "pipe:" + std::to_string(ListDescriptor)});
    addChapters(options, muxer, starts, seconds, plan);
    args.insert(args.end(), {"-map", "0:v:0", "-c:v", "copy"});
    if (audio) {
        // The sound is decoded across the junctions and encoded once: each copied start would play
        // its encoder's delay as a gap. Placed by its times, it stays in step with the pictures.
        args.insert(args.end(), {"-map", "0:a:0", "-af", "aresample=async=1:first_pts=0"});
        const std::vector<std::string> soundForm = soundEncoding(*soundEncoder, *audio, audio->channels);
        args.insert(args.end(), soundForm.begin(), soundForm.end());
    }
    if (!plan.chapters.empty())
        args.insert(args.end(), {"-map_chapters", "1"});
    args.insert(args.end(), {"-f", muxer});
    if (muxer == "mp4" || muxer == "mov")
        args.insert(args.end(), {"-movflags", "+faststart"});
    args.insert(args.end(), {"-y", "file:" + options.output});
    return plan;
}

} // namespace

std::string formDifference(const Media& reference, const Media& clip) {
    const std::string picture = pictureDifference(reference, clip);
    return picture.empty() ? soundDifference(reference, clip) : picture;
}

std::string copyIntermediateMuxer(const Media& reference) {
    const Stream* video = reference.first("video");
    const Stream* audio = reference.first("audio");
    return video && copy_forms::holds("mov", video->codec, audio ? audio->codec : std::string()) ? "mov" : "matroska";
}

Plan buildPlan(const Options& options, const std::vector<Media>& inputs, const Media* reference) {
    if (options.videoCopy)
        return options.reference.empty() ? copyJoinPlan(options, inputs)
                                         : copyConversionPlan(options, inputs, reference);
    Plan plan;
    plan.sound = options.audio != AudioEncoder::None;
    const std::string muxer = muxerOf(options);
    const bool intermediate = options.videoCodec.empty();
    const VideoCodec& video = *findVideoCodec(intermediate ? kIntermediateVideo[1] : options.videoCodec);
    const Media& lead = inputs.front();
    if (intermediate && inputs.size() != 1) {
        plan.error = "a conversion takes one input, not " + std::to_string(inputs.size());
        return plan;
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (!inputs[i].first("video"))
            plan.error = "input " + options.inputs[i] + " holds no picture";
        else if (!(inputs[i].end("video") > 0))
            plan.error = "the length of the picture in " + options.inputs[i] + " is unknown";
        else if (intermediate && cutOff(*inputs[i].first("video")))
            plan.error = options.inputs[i] + " is cut off: it holds " +
                         std::to_string(inputs[i].first("video")->packets) + " of the " +
                         std::to_string(inputs[i].first("video")->declaredFrames) + " pictures its header promises";
        else if (!intermediate && formOf(inputs[i]) != formOf(lead))
            plan.error = "cannot join " + options.inputs[i] + " (" + formOf(inputs[i]) + ") after " +
                         options.inputs.front() + " (" + formOf(lead) + "): a join reads intermediates of one form";
        else if (!intermediate && options.inputs[i].find_first_of("\r\n") != std::string::npos)
            plan.error = "cannot join " + options.inputs[i] + ": its name holds a line break";
        if (!plan.error.empty())
            return plan;
    }

    // The picture rate: -ofps, else the first input's.
    const Stream& leadVideo = *lead.first("video");
    const std::string inputRate =
        leadVideo.frameRate > 0 && leadVideo.frameRate <= 240 ? leadVideo.frameRateText : std::string("30");
    std::string rate = options.frameRate.empty() ? inputRate : options.frameRate;
    if (video.name == std::string("mpeg1video") || video.name == std::string("mpeg2video"))
        rate = mpegRate(parseRate(rate), rate);
    plan.frameRate = parseRate(rate);

    // The frame: -vf scale, else the first input's picture as shown; a missing height follows its shape.
    const bool turned = std::abs(leadVideo.rotation) % 180 == 90;
    const double shownHeight = turned ? leadVideo.width : leadVideo.height;
    const double width = options.width ? *options.width : shownHeight * lead.displayAspect();
    const double height = options.height ? *options.height : width / lead.displayAspect();
    const int w = aligned(width, video.align);
    const int h = aligned(height, video.align);

    const bool sound = options.audio != AudioEncoder::None;
    const std::string soundCodec = audioCodecName(options);
    const AudioCodec* audio = sound ? findAudioCodec(soundCodec) : nullptr;
    const Stream* leadAudio = lead.first("audio");
    // The intermediate's sound has one form; an output's follows -srate and -channels, else its input.
    int sampleRate = intermediate                               ? kIntermediateRate
                     : options.sampleRate                       ? *options.sampleRate
                     : !leadAudio || leadAudio->sampleRate <= 0 ? kIntermediateRate
                                                                : leadAudio->sampleRate;
    int channels = intermediate                             ? kIntermediateChannels
                   : options.channels                       ? *options.channels
                   : !leadAudio || leadAudio->channels <= 0 ? kIntermediateChannels
                                                            : leadAudio->channels;
    if (audio) {
        sampleRate = fittingRate(sampleRate, *audio, muxer);
        channels = std::min(channels, audio->maxChannels);
    }
    const std::string layout = channelLayout(channels);

    std::string graph;
    auto& args = plan.arguments;
    args = runStart();
    if (intermediate) {
        graph = conversionGraph(lead, options.inputs.front(), rate, fitFilter(w, h),
                                sound ? std::optional(std::pair(sampleRate, layout)) : std::nullopt, plan);
    } else {
        // The intermediates one after another, each picture and each sample in turn: they share one
        // form and each one's sound is as long as its picture, so counting places every junction.
        double seconds = 0;
        std::vector<double> starts;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            plan.list += listEntry(options.inputs[i]);
            starts.push_back(seconds);
            seconds += std::lround(inputs[i].end("video") * parseRate(inputRate)) / parseRate(inputRate);
        }
        double silenceLead = 0;
        plan.expectedFrames = std::lround(seconds * plan.frameRate);
        graph = "[0:v:0]setpts=N/((" + inputRate + ")*TB),fps=" + rate + "," + fitFilter(w, h);
        std::string silenceFirst;
        if (const int offset = sound ? decoderOffset(soundCodec, muxer, sampleRate) : 0) {
            // Whole frames of silence under the first picture, held as long, come first: the decoder
            // plays the delay or loses the frame within them, and picture and sound start together.
            const long held = std::lround(std::ceil(std::abs(offset) * plan.frameRate / sampleRate));
            const long silence = std::lround(held * sampleRate / plan.frameRate) - std::max(offset, 0);
            plan.expectedFrames += held;
            silenceLead = held / plan.frameRate;
            graph += ",tpad=start=" + std::to_string(held) + ":start_mode=clone";
            silenceFirst = ",adelay=delays=" + std::to_string(silence) + "S:all=1";
        }
        if (sound && leadAudio)
            graph = "[0:a:0]asetpts=N/SR/TB,aresample=" + std::to_string(sampleRate) +
                    ",aformat=channel_layouts=" + layout + silenceFirst + "[aout];" + graph;
        else if (sound)
            graph = "anullsrc=r=" + std::to_string(sampleRate) + ":cl=" + layout +
                    ",atrim=end_sample=" + std::to_string(std::lround(seconds * sampleRate)) + "[aout];" + graph;
        args.insert(args.end(), {"-f", "concat", "-safe", "0", "-protocol_whitelist", "pipe,file", "-i",
                                 "pipe:" + std::to_string(ListDescriptor)});
        // The first row's chapter starts with the output; the silence in front belongs to it.
        for (std::size_t i = 1; i < starts.size(); ++i)
            starts[i] += silenceLead;
        addChapters(options, muxer, starts, seconds + silenceLead, plan);
    }
    graph += (options.aspect.empty() ? "" : ",setdar=" + options.aspect) + ",format=" + video.pixelFormat + "[vout]";
    args.insert(args.end(), {"-filter_complex", graph, "-map", "[vout]"});
    if (sound)
        args.insert(args.end(), {"-map", "[aout]"});

    if (intermediate) {
        args.insert(args.end(), std::begin(kIntermediateVideo), std::end(kIntermediateVideo));
    } else {
        args.insert(args.end(), {"-c:v", video.name});
        if (video.bitrate)
            args.insert(args.end(), {"-b:v", std::to_string(options.videoBitrate)});
        if (video.mpegFamily && options.macroblockDecision)
            args.insert(args.end(), {"-mbd", std::to_string(*options.macroblockDecision)});
        if (video.name == std::string("libx265"))
            args.insert(args.end(), {"-x265-params", "log-level=error"});
        // The tag players of the MP4 family look for.
        if (video.name == std::string("libx265") && (muxer == "mp4" || muxer == "mov"))
            args.insert(args.end(), {"-tag:v", "hvc1"});
        if (video.name == std::string("libvpx") || video.name == std::string("libvpx-vp9"))
            args.insert(args.end(), {"-deadline", "good", "-cpu-used", "4", "-row-mt", "1"});
    }

    if (options.audio == AudioEncoder::Mp3Lame && !intermediate) {
        args.insert(args.end(), {"-c:a", "libmp3lame"});
        const std::string kbits = std::to_string(options.lameBitrate) + "k";
        if (options.lameMode == LameMode::Vbr)
            args.insert(args.end(), {"-q:a", std::to_string(options.lameQuality)});
        else if (options.lameMode == LameMode::Cbr)
            args.insert(args.end(), {"-b:a", kbits});
        else
            args.insert(args.end(), {"-abr", "1", "-b:a", kbits});
    } else if (sound) {
        args.insert(args.end(), {"-c:a", soundCodec});
        if (audio->bitrate)
            args.insert(args.end(), {"-b:a", std::to_string(options.audioBitrate) + "k"});
    }
    if (sound)
        args.insert(args.end(), {"-ar", std::to_string(sampleRate), "-ac", std::to_string(channels)});

    // Where timestamps are whole frames (AVI), ffmpeg would move every picture by an encoder delay
    // rounded up to frames; the silence in front of a join stands in for it.
    if (!intermediate && sound && decoderOffset(soundCodec, muxer, sampleRate))
        args.insert(args.end(), {"-avoid_negative_ts", "disabled"});
    if (!plan.chapters.empty())
        args.insert(args.end(), {"-map_chapters", "1"});
    args.insert(args.end(), {"-f", muxer});
    if (!intermediate && (muxer == "mp4" || muxer == "mov"))
        args.insert(args.end(), {"-movflags", "+faststart"});
    args.push_back("-y");
    args.push_back("file:" + options.output);
    return plan;
}

bool readProgressLine(const std::string& line, Progress& progress) {
    const auto eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    const std::string key = line.substr(0, eq);
    const std::string value = line.substr(eq + 1);
    if (key == "frame") {
        progress.frame = std::atol(value.c_str());
    } else if (key == "out_time_us") {
        const double us = number(value);
        if (!std::isnan(us) && us >= 0)
            progress.seconds = us / 1e6;
    } else if (key == "progress") {
        progress.ended = value == "end";
        return true;
    }
    return false;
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
