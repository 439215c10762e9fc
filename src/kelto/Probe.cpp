/*
 * Turns ffprobe's output into a Media model. probeArguments asks for flat key=value lines, and
 * parseProbe reads them into the file's format fields and one Stream per stream index.
 * packetArguments asks for one compact line per packet. Each line passed to readPacket widens the
 * begin and end of an already parsed stream with that index, so parseProbe's result must exist
 * before any packets are read. Media's accessors pick the first stream of a type that is not a
 * cover picture and report its times counted from the file's start time.
 */
#include "kelto/Probe.h"

#include "kelto/Numbers.h"
#include "kelto/Options.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace kelto {

namespace {

// "HH:MM:SS.fraction", as Matroska keeps a stream's length.
double clockSeconds(const std::string& text) {
    // Reads the three fields in order, so "01:02:03.5" gives 3600 + 120 + 3.5 = 3723.5; text with
    // fewer than three readable fields gives NaN.
    int hours = 0;
    int minutes = 0;
    double seconds = 0;
    if (std::sscanf(text.c_str(), "%d:%d:%lf", &hours, &minutes, &seconds) != 3)
        return kNaN;
    return hours * 3600.0 + minutes * 60.0 + seconds;
}

} // namespace

const Stream* Media::first(const std::string& type) const {
    for (const Stream& stream : streams)
        if (stream.type == type && !stream.attachedPicture)
            return &stream;
    return nullptr;
}

// Subtracts the file's start, taken as 0 when unknown, from the packet-read end when there is one,
// else from the stream's own start plus its stated duration.
double Media::end(const std::string& type) const {
    const Stream* stream = first(type);
    if (!stream)
        return kNaN;
    // ffmpeg counts every stream from the file's start.
    const double origin = std::isnan(start) ? 0 : start;
    // With a file start of 1.4 and packets ending at 11.4 this gives 10.
    if (!std::isnan(stream->end))
        return stream->end - origin;
    // A stream start of 1.5 and a duration of 8 give 1.5 + 8 - 1.4 = 8.1. With no stream start the
    // file start cancels out and the result is the bare duration, which is NaN when that is
    // unknown too.
    return (std::isnan(stream->start) ? origin : stream->start) + stream->duration - origin;
}

double Media::begin(const std::string& type) const {
    const Stream* stream = first(type);
    // NaN whenever no playing packet was read, since Stream::begin starts as NaN and only
    // readPacket sets it.
    return stream ? stream->begin - (std::isnan(start) ? 0 : start) : kNaN;
}

double Media::displayAspect() const {
    const Stream* video = first("video");
    // Without a picture of known size the shape falls back to 4:3.
    if (!video || video->width <= 0 || video->height <= 0)
        return 4.0 / 3.0;
    // A sample aspect that is not positive counts as square samples.
    const double sar = video->sampleAspect > 0 ? video->sampleAspect : 1;
    // 720x576 with samples of 16/15 gives 720 * 16/15 / 576 = 4/3.
    const double aspect = video->width * sar / video->height;
    // A quarter turn either way (90, -90, 270) swaps the sides, so 1920x1080 turned 90 degrees
    // gives 1080/1920 = 0.5625; a turn of 180 keeps them.
    return std::abs(video->rotation) % 180 == 90 ? 1 / aspect : aspect;
}

double Media::seconds(const std::string& type) const {
    const Stream* stream = first(type);
    // Falls back to the file's duration, which may itself be NaN, when there is no such stream or
    // the stream states no duration.
    return stream && !std::isnan(stream->duration) ? stream->duration : duration;
}

namespace {

std::string lowerCase(std::string text) {
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The intermediate's tags, as each container writes them.
std::string tagNames() {
    std::string names;
    // Gives each tag as defined and in capitals, comma-joined as
    // kelto_sound,KELTO_SOUND,kelto_pictures,KELTO_PICTURES, so ffprobe shows whichever spelling
    // the container kept.
    for (const std::string tag : {SoundFormTag, PictureFormTag}) {
        std::string upper = tag;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        names += (names.empty() ? "" : ",") + tag + "," + upper;
    }
    return names;
}

} // namespace

// The fields listed here are the keys parseProbe matches. -show_data_hash MD5 is what fills
// extradata_hash, and flat output writes each value as a dotted key=value line. The file: prefix
// makes ffprobe open the path as a local file even when it contains a colon.
std::vector<std::string> probeArguments(const std::string& path) {
    return {"-v",
            "error",
            "-show_entries",
            "format=start_time,duration,format_name:stream=codec_type,codec_name,start_time,duration,nb_frames,"
            "width,height,sample_aspect_ratio,r_frame_rate,avg_frame_rate,sample_rate,channels,profile,level,"
            "pix_fmt,time_base,channel_layout,bit_rate,extradata_hash,has_b_frames:"
            "stream_tags=rotate,DURATION:stream_side_data=rotation:"
            "stream_disposition=attached_pic:format_tags=" +
                tagNames(),
            "-show_data_hash",
            "MD5",
            "-of",
            "flat",
            "file:" + path};
}

Media parseProbe(const std::string& text) {
    Media media;
    // Keyed by the index in each key, so streams come out in index order however the lines arrive,
    // and only indexes that appear in some line exist.
    std::map<int, Stream> streams;
    std::string::size_type at = 0;
    while (at < text.size()) {
        auto end = text.find('\n', at);
        // A last line without a newline is still read.
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        std::string value = line.substr(eq + 1);
        // Flat output quotes string values; the quotes are stripped so the comparisons below see
        // the bare text.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (key == "format.start_time") {
            media.start = number(value);
        } else if (key == "format.duration") {
            media.duration = number(value);
        } else if (key == "format.format_name") {
            media.formatName = value;
        } else if (key.rfind("format.tags.", 0) == 0) {
            // 12 skips "format.tags."; lower-casing lets Matroska's capital tags match the tag
            // constants.
            const std::string tag = lowerCase(key.substr(12));
            if (tag == SoundFormTag)
                media.soundForm = value;
            else if (tag == PictureFormTag)
                media.pictureForm = value;
        } else if (key.rfind("streams.stream.", 0) == 0) {
            // 15 skips "streams.stream."; the rest is "<index>.<field>", where the field may
            // itself be dotted, as in tags.DURATION.
            const std::string rest = key.substr(15);
            const auto dot = rest.find('.');
            if (dot == std::string::npos)
                continue;
            const int index = std::atoi(rest.substr(0, dot).c_str());
            // The first line naming an index creates its Stream.
            Stream& s = streams[index];
            s.index = index;
            const std::string field = rest.substr(dot + 1);
            // Checked before the chain below, so an r_frame_rate line also reaches the frame-rate
            // branch. A rate above MaxPictureRate, such as 90000/1, leaves baseRate at 0.
            if (const double rate = parseRate(value); field == "r_frame_rate" && rate > 0 && rate <= MaxPictureRate) {
                s.baseRate = rate;
                s.baseRateText = value;
            }
            // In this chain, Matroska's clock-form tags.DURATION fills the duration only if none
            // is set when it is read. Rotation is taken from the rotate tag or from any field path
            // containing ".rotation", since side data nests under its own index.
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
                // "16:15" becomes "16/15" for parseRate.
                std::replace(value.begin(), value.end(), ':', '/');
                s.sampleAspect = parseRate(value);
            } else if (field == "tags.rotate" || field.find(".rotation") != std::string::npos)
                s.rotation = std::atoi(value.c_str());
            else if ((field == "avg_frame_rate" || (field == "r_frame_rate" && s.frameRate <= 0)) &&
                     parseRate(value) > 0) {
                // Reached for avg_frame_rate always, and for r_frame_rate only while no rate is
                // set. A value that does not parse as positive is skipped either way, leaving the
                // other.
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
            else if (field == "extradata_hash")
                s.setup = value;
            else if (field == "has_b_frames")
                s.reorder = std::atoi(value.c_str());
            else if (field == "bit_rate")
                s.bitRate = std::atol(value.c_str());
        }
    }
    // Copied out in ascending index order.
    for (auto& [index, stream] : streams)
        media.streams.push_back(stream);
    return media;
}

// Compact output gives lines such as packet|stream_index=0|pts_time=...|size=..., which readPacket
// splits on '|'.
std::vector<std::string> packetArguments(const std::string& path) {
    return {"-v",  "error",   "-show_entries", "packet=stream_index,pts_time,dts_time,duration_time,size",
            "-of", "compact", "file:" + path};
}

void readPacket(const std::string& line, Media& media) {
    std::map<std::string, std::string> fields;
    std::string::size_type at = 0;
    // The <= lets a field after the last '|' be read; the loop ends once at passes the size.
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
    // Lines other than packet records, or records without a stream index, change nothing.
    if (line.rfind("packet|", 0) != 0 || !fields.count("stream_index"))
        return;
    const int index = std::atoi(fields["stream_index"].c_str());
    // A packet whose index names no parsed stream is dropped.
    for (Stream& stream : media.streams) {
        if (stream.index != index)
            continue;
        // A packet without a presentation time of its own (the pictures within a run of an MPEG program
        // stream) is shown as long after it is decoded as the ones that have one.
        double time = number(fields["pts_time"]);
        const double decoded = number(fields["dts_time"]);
        // decodeLead keeps the largest pts - dts seen. A pts of 0.08 with a dts of 0 gives a lead
        // of 0.08, so a later packet with only a dts of 1.0 is placed at 1.08.
        if (!std::isnan(time) && !std::isnan(decoded))
            stream.decodeLead = std::max(stream.decodeLead, time - decoded);
        else if (std::isnan(time))
            time = decoded + stream.decodeLead;
        double length = number(fields["duration_time"]);
        // Without a stated length, a video packet lasts one frame at the stream's rate, 0.04 s at
        // 25 fps; any other packet, or video of unknown rate, lasts 0.
        if (std::isnan(length))
            length = stream.type == "video" && stream.frameRate > 0 ? 1 / stream.frameRate : 0;
        // Packets with neither time are skipped entirely and are not even counted.
        if (std::isnan(time))
            continue;
        // The negated test also takes the first packet while end is NaN, and end only ever grows.
        if (!(time + length <= stream.end))
            stream.end = time + length;
        // An empty picture holds a place (AVI); every packet of sound plays, WMA's first frame too, as
        // kelto decodes it (soundAsPlayed).
        const bool plays = stream.type != "video" || std::atol(fields["size"].c_str()) > 0;
        // Every timed packet counts, empty pictures included.
        ++stream.packets;
        // The same NaN-proof test means begin only shrinks, to the earliest packet that plays.
        if (plays && !(time >= stream.begin))
            stream.begin = time;
    }
}

} // namespace kelto
