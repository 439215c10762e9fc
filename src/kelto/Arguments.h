#pragma once

// The small pieces of ffmpeg arguments the plans are built from, and the one rule for the rate of a
// stream's pictures.

#include "kelto/Codecs.h"
#include "kelto/Options.h"
#include "kelto/Probe.h"

#include <optional>
#include <string>
#include <vector>

namespace kelto {

using Arguments = std::vector<std::string>;

// Appends `piece` to `arguments`.
void add(Arguments& arguments, const Arguments& piece);

// What every run starts with: no banner, no questions, errors only, and its progress on its output ten
// times a second.
Arguments runStart();

// One file, probed as `media`, read from `from` seconds on, its sound decoded as players decode it.
Arguments fileInput(const std::string& path, const Media& media, double from = 0);

// The files of a join's list on ListDescriptor, read one after another.
Arguments concatInput();

// One entry of that list: the file, and how long it lasts where that is given.
std::string listEntry(const std::string& path, std::optional<double> duration = std::nullopt);

// The chapters of a join on ChaptersDescriptor.
Arguments chaptersInput();

// How every join starts: the run's start, the list of its files, and its chapters where it has them.
Arguments joinStart(bool chapters);

// The end of every run: the chapters where it has them, the muxer, the index in front where
// `fastStart` (a finished QuickTime file, which players may stream), and the output, replaced.
Arguments outputTail(const std::string& muxer, bool chapters, bool fastStart, const std::string& path);

// An intermediate's tag `name` (SoundFormTag, PictureFormTag) of `value`, as `muxer` keeps it.
Arguments intermediateTag(const std::string& name, const std::string& value, const std::string& muxer);

struct PictureRate {
    double value = 0;
    std::string text; // as ffmpeg takes it, for example "30000/1001"
};

// The rate of a stream's pictures.
PictureRate pictureRate(const Stream& video);

// A profile's encoding of the pictures with `codec`; `quickTime` where the output is of the MP4 family.
Arguments pictureEncoding(const Codec& codec, const Options& options, bool quickTime);

// A profile's encoding of the sound with `codec` (LAME's modes for -oac mp3lame) at `rate` with
// `channels`.
Arguments soundEncoding(const Codec& codec, const Options& options, int rate, int channels);

// The encoding of sound in the form of `audio`, a copying job's reference, with `channels` channels.
Arguments soundEncoding(const Codec& codec, const Stream& audio, int channels);

} // namespace kelto
