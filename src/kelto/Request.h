#pragma once

// What a request asks kelto to write, and whether it can be written before anything is probed.

#include "kelto/Options.h"
#include "protocol/Containers.h"

#include <string>

namespace kelto {

// The intermediate form: H.264 without B-frames at CRF 16 keeps an SSIM of 0.9995 against its
// source, and after the final encode the same SSIM as one encode from the sources. CRF 12 gave that
// same final SSIM with a fifth to a quarter more bytes in the temp folder (97 against 80 MB a
// minute of 1280x720 test picture). The sound is 16-bit samples: no encoder delay and no frames, so
// each intermediate's sound is exactly as long as its picture and the next one starts where it ends
// (11 MB a minute more than MP3: 86 against 75 MB a minute of 1280x720 test picture with sound). It is
// QuickTime data whatever its name: it keeps every time exactly, so intermediates follow one another
// without a gap.
constexpr const char* IntermediateVideoCodec = "libx264";
inline const char* const IntermediateVideoQuality[] = {"-preset", "ultrafast", "-crf", "16"};
constexpr const char* IntermediateSoundCodec = "pcm_s16le";
constexpr const char* IntermediateContainer = "mov";
// A copying conversion's sound: samples as the clip's decoder gives them, before the join encodes them
// once in the reference's form.
constexpr const char* IntermediateCopySoundCodec = "pcm_f32le";
constexpr int IntermediateRate = 48000;
constexpr int IntermediateChannels = 2;

// The output file's last extension, lower case; empty when it has none.
std::string extensionOf(const std::string& path);

// The row of the container a run that encodes (not -ovc copy) writes: the intermediate's for a
// conversion, else the output's extension's; none when kelto cannot write that extension.
const containers::Container* containerOf(const Options& options);

// The ffmpeg muxer the run writes with.
std::string muxerOf(const Options& options);

// The video and sound encoders the run writes with; the sound's empty when it writes none.
std::string videoCodecName(const Options& options);
std::string soundCodecName(const Options& options);

// Why the request cannot be written (unknown codec, a container that cannot hold the codecs, an
// extension kelto cannot write); empty when it can. Needs no probe.
std::string checkRequest(const Options& options);

} // namespace kelto
