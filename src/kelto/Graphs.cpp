#include "kelto/Graphs.h"

#include "kelto/Numbers.h"
#include "kelto/Options.h"

#include <algorithm>
#include <cmath>

namespace kelto {

namespace {

// Sound that outlasts its picture by more than this holds the last picture until it ends; a shorter
// tail is an encoder's padding (two WMA frames at 44100 Hz: 93 ms) and ends with the picture.
constexpr double kHeldSoundMinimum = 0.15;

} // namespace

std::string fitFilter(int width, int height) {
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    const std::string wider = "gt(dar," + w + "/" + h + ")";
    return "scale=w='if(" + wider + "," + w + ",max(2,2*round(" + h + "*dar/2)))':h='if(" + wider + ",max(2,2*round(" +
           w + "/dar/2))," + h + ")',setsar=1,pad=" + w + ":" + h + ":(ow-iw)/2:(oh-ih)/2,setsar=1";
}

std::string unturn(int rotation) {
    switch (((rotation % 360) + 360) % 360) {
    case 90:
        return ",transpose=clock";
    case 270:
        return ",transpose=cclock";
    case 180:
        return ",hflip,vflip";
    default:
        return {};
    }
}

std::string sarText(double sar) {
    const long num = std::lround(sar * 1000);
    return std::to_string(num) + "/1000";
}

double playStart(const Media& input) {
    return std::max(0.0, std::fmin(input.begin("video"), input.begin("audio")));
}

namespace {

// How long the picture of a conversion plays, and how long its sound is heard, from its playStart.
std::pair<double, double> playLengths(const Media& input) {
    const double origin = playStart(input);
    return {input.end("video") - origin, input.end("audio") - origin};
}

} // namespace

long conversionFrames(const Media& input, double rate) {
    const auto [picture, heard] = playLengths(input);
    const double length = heard - picture > kHeldSoundMinimum ? heard : picture;
    return std::max(1L, std::lround(length * rate));
}

std::string silence(const SoundForm& form, long samples) {
    return "anullsrc=r=" + std::to_string(form.rate) + ":cl=" + form.layout +
           ",atrim=end_sample=" + std::to_string(samples) + "[aout]";
}

std::string conversionSound(const Media& input, const SoundForm& form, long samples, const std::string& tail) {
    const std::string length = std::to_string(samples);
    const Stream* audio = input.first("audio");
    const std::string sound = !audio || !(input.end("audio") > 0)
                                  ? silence(form, samples)
                                  : "[0:" + std::to_string(audio->index) + "]aresample=" + std::to_string(form.rate) +
                                        ":async=1:first_pts=0,aformat=channel_layouts=" + form.layout +
                                        ",apad=whole_len=" + length + ",atrim=end_sample=" + length + "[aout]";
    return sound.substr(0, sound.size() - 6) + tail + "[aout]";
}

std::string loudnessMeasure(int descriptor) {
    // The file's name escaped for the filter's option, and again for the graph.
    return ",ebur128=metadata=1,ametadata=mode=print:key=lavfi.r128.I:file=pipe\\\\:" + std::to_string(descriptor);
}

namespace {

// `filter` (fade or afade) in at the start and out at the end of `seconds`, as asked.
std::string fades(const std::string& filter, double seconds, bool in, bool out) {
    const std::string length = ":d=" + decimal(FadeSeconds, 3);
    return (in ? "," + filter + "=t=in" + length : std::string()) +
           (out ? "," + filter + "=t=out:st=" + decimal(std::max(0.0, seconds - FadeSeconds)) + length : std::string());
}

} // namespace

std::string pictureFades(double seconds, bool in, bool out) {
    return fades("fade", seconds, in, out);
}

std::string soundFades(double seconds, bool in, bool out) {
    return fades("afade", seconds, in, out);
}

std::string levelling(const std::vector<double>& starts, const std::vector<std::optional<double>>& measured,
                      double target, int rate) {
    // Silence and near silence is gated out of the measure; raising it would raise its noise.
    constexpr double Gated = -70;
    // A peak between samples after a lossy encoder can stand 0.5 dB above the samples' own: limited at
    // four times the rate to -1.5 dBFS, it stays at or below -1 dBTP.
    constexpr double Limit = 0.8414;
    // Each row's gain from where its first sample lies, half a sample early against rounding.
    std::string gains;
    for (std::size_t i = starts.size(); i-- > 0;) {
        const double gain = i < measured.size() && measured[i] && *measured[i] > Gated
                                ? std::pow(10.0, (target - *measured[i]) / 20)
                                : 1.0;
        gains = gains.empty() ? decimal(gain)
                              : "if(lt(t\\," + decimal(starts[i + 1] - 0.5 / rate, 9) + ")\\," + decimal(gain) + "\\," +
                                    gains + ")";
    }
    return "volume=eval=frame:volume=" + gains + ",aresample=" + std::to_string(rate * 4) +
           ",alimiter=limit=" + decimal(Limit, 4) +
           ":attack=1:release=50:level=disabled,aresample=" + std::to_string(rate);
}

std::string conversionGraph(const Media& input, const std::string& rate, long frames, const std::string& fit,
                            const std::optional<SoundForm>& sound, const std::string& soundTail) {
    const double frameRate = parseRate(rate);
    const double picture = playLengths(input).first;
    const double held = frames / frameRate - picture + 2 / frameRate;
    std::string graph =
        "[0:" + std::to_string(input.first("video")->index) + "]fps=" + rate +
        ":start_time=0,tpad=stop_mode=clone:" + "stop_duration=" + decimal(std::max(held, 2 / frameRate)) +
        ",trim=end_frame=" + std::to_string(frames) + "," + fit;
    if (sound)
        graph = conversionSound(input, *sound, std::lround(frames * sound->rate / frameRate), soundTail) + ";" + graph;
    return graph;
}

std::string joinPicture(const std::string& inputRate, const std::string& rate, const std::string& fit) {
    return "[0:v:0]setpts=N/((" + inputRate + ")*TB),fps=" + rate + "," + fit;
}

std::string joinSound(const SoundForm& form, long skip, const std::string& level) {
    std::string graph = "[0:a:0]asetpts=N/SR/TB," + (level.empty() ? std::string() : level + ",") +
                        "aresample=" + std::to_string(form.rate) + ",aformat=channel_layouts=" + form.layout;
    if (skip > 0)
        graph += ",atrim=start_sample=" + std::to_string(skip) + ",asetpts=N/SR/TB";
    return graph + "[aout]";
}

} // namespace kelto
