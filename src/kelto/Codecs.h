#pragma once

// Every codec kelto encodes, one row each: what a profile may name and what it takes, and how a clip
// is remade in the form of a copying job's reference.

#include "kelto/Probe.h"

#include <string>
#include <vector>

namespace kelto {

struct Codec {
    const char* encoder; // ffmpeg's encoder, as -lavcopts names it
    const char* decoded; // the codec it writes, as ffprobe names it
    bool video;
    bool offered; // a profile may name it
    bool bitrate; // takes a bitrate
    // Whether pictures encoded alike with it, one clip at a time, join by copying: each row is then
    // converted straight into it and the join copies them; else rows are converted into the
    // intermediate form and the join encodes them.
    bool copyJoins = false;
    // Pictures.
    bool mpegFamily = false; // takes -mbd
    // The code AVI names its pictures by, where an intermediate of another container names them otherwise.
    const char* aviTag = nullptr;
    const char* pixelFormat = "yuv420p";
    int align = 2; // width and height must be multiples of it
    // What every profile's encode with it takes.
    std::vector<std::string> options = {};
    // Whether a clip of another form is remade in this codec for a copied join, and the quality that
    // keeps it close to the clip.
    bool remakes = true;
    std::vector<std::string> remakeQuality = {};
    // Sound.
    int maxChannels = 8;
    std::vector<int> rates = {}; // empty: any common rate
};

// The video or sound encoder a profile may name; none when it names another.
const Codec* profileVideoCodec(const std::string& encoder);
const Codec* profileSoundCodec(const std::string& encoder);

// The encoder that remakes a clip in `decoded` (as ffprobe names a codec); none when kelto cannot.
const Codec* remakerOf(const std::string& decoded);

// The rate the codec (and the container) can take that is nearest above `wanted`.
int fittingRate(int wanted, const Codec& codec, const std::string& muxer);

// The channel layout ffmpeg names for `channels` (mono to 7.1).
std::string channelLayout(int channels);

// The standard MPEG-1/2 picture rate nearest `rate`: `asked` when it is one.
std::string mpegRate(double rate, const std::string& asked);

// The largest multiple of `align` that the size holds, so the frame never outgrows the size asked for.
int aligned(double size, int align);

// The options that make an H.264 encoder write the profile and level of `video`.
std::vector<std::string> h264Form(const Stream& video);

// How many samples of encoder delay a player plays before sound in `codec` (an encoder's name) in
// `muxer`, where the container cannot say that they are there.
int decoderOffset(const std::string& codec, const std::string& muxer);

// Whether pictures in `decoded` (as ffprobe names a codec) joined by copying meet their setup in the
// stream itself, so that clips whose setups differ can follow one another.
bool setupInStream(const std::string& decoded);

// The options that put an intermediate's setup in `decoded` into its stream where the container keeps
// it apart; none for other codecs.
std::vector<std::string> setupIntoStream(const std::string& decoded);

} // namespace kelto
