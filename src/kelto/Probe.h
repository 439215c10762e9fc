#pragma once

// The probe model: what ffprobe tells about a file, and the reading of its output.

#include <limits>
#include <string>
#include <vector>

namespace kelto {

// A rate above this is a time base, not a rate of pictures.
constexpr double MaxPictureRate = 240;

// What ffprobe tells about one file (times in seconds, NaN when unknown).
struct Stream {
    int index = 0;                // in its file, as ffmpeg's input stream specifiers count
    std::string type;             // "video", "audio", ...
    std::string codec;            // the decoder's name, for example "h264"
    bool attachedPicture = false; // a cover picture, not the film
    double start = std::numeric_limits<double>::quiet_NaN();
    double duration = std::numeric_limits<double>::quiet_NaN(); // as the container states it
    // Where its first packet that plays starts and its last packet ends, as the packets tell
    // (containers misstate lengths); NaN when none was read.
    double begin = std::numeric_limits<double>::quiet_NaN();
    double end = std::numeric_limits<double>::quiet_NaN();
    int packets = 0;
    long declaredFrames = 0; // the pictures the container's header promises; 0 when it names none
    double decodeLead = 0;   // how long pictures are shown after they are decoded
    int width = 0;
    int height = 0;
    double sampleAspect = 1;   // width of a sample over its height
    int rotation = 0;          // degrees the picture is turned when shown
    double frameRate = 0;      // the average (ffprobe's avg_frame_rate), else r_frame_rate
    std::string frameRateText; // as ffprobe wrote it, for example "30000/1001"
    // The rate the stream's times are counted in (ffprobe's r_frame_rate; 0 above MaxPictureRate):
    // steadier than the average, which a container's edit of the start moves.
    double baseRate = 0;
    std::string baseRateText;
    int sampleRate = 0;
    int channels = 0;
    // What a copied join needs equal besides the above, as ffprobe names them.
    std::string profile;     // "High", "LC", ...
    int level = 0;           // H.264: 31 for 3.1
    std::string pixelFormat; // "yuv420p"
    std::string timeBase;    // "1/15360"
    std::string channelLayout;
    long bitRate = 0; // bit/s; 0 when unknown
    // A hash of the codec's setup that the container keeps apart from the stream (its parameter sets,
    // ffprobe's extradata_hash); empty when there is none.
    std::string setup;
    int reorder = 0; // how many pictures are decoded ahead of their showing (ffprobe's has_b_frames)
};

// The tags in which an intermediate tells the join what it was made for (Matroska writes them in
// capitals): a copying conversion's names the form its sound takes in the join ("aac 192000": the
// codec, as ffprobe names it, and its bitrate); a profile's conversion names the form of its pictures,
// which the join copies where it asks for that form.
constexpr const char* SoundFormTag = "kelto_sound";
constexpr const char* PictureFormTag = "kelto_pictures";

struct Media {
    double start = std::numeric_limits<double>::quiet_NaN();
    double duration = std::numeric_limits<double>::quiet_NaN();
    std::string formatName;  // ffprobe's names of the container, for example "mov,mp4,m4a,3gp,3g2,mj2"
    std::string soundForm;   // the SoundFormTag of an intermediate; empty elsewhere
    std::string pictureForm; // the PictureFormTag of an intermediate; empty elsewhere
    std::vector<Stream> streams;

    // The first stream of `type`; cover pictures do not count as video.
    const Stream* first(const std::string& type) const;
    // Where the first stream of `type` ends, counted from the file's start as ffmpeg plays it: as its
    // packets say when they were read, else as the container states; NaN when unknown.
    double end(const std::string& type) const;
    // Where the first stream of `type` starts to play, counted the same way; NaN when its packets were
    // not read.
    double begin(const std::string& type) const;
    // Width over height of the picture as shown.
    double displayAspect() const;
    // How long the first stream of `type` lasts; the file's length when the stream does not say.
    double seconds(const std::string& type) const;
};

// The ffprobe arguments whose output parseProbe reads.
std::vector<std::string> probeArguments(const std::string& path);
Media parseProbe(const std::string& text);
// The ffprobe arguments that list every packet of a file, one line each, for readPacket.
std::vector<std::string> packetArguments(const std::string& path);
// Takes one line of the packet list into the ends of `media`'s streams.
void readPacket(const std::string& line, Media& media);

} // namespace kelto
