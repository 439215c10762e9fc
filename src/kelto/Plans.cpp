// The plans of a profile that encodes: the conversion into the intermediate form and the join that
// encodes the intermediates as the profile says; and buildPlan, which chooses among all of them.
#include "kelto/Arguments.h"
#include "kelto/Chapters.h"
#include "kelto/Codecs.h"
#include "kelto/Graphs.h"
#include "kelto/Plan.h"
#include "kelto/Request.h"

#include <cmath>
#include <iterator>
#include <optional>

namespace kelto {

namespace {

// A file whose header promises markedly more pictures than it holds lost its end (a download or a copy
// that broke off); joined, it would silently lack the rest of its picture.
bool cutOff(const Stream& video) {
    return video.packets > 0 && video.declaredFrames > 0 && video.packets < video.declaredFrames * 0.9 - 2;
}

// What a joining run needs its inputs to share, in words.
std::string formOf(const Media& media) {
    const Stream& video = *media.first("video");
    std::string form = video.codec + " " + std::to_string(video.width) + "x" + std::to_string(video.height) + " at " +
                       video.frameRateText + " fps";
    if (const Stream* audio = media.first("audio"))
        form += ", " + audio->codec + " " + std::to_string(audio->sampleRate) + " Hz " +
                std::to_string(audio->channels) + " channels";
    return form;
}

// Why input `i` holds no picture a run can read; empty when it holds one.
std::string pictureProblem(const Options& options, const std::vector<Media>& inputs, std::size_t i) {
    if (!inputs[i].first("video"))
        return "input " + options.inputs[i] + " holds no picture";
    if (!(inputs[i].end("video") > 0))
        return "the length of the picture in " + options.inputs[i] + " is unknown";
    return {};
}

// The picture rate of the output: -ofps, else the rate of `input`'s pictures; MPEG-1/2 take only
// their standard rates.
std::string outputRate(const Options& options, const Stream& input, const Codec& codec) {
    const std::string rate = options.frameRate.empty() ? pictureRate(input).text : options.frameRate;
    const std::string name = codec.encoder;
    return name == "mpeg1video" || name == "mpeg2video" ? mpegRate(parseRate(rate), rate) : rate;
}

// The fitting filter of the output's frame: -vf scale, else `lead`'s picture as shown; a missing
// height follows its shape. Both are multiples of what the codec takes.
std::string outputFit(const Options& options, const Media& lead, const Codec& codec) {
    const Stream& video = *lead.first("video");
    const bool turned = std::abs(video.rotation) % 180 == 90;
    const double shownHeight = turned ? video.width : video.height;
    const double width = options.width ? *options.width : shownHeight * lead.displayAspect();
    const double height = options.height ? *options.height : width / lead.displayAspect();
    return fitFilter(aligned(width, codec.align), aligned(height, codec.align));
}

// The end of the picture's graph: the shape asked for, the codec's pixel format, labelled [vout].
std::string pictureEnd(const Options& options, const Codec& codec) {
    return (options.aspect.empty() ? "" : ",setdar=" + options.aspect) + ",format=" + codec.pixelFormat + "[vout]";
}

Arguments graphArguments(const std::string& graph, bool sound) {
    Arguments arguments{"-filter_complex", graph, "-map", "[vout]"};
    if (sound)
        add(arguments, {"-map", "[aout]"});
    return arguments;
}

// A conversion into the intermediate form.
Plan conversionPlan(const Options& options, const std::vector<Media>& inputs) {
    Plan plan;
    plan.sound = options.audio != AudioEncoder::None;
    if (inputs.size() != 1) {
        plan.error = "a conversion takes one input, not " + std::to_string(inputs.size());
        return plan;
    }
    const Media& input = inputs.front();
    const std::string& path = options.inputs.front();
    plan.error = pictureProblem(options, inputs, 0);
    if (plan.error.empty() && cutOff(*input.first("video")))
        plan.error = path + " is cut off: it holds " + std::to_string(input.first("video")->packets) + " of the " +
                     std::to_string(input.first("video")->declaredFrames) + " pictures its header promises";
    if (!plan.error.empty())
        return plan;

    const Codec& video = *profileVideoCodec(IntermediateVideoCodec);
    const std::string rate = outputRate(options, *input.first("video"), video);
    plan.frameRate = parseRate(rate);
    plan.expectedFrames = conversionFrames(input, plan.frameRate);
    const std::optional<SoundForm> sound =
        plan.sound ? std::optional(SoundForm{IntermediateRate, channelLayout(IntermediateChannels)}) : std::nullopt;
    const std::string graph =
        conversionGraph(input, rate, plan.expectedFrames, outputFit(options, input, video), sound) +
        pictureEnd(options, video);

    auto& args = plan.arguments;
    args = runStart();
    add(args, fileInput(path, input, playStart(input)));
    add(args, graphArguments(graph, plan.sound));
    add(args, {"-c:v", IntermediateVideoCodec});
    args.insert(args.end(), std::begin(IntermediateVideoQuality), std::end(IntermediateVideoQuality));
    if (sound)
        add(args, {"-c:a", IntermediateSoundCodec, "-ar", std::to_string(sound->rate), "-ac",
                   std::to_string(IntermediateChannels)});
    add(args, outputTail(IntermediateContainer, false, false, options.output));
    return plan;
}

// A join of intermediates of one form, encoded as the profile says.
Plan joinPlan(const Options& options, const std::vector<Media>& inputs) {
    Plan plan;
    plan.sound = options.audio != AudioEncoder::None;
    const Media& lead = inputs.front();
    for (std::size_t i = 0; i < inputs.size() && plan.error.empty(); ++i) {
        plan.error = pictureProblem(options, inputs, i);
        if (!plan.error.empty())
            break;
        if (formOf(inputs[i]) != formOf(lead))
            plan.error = "cannot join " + options.inputs[i] + " (" + formOf(inputs[i]) + ") after " +
                         options.inputs.front() + " (" + formOf(lead) + "): a join reads intermediates of one form";
        else if (options.inputs[i].find_first_of("\r\n") != std::string::npos)
            plan.error = "cannot join " + options.inputs[i] + ": its name holds a line break";
    }
    if (!plan.error.empty())
        return plan;

    const containers::Container& output = *containerOf(options);
    const std::string muxer = muxerOf(options);
    const Codec& video = *profileVideoCodec(options.videoCodec);
    const PictureRate inputRate = pictureRate(*lead.first("video"));
    const std::string rate = outputRate(options, *lead.first("video"), video);
    plan.frameRate = parseRate(rate);

    // The output's sound follows -srate and -channels, else the first input's, as far as the codec and
    // the container take them.
    const std::string soundCodec = soundCodecName(options);
    const Codec* audio = plan.sound ? profileSoundCodec(soundCodec) : nullptr;
    const Stream* leadAudio = lead.first("audio");
    int sampleRate = options.sampleRate                         ? *options.sampleRate
                     : !leadAudio || leadAudio->sampleRate <= 0 ? IntermediateRate
                                                                : leadAudio->sampleRate;
    int channels = options.channels                         ? *options.channels
                   : !leadAudio || leadAudio->channels <= 0 ? IntermediateChannels
                                                            : leadAudio->channels;
    if (audio) {
        sampleRate = fittingRate(sampleRate, *audio, muxer);
        channels = std::min(channels, audio->maxChannels);
    }
    const SoundForm soundForm{sampleRate, channelLayout(channels)};

    // The intermediates one after another, each picture and each sample in turn: they share one form
    // and each one's sound is as long as its picture, so counting places every junction.
    double seconds = 0;
    std::vector<double> starts;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        plan.list += listEntry(options.inputs[i]);
        starts.push_back(seconds);
        seconds += std::lround(inputs[i].end("video") * inputRate.value) / inputRate.value;
    }
    plan.expectedFrames = std::lround(seconds * plan.frameRate);
    // Whole frames of silence under the first picture, held as long, come first where a player's
    // decoder is off at the start of the sound: it plays the delay or loses the frame within them,
    // and picture and sound start together.
    const int offset = plan.sound ? decoderOffset(soundCodec, muxer) : 0;
    long held = 0;
    std::optional<long> silenceFirst;
    if (offset) {
        held = std::lround(std::ceil(std::abs(offset) * plan.frameRate / sampleRate));
        silenceFirst = std::lround(held * sampleRate / plan.frameRate) - std::max(offset, 0);
        plan.expectedFrames += held;
    }
    const double silenceLead = held / plan.frameRate;
    std::string graph = joinPicture(inputRate.text, rate, outputFit(options, lead, video), held);
    if (plan.sound && leadAudio)
        graph = joinSound(soundForm, silenceFirst) + ";" + graph;
    else if (plan.sound)
        graph = silence(soundForm, std::lround(seconds * sampleRate)) + ";" + graph;
    graph += pictureEnd(options, video);

    auto& args = plan.arguments;
    args = runStart();
    add(args, concatInput());
    // The first row's chapter starts with the output; the silence in front belongs to it.
    for (std::size_t i = 1; i < starts.size(); ++i)
        starts[i] += silenceLead;
    plan.chapters = chapterMarks(options.chapters, output.chapters, starts, seconds + silenceLead);
    if (!plan.chapters.empty())
        add(args, chaptersInput());
    add(args, graphArguments(graph, plan.sound));
    add(args, pictureEncoding(video, options, output.quickTime));
    if (plan.sound)
        add(args, soundEncoding(*audio, options, sampleRate, channels));
    // Where timestamps are whole frames (AVI), ffmpeg would move every picture by an encoder delay
    // rounded up to frames; the silence in front of a join stands in for it.
    if (offset)
        add(args, {"-avoid_negative_ts", "disabled"});
    add(args, outputTail(muxer, !plan.chapters.empty(), output.quickTime, options.output));
    return plan;
}

} // namespace

Plan buildPlan(const Options& options, const std::vector<Media>& inputs, const Media* reference) {
    if (options.videoCopy)
        return options.reference.empty() ? copyJoinPlan(options, inputs)
                                         : copyConversionPlan(options, inputs, reference);
    return options.videoCodec.empty() ? conversionPlan(options, inputs) : joinPlan(options, inputs);
}

} // namespace kelto
