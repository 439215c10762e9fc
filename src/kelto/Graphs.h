#pragma once

// The filter graphs of the plans: how pictures are timed, fitted and turned, and sound is timed, as
// text for ffmpeg's -filter_complex.

#include "kelto/Probe.h"

#include <optional>
#include <string>
#include <vector>

namespace kelto {

// The form of the sound a graph makes.
struct SoundForm {
    int rate = 0;
    std::string layout; // "stereo", "5.1", ...
};

// Scales a picture of any size and sample shape inside W x H with its shown shape kept, on black.
std::string fitFilter(int width, int height);

// Turns an upright picture back the way a stream of `rotation` stores its pictures, which players then
// turn by its rotation (as ffprobe states it: 90 is shown turned a quarter anticlockwise).
std::string unturn(int rotation);

// A sample shape as setsar takes it.
std::string sarText(double sar);

// Where a conversion takes its input from: where its picture or its sound first plays, never before
// the file's start.
double playStart(const Media& input);

// How many pictures at `rate` a conversion of `input` holds: as long as its picture plays, or its
// sound where that goes on markedly longer.
long conversionFrames(const Media& input, double rate);

// The sound of one conversion: exactly `samples` long, from the file's start (silence where the
// sound starts late or ends early), or silence where the input has none, then `tail`; labelled [aout].
std::string conversionSound(const Media& input, const SoundForm& form, long samples, const std::string& tail = {});

// The input as a player shows it, from its playStart: the first picture shown from there on, the last
// one held while the sound goes on, `frames` pictures at `rate`, and the sound (of `sound`'s form)
// exactly as long, then `soundTail`. The graph up to the picture's `fit`, without its output label.
std::string conversionGraph(const Media& input, const std::string& rate, long frames, const std::string& fit,
                            const std::optional<SoundForm>& sound, const std::string& soundTail = {});

// What a conversion appends to its sound to measure its integrated loudness (ITU-R BS.1770 with its
// gating, as ffmpeg's ebur128 measures it), written to `descriptor` as ffmpeg goes.
std::string loudnessMeasure(int descriptor);

// How long a fade through black at a junction takes, on either side of it.
constexpr double FadeSeconds = 0.25;

// The fades of a row `seconds` long: up from black at its start where `in`, down to black at its end
// where `out`; for its picture, and for its sound over the same time.
std::string pictureFades(double seconds, bool in, bool out);
std::string soundFades(double seconds, bool in, bool out);

// What a join does to its sound, after its samples are counted, to bring each row to `target` LUFS: one
// constant gain per row (rows start at `starts`, in seconds; a row measured at or below -70 LUFS, or not
// measured, keeps its level), then a limiter that holds the true peak below -1 dBTP, at `rate`.
std::string levelling(const std::vector<double>& starts, const std::vector<std::optional<double>>& measured,
                      double target, int rate);

// Silence of `form`, `samples` long, labelled [aout].
std::string silence(const SoundForm& form, long samples);

// The pictures of a join's intermediates, which count at `inputRate`, one after another at `rate`
// with `fit`.
std::string joinPicture(const std::string& inputRate, const std::string& rate, const std::string& fit);

// The sound of a join's intermediates, one sample after another, then `level` (levelling, or nothing),
// in `form`, without its first `skip` samples; labelled [aout].
std::string joinSound(const SoundForm& form, long skip, const std::string& level);

} // namespace kelto
