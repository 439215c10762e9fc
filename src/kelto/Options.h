#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelto {

// The sound encoder named by -oac; Copy keeps the clips' own sound form.
enum class AudioEncoder { None, Mp3Lame, Lavc, Pcm, Copy };

enum class LameMode { Vbr, Cbr, Abr };

// One run as Tessaly asks for it, in MEncoder's option syntax and units.
struct Options {
    std::vector<std::string> inputs;
    std::string output;

    bool videoLavc = false;     // -ovc lavc
    bool videoCopy = false;     // -ovc copy: the clips' own pictures, not re-encoded
    std::string videoCodec;     // -lavcopts vcodec=; empty: kelto's intermediate form
    long videoBitrate = 800000; // bit/s; -lavcopts vbitrate= (kbit/s up to 16000)
    std::optional<int> macroblockDecision;
    std::string aspect; // "num/den" or a decimal; empty keeps the scaled picture's shape

    AudioEncoder audio = AudioEncoder::None;
    std::string audioCodec = "mp2"; // -lavcopts acodec=
    int audioBitrate = 224;         // kbit/s; -lavcopts abitrate=
    LameMode lameMode = LameMode::Vbr;
    int lameQuality = 4;   // -lameopts q=
    int lameBitrate = 128; // -lameopts br=, kbit/s

    std::string frameRate;     // -ofps as given, which only a conversion takes; empty keeps the input's rate
    std::optional<int> width;  // -vf scale=W[:H]
    std::optional<int> height; // absent: follows the picture's display shape
    std::optional<int> channels;
    std::optional<int> sampleRate; // absent also for "-srate" given without a value

    // -loudness: the integrated loudness in LUFS each input is brought to at the join, measured while
    // it is converted; absent: the sound as recorded.
    std::optional<double> loudness;
    // -joins fade: each junction fades through black, in the conversions on either side of it.
    bool fadeJoins = false;
    // -row I/N: a conversion's row, counted from 1, of the job's N rows; 0 when not given.
    int row = 0;
    int rows = 0;
    // -measured, once per input of a join in order: its integrated loudness as its conversion measured
    // it, absent where it is silent ("none").
    std::vector<std::optional<double>> measured;

    // -ref: the clip whose streams a copying conversion matches; a copying run without it joins.
    std::string reference;
    // -chapter, once per input of a join in order: the title of the chapter that input begins.
    std::vector<std::string> chapters;
    // -identify: name the one input's codecs in a "Codecs:" line, and write nothing.
    bool identify = false;
};

// Whether the run converts one input into an intermediate (-ofps given, or no video codec named, or
// -ref under -ovc copy) rather than joining intermediates.
bool converts(const Options& options);

struct ParseResult {
    Options options;
    std::string error; // empty when the arguments were understood
};

// Reads the arguments after the program name. Only what Tessaly writes is understood; anything else
// is an error that names it.
ParseResult parseArguments(const std::vector<std::string>& arguments);

// A frame rate as -ofps or a probe writes it ("30", "29.97", "30000/1001"); 0 when it is not one.
double parseRate(const std::string& text);

} // namespace kelto
