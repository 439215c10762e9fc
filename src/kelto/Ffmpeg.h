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
    bool attachedPicture = false; // a cover picture, not the film
    double start = std::numeric_limits<double>::quiet_NaN();
    double duration = std::numeric_limits<double>::quiet_NaN();
    int width = 0;
    int height = 0;
    double sampleAspect = 1; // width of a sample over its height
    int rotation = 0;        // degrees the picture is turned when shown
    double frameRate = 0;
    std::string frameRateText; // as ffprobe wrote it, for example "30000/1001"
    int sampleRate = 0;
    int channels = 0;
};

struct Media {
    double start = std::numeric_limits<double>::quiet_NaN();
    double duration = std::numeric_limits<double>::quiet_NaN();
    std::vector<Stream> streams;

    // The first stream of `type`; cover pictures do not count as video.
    const Stream* first(const std::string& type) const;
    // Where the picture ends, counted from the start ffmpeg gives the file; NaN when unknown.
    double videoEnd() const;
    // Whether the picture stream states its own length (else videoEnd is the file's length).
    bool videoLengthKnown() const;
    // Width over height of the picture as shown.
    double displayAspect() const;
    // How long the first stream of `type` lasts; the file's length when the stream does not say.
    double seconds(const std::string& type) const;
};

// The ffprobe arguments whose output parseProbe reads.
std::vector<std::string> probeArguments(const std::string& path);
Media parseProbe(const std::string& text);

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
    long expectedFrames = 0;
    // Of those, the frames of inputs whose picture has no length of its own (the file's length, which
    // its sound may stretch, stands in for it).
    long looseFrames = 0;
    double frameRate = 0;
    std::string error; // the run cannot be made; nothing was started
};

// The ffmpeg run for `options` over the probed inputs (one Media per input, in order). A run with
// no video codec named writes Tessaly's intermediate form.
Plan buildPlan(const Options& options, const std::vector<Media>& inputs);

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
