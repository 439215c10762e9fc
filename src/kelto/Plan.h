#pragma once

// The plans: the one ffmpeg run that does what a request asks, over its probed inputs.

#include "kelto/Options.h"
#include "kelto/Probe.h"

#include <string>
#include <vector>

namespace kelto {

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
    // The run measures the integrated loudness of its sound, as ffmpeg's lines of it on
    // MeasureDescriptor (integratedLoudness reads them).
    bool measures = false;
    std::string error; // the run cannot be made; nothing was started
};

// The descriptor on which ffmpeg finds a joining run's list.
constexpr int ListDescriptor = 3;

// The descriptor on which ffmpeg finds the chapters of a join, as ffmetadata.
constexpr int ChaptersDescriptor = 4;

// The descriptor on which a conversion's ffmpeg writes the loudness of its sound as it measures it.
constexpr int MeasureDescriptor = 5;

// The ffmpeg run for `options` over the probed inputs (one Media per input, in order). A run with no
// video codec named converts its one input into Tessaly's intermediate form: H.264 and 16-bit sound,
// the picture exactly as long as it plays and the sound exactly as long as the picture. Any other run
// joins intermediates of one form, read one after another so that memory stays flat however many
// there are, and encodes them as the options say.
//
// Under -ovc copy, a run with -ref (`reference`, probed) makes the intermediate of a clip: its
// pictures copied where they are of the reference's form, else re-encoded to exactly that form, and
// its sound decoded, exactly as long as its pictures; a run without it joins such intermediates,
// copying the pictures and encoding the sound once in the reference's form.
Plan buildPlan(const Options& options, const std::vector<Media>& inputs, const Media* reference = nullptr);

// The runs of -ovc copy, as buildPlan chooses them: a copying conversion (with -ref) and a copying join.
Plan copyConversionPlan(const Options& options, const std::vector<Media>& inputs, const Media* reference);
Plan copyJoinPlan(const Options& options, const std::vector<Media>& inputs);

// The muxer of a copying conversion's intermediate: QuickTime, which keeps every time exactly, where
// it holds the reference's pictures; Matroska otherwise.
std::string copyIntermediateMuxer(const Media& reference);

} // namespace kelto
