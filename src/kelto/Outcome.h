#pragma once

// The outcome of a run: ffmpeg's progress lines, the verdict on what it wrote, and the telling line of
// its errors.

#include "kelto/Plan.h"
#include "kelto/Probe.h"

#include <optional>
#include <string>

namespace kelto {

// The most telling line of ffmpeg's error output, without its "[codec @ 0x...]" prefix.
std::string tellingLine(const std::string& errorOutput);

// One progress block of ffmpeg's -progress output, as far as it has been read.
struct Progress {
    long frame = 0;
    double seconds = 0;
    bool ended = false;
};

// Takes one line of ffmpeg's -progress output; true when the line closes a block.
bool readProgressLine(const std::string& line, Progress& progress);

// The integrated loudness in LUFS a run measured, from what it wrote on MeasureDescriptor (ametadata's
// lines, the last "lavfi.r128.I=" the whole sound's); none when it holds no measure.
std::optional<double> integratedLoudness(const std::string& measured);

// Why the finished output does not hold what it should; empty when it does.
std::string verdict(const Plan& plan, const Progress& progress, const Media& output, bool wantsAudio);

} // namespace kelto
