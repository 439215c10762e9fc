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
    // Pictures.
    bool mpegFamily = false; // takes -mbd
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

// How many samples a player's decoder is off at the start of sound in `codec` (an encoder's or a
// decoder's name) in `muxer`: it plays the delay before the sound (positive), or loses the first
// frame (negative).
int decoderOffset(const std::string& codec, const std::string& muxer, int sampleRate);

} // namespace kelto
