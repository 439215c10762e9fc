#pragma once

// What a request asks kelto to write, and whether it can be written before anything is probed.

#include "kelto/Options.h"
#include "protocol/Containers.h"

#include <string>

namespace kelto {

// The intermediate form of a row whose profile's pictures cannot be joined by copying (Codec::copyJoins):
// H.264 without B-frames at CRF 16 keeps an SSIM of 0.9995 against its source, and after the join's
// encode the same SSIM as one encode from the sources. CRF 12 gave that same final SSIM with a fifth to
// a quarter more bytes in the temp folder (97 against 80 MB a minute of 1280x720 test picture).
constexpr const char* IntermediateVideoCodec = "libx264";
inline const char* const IntermediateVideoQuality[] = {"-preset", "ultrafast", "-crf", "16"};
// Every intermediate's sound: 32-bit floating point samples as the clip's decoder gives them, stereo at
// 48000 Hz after a profile's conversion, in the first clip's rate and channels after a copying one. No
// encoder delay and no frames, so each intermediate's sound is exactly as long as its pictures and the
// next one starts where it ends; the join encodes them once.
constexpr const char* IntermediateSoundCodec = "pcm_f32le";
constexpr int IntermediateRate = 48000;
constexpr int IntermediateChannels = 2;

// The output file's last extension, lower case; empty when it has none.
std::string extensionOf(const std::string& path);

// The row of the container of the output's extension; none when kelto cannot write that extension.
const containers::Container* containerOf(const Options& options);

// The ffmpeg muxer a join writes the output with.
std::string muxerOf(const Options& options);

// The sound encoder a profile's join writes with; empty when it writes none.
std::string soundCodecName(const Options& options);

// Why the request cannot be written (unknown codec, a container that cannot hold the codecs, an
// extension kelto cannot write); empty when it can. Needs no probe.
std::string checkRequest(const Options& options);

} // namespace kelto
