// The plans of a profile that encodes: the conversion into the intermediate form and the join that
// encodes the intermediates as the profile says; and buildPlan, which chooses among all of them.
#include "kelto/Arguments.h"
#include "kelto/Chapters.h"
#include "kelto/Codecs.h"
#include "kelto/Graphs.h"
#include "kelto/Numbers.h"
#include "kelto/Plan.h"
#include "kelto/Request.h"
#include "protocol/CopyForms.h"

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
    if (!media.pictureForm.empty())
        form += ", pictures made for " + media.pictureForm;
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

struct Frame {
    int width = 0;
    int height = 0;
};

// The output's frame: -vf scale, else `lead`'s picture as shown; a missing height follows its shape.
// Both are multiples of what the codec takes.
Frame outputFrame(const Options& options, const Media& lead, const Codec& codec) {
    const Stream& video = *lead.first("video");
    const bool turned = std::abs(video.rotation) % 180 == 90;
    const double shownHeight = turned ? video.width : video.height;
    const double width = options.width ? *options.width : shownHeight * lead.displayAspect();
    const double height = options.height ? *options.height : width / lead.displayAspect();
    return {aligned(width, codec.align), aligned(height, codec.align)};
}

// What a profile makes of the pictures at `frame` and `rate`, as a conversion's PictureFormTag names it:
// a join copies pictures made for exactly its own.
std::string pictureForm(const Options& options, const Codec& codec, const Frame& frame, const std::string& rate) {
    return std::string(codec.encoder) + " " + std::to_string(options.videoBitrate) +
           " mbd=" + (options.macroblockDecision ? std::to_string(*options.macroblockDecision) : std::string("-")) +
           " aspect=" + (options.aspect.empty() ? std::string("-") : options.aspect) + " " +
           std::to_string(frame.width) + "x" + std::to_string(frame.height) + " at " + decimal(parseRate(rate), 3);
}

// The fitting filter of the output's frame.
std::string outputFit(const Options& options, const Media& lead, const Codec& codec) {
    const Frame frame = outputFrame(options, lead, codec);
    return fitFilter(frame.width, frame.height);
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

// Where the intermediate's pictures are in a codec the join copies: the profile's codec, when such
// pictures join by copying; none when the row goes into the intermediate form.
const Codec* copiedCodec(const Options& options) {
    const Codec* codec = options.videoCodec.empty() ? nullptr : profileVideoCodec(options.videoCodec);
    return codec && codec->copyJoins ? codec : nullptr;
}

// The container of an intermediate whose pictures are in `codec`: QuickTime, which keeps the times of
// pictures decoded ahead in its edit list, where it holds them; else Matroska (none of those codecs
// decodes pictures ahead). Both keep the tag that names what the pictures were made for.
std::string intermediateMuxer(const Codec& codec) {
    return copy_forms::holds("mov", codec.decoded, std::string()) ? "mov" : "matroska";
}

// A conversion: one input as a player shows it, its pictures at -ofps and its sound as 32-bit samples
// exactly as long. The pictures go straight into the profile's form where the join can copy them: its
// codec, bitrate, frame and shape, with headers a join can follow with another row's; else into the
// intermediate form, which the join encodes.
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

    const Codec* copied = copiedCodec(options);
    const Codec& video = copied ? *copied : *profileVideoCodec(IntermediateVideoCodec);
    const std::string rate = outputRate(options, *input.first("video"), video);
    plan.frameRate = parseRate(rate);
    plan.expectedFrames = conversionFrames(input, plan.frameRate);
    const std::optional<SoundForm> sound =
        plan.sound ? std::optional(SoundForm{IntermediateRate, channelLayout(IntermediateChannels)}) : std::nullopt;
    // The shape asked for is the output's; the intermediate form keeps the picture's, which the join fits.
    Options form = options;
    if (!copied)
        form.aspect.clear();
    // A junction fades through black on both of its sides: each row but the first fades in, each but the
    // last out.
    const double seconds = plan.expectedFrames / plan.frameRate;
    const bool fadeIn = options.fadeJoins && options.row > 1;
    const bool fadeOut = options.fadeJoins && options.row > 0 && options.row < options.rows;
    plan.measures = plan.sound && options.loudness.has_value();
    const std::string graph =
        conversionGraph(input, rate, plan.expectedFrames,
                        outputFit(options, input, video) + pictureFades(seconds, fadeIn, fadeOut), sound,
                        (plan.measures ? loudnessMeasure(MeasureDescriptor) : std::string()) +
                            soundFades(seconds, fadeIn, fadeOut)) +
        pictureEnd(form, video);

    auto& args = plan.arguments;
    args = runStart();
    add(args, fileInput(path, input, playStart(input)));
    add(args, graphArguments(graph, plan.sound));
    if (copied) {
        add(args, pictureEncoding(video, options, false));
        // Headers that do not depend on the content, so that the rows' pictures follow one another.
        if (video.encoder == std::string("libx264"))
            add(args, {"-x264-params", "stitchable=1"});
        add(args, setupIntoStream(video.decoded));
    } else {
        add(args, {"-c:v", IntermediateVideoCodec});
        args.insert(args.end(), std::begin(IntermediateVideoQuality), std::end(IntermediateVideoQuality));
    }
    if (sound)
        add(args, {"-c:a", IntermediateSoundCodec, "-ar", std::to_string(sound->rate), "-ac",
                   std::to_string(IntermediateChannels)});
    const std::string muxer = copied ? intermediateMuxer(video) : "mov";
    if (copied)
        add(args, intermediateTag(PictureFormTag, pictureForm(options, video, outputFrame(options, input, video), rate),
                                  muxer));
    // Every picture's time a whole count of the rate's ticks, as the joined file keeps them.
    if (muxer == "mov" && rate.find_first_not_of("0123456789/") == std::string::npos)
        add(args, {"-video_track_timescale", rate.substr(0, rate.find('/'))});
    add(args, outputTail(muxer, false, false, options.output));
    return plan;
}

// A join of intermediates of one form, as the profile says: their pictures copied where a conversion
// made them in the profile's form, else encoded; their sound encoded once.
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
    const Stream& leadVideo = *lead.first("video");
    const PictureRate inputRate = pictureRate(leadVideo);
    const std::string rate = outputRate(options, leadVideo, video);
    plan.frameRate = parseRate(rate);
    const bool copy = copiedCodec(options) &&
                      lead.pictureForm == pictureForm(options, video, outputFrame(options, lead, video), rate);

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
        starts.push_back(seconds);
        const double length = std::lround(inputs[i].end("video") * inputRate.value) / inputRate.value;
        // Copied pictures follow one another by their times: each starts exactly where the pictures
        // before it end, which a container that rounds its times to milliseconds would not say.
        plan.list += listEntry(options.inputs[i], copy ? std::optional(length) : std::nullopt);
        seconds += length;
    }
    plan.expectedFrames = std::lround(seconds * plan.frameRate);
    // Where a player plays the encoder's delay before the sound, the sound gives up as much of its
    // start, and picture and sound start together.
    const int delay = plan.sound ? decoderOffset(soundCodec, muxer) : 0;
    const std::string level = options.loudness && leadAudio
                                  ? levelling(starts, options.measured, *options.loudness, leadAudio->sampleRate)
                                  : std::string();
    const std::string soundGraph = !plan.sound ? std::string()
                                   : leadAudio ? joinSound(soundForm, delay, level)
                                               : silence(soundForm, std::lround(seconds * sampleRate) - delay);

    plan.chapters = chapterMarks(options.chapters, output.chapters, starts, seconds);
    auto& args = plan.arguments;
    args = joinStart(!plan.chapters.empty());
    if (copy) {
        if (plan.sound)
            add(args, {"-filter_complex", soundGraph});
        add(args, {"-map", "0:v:0"});
        if (plan.sound)
            add(args, {"-map", "[aout]"});
        add(args, {"-c:v", "copy"});
        // AVI counts its pictures at one rate, which an intermediate's time base need not be, and names
        // them by its own codes.
        if (muxer == "avi")
            add(args, {"-r", rate});
        if (muxer == "avi" && video.aviTag)
            add(args, {"-tag:v", video.aviTag});
        if (video.decoded == std::string("hevc") && output.quickTime)
            add(args, {"-tag:v", "hvc1"});
    } else {
        const std::string graph =
            joinPicture(inputRate.text, rate, outputFit(options, lead, video)) + pictureEnd(options, video);
        add(args, graphArguments(plan.sound ? soundGraph + ";" + graph : graph, plan.sound));
        add(args, pictureEncoding(video, options, output.quickTime));
    }
    if (plan.sound)
        add(args, soundEncoding(*audio, options, sampleRate, channels));
    // Where timestamps are whole frames (AVI), ffmpeg would move every picture by the encoder's delay
    // rounded up to frames; the sound has given it up instead.
    if (delay)
        add(args, {"-avoid_negative_ts", "disabled"});
    add(args, outputTail(muxer, !plan.chapters.empty(), output.quickTime, options.output));
    return plan;
}

} // namespace

Plan buildPlan(const Options& options, const std::vector<Media>& inputs, const Media* reference) {
    if (options.videoCopy)
        return options.reference.empty() ? copyJoinPlan(options, inputs)
                                         : copyConversionPlan(options, inputs, reference);
    return converts(options) ? conversionPlan(options, inputs) : joinPlan(options, inputs);
}

} // namespace kelto
