#pragma once

#include "kelto/Options.h"

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace kelto {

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
    double sampleAspect = 1; // width of a sample over its height
    int rotation = 0;        // degrees the picture is turned when shown
    double frameRate = 0;
    std::string frameRateText; // as ffprobe wrote it, for example "30000/1001"
    // The rate the stream's times are counted in (ffprobe's r_frame_rate): steadier than the average,
    // which a container's edit of the start moves.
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
};

struct Media {
    double start = std::numeric_limits<double>::quiet_NaN();
    double duration = std::numeric_limits<double>::quiet_NaN();
    std::string formatName; // ffprobe's names of the container, for example "mov,mp4,m4a,3gp,3g2,mj2"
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

// The ffmpeg muxer for the output file's last extension; empty when kelto cannot write it.
std::string containerFor(const std::string& outputPath);

// Why the request cannot be written (unknown codec, a container that cannot hold the codecs, an
// extension kelto cannot write); empty when it can. Needs no probe.
std::string checkRequest(const Options& options);

// The most telling line of ffmpeg's error output, without its "[codec @ 0x...]" prefix.
std::string tellingLine(const std::string& errorOutput);

// One ffmpeg run: its arguments after the program name and what the output must then hold.
struct Plan {
    std::vector<std::string> arguments;
    // The list of files a joining run reads one after another, handed to ffmpeg as ListDescriptor;
    // empty for a conversion.
    std::string list;
    // The chapters of a join, as ffmpeg's metadata file, handed to ffmpeg as ChaptersDescriptor; empty
    // when there are none.
    std::string chapters;
    long expectedFrames = 0;
    double frameRate = 0;
    bool sound = false; // the output must hold sound
    // A clip of the reference's form that a join can read as it is: the intermediate is a link to it,
    // and no ffmpeg runs.
    std::string linkTo;
    std::string error; // the run cannot be made; nothing was started
};

// The descriptor on which ffmpeg finds a joining run's list.
constexpr int ListDescriptor = 3;

// The descriptor on which ffmpeg finds the chapters of a join, as ffmetadata.
constexpr int ChaptersDescriptor = 4;

// The ffmpeg run for `options` over the probed inputs (one Media per input, in order). A run with no
// video codec named converts its one input into Tessaly's intermediate form: H.264 and 16-bit sound,
// the picture exactly as long as it plays and the sound exactly as long as the picture. Any other run
// joins intermediates of one form, read one after another so that memory stays flat however many
// there are, and encodes them as the options say.
//
// Under -ovc copy, a run with -ref (`reference`, probed) makes the intermediate of a clip of the
// reference's form by copying its streams, and of any other clip by re-encoding it to exactly that
// form; a run without it joins such intermediates, copying the pictures.
Plan buildPlan(const Options& options, const std::vector<Media>& inputs, const Media* reference = nullptr);

// How `clip` differs from the form of `reference` in what a copied join needs equal, in words ("frame
// size 640x480, not 1280x720"); empty when it is of that form.
std::string formDifference(const Media& reference, const Media& clip);

// The muxer of a copying conversion's intermediate: QuickTime, which keeps every time exactly and the
// sound encoder's delay, where it holds the reference's codecs; Matroska otherwise.
std::string copyIntermediateMuxer(const Media& reference);

// One progress block of ffmpeg's -progress output, as far as it has been read.
struct Progress {
    long frame = 0;
    double seconds = 0;
    bool ended = false;
};

// Takes one line of ffmpeg's -progress output; true when the line closes a block.
bool readProgressLine(const std::string& line, Progress& progress);

// Why the finished output does not hold what it should; empty when it does.
std::string verdict(const Plan& plan, const Progress& progress, const Media& output, bool wantsAudio);

} // namespace kelto
