// The plans of a copying profile: the conversion that makes each clip an intermediate of the first
// clip's form, and the join that copies their pictures.
#include "kelto/Arguments.h"
#include "kelto/Chapters.h"
#include "kelto/Codecs.h"
#include "kelto/FormDifference.h"
#include "kelto/Graphs.h"
#include "kelto/Plan.h"
#include "kelto/Request.h"
#include "protocol/CopyForms.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kelto {

namespace {

// The time scale of the reference's pictures, which every QuickTime intermediate takes so that copied
// and re-encoded ones share one (QuickTime would otherwise raise a small one to 10000 or more).
Arguments timescaleOf(const Stream& video, const std::string& muxer) {
    const auto slash = video.timeBase.find('/');
    const long den = slash == std::string::npos ? 0 : std::atol(video.timeBase.c_str() + slash + 1);
    return muxer == "mov" && den > 0 ? Arguments{"-video_track_timescale", std::to_string(den)} : Arguments{};
}

// The sound of an intermediate: 32-bit floating point samples, exactly as they decode and exactly as
// long as its pictures, so that each clip's sound ends where its pictures do, whatever the encoder
// padded; and the tag that names the form the join gives it, the reference's.
Arguments intermediateSound(const Stream& reference, const std::string& muxer) {
    Arguments arguments{"-c:a", IntermediateSoundCodec};
    add(arguments, intermediateTag(SoundFormTag, reference.codec + " " + std::to_string(reference.bitRate), muxer));
    return arguments;
}

// How many pictures a copy of `video` holds: as its packets or its header count them, else as its
// length at its average rate (a moving rate's times count in a rate far above it).
long copiedFrames(const Media& clip) {
    const Stream& video = *clip.first("video");
    const double rate = video.frameRate > 0 && video.frameRate <= MaxPictureRate ? video.frameRate : 30;
    return video.packets > 0          ? video.packets
           : video.declaredFrames > 0 ? video.declaredFrames
                                      : std::lround(clip.seconds("video") * rate);
}

} // namespace

std::string copyIntermediateMuxer(const Media& reference) {
    const Stream* video = reference.first("video");
    return video && copy_forms::holds("mov", video->codec, std::string()) ? "mov" : "matroska";
}

Plan copyConversionPlan(const Options& options, const std::vector<Media>& inputs, const Media* reference) {
    Plan plan;
    const Media& clip = inputs.front();
    const std::string& path = options.inputs.front();
    if (inputs.size() != 1 || !reference) {
        plan.error = "a copying conversion takes one input and its reference";
        return plan;
    }
    if (!clip.first("video") || !reference->first("video")) {
        plan.error = "input " + (clip.first("video") ? options.reference : path) + " holds no picture";
        return plan;
    }
    const Stream& refVideo = *reference->first("video");
    const Stream* refAudio = reference->first("audio");
    if (refAudio && !remakerOf(refAudio->codec)) {
        plan.error = "cannot write " + refAudio->codec + " sound, the sound of the first clip " + options.reference;
        return plan;
    }
    // Every clip's sound is remade, so only its pictures decide.
    const std::vector<Difference> differences = formDifferences(*reference, clip);
    const bool samePicture = std::none_of(differences.begin(), differences.end(),
                                          [](const Difference& difference) { return difference.stream == "video"; });
    const Codec* video = samePicture ? nullptr : remakerOf(refVideo.codec);
    if (!samePicture && !video) {
        plan.error =
            "cannot make " + path + " into " + refVideo.codec + ", the form of the first clip " + options.reference;
        return plan;
    }
    const std::string muxer = copyIntermediateMuxer(*reference);
    const int channels = refAudio && refAudio->channels > 0 ? refAudio->channels : 2;
    const std::optional<SoundForm> sound =
        refAudio
            ? std::optional(SoundForm{refAudio->sampleRate, !refAudio->channelLayout.empty() ? refAudio->channelLayout
                                                                                             : channelLayout(channels)})
            : std::nullopt;
    plan.sound = sound.has_value();
    plan.measures = plan.sound && options.loudness.has_value();
    const std::string measure = plan.measures ? loudnessMeasure(MeasureDescriptor) : std::string();
    plan.frameRate = pictureRate(refVideo).value;
    auto& args = plan.arguments;
    args = runStart();
    if (samePicture) {
        // Of the reference's pictures: copied, and the sound made exactly as long as they.
        const double origin = std::max(0.0, clip.begin("video"));
        plan.expectedFrames = copiedFrames(clip);
        // AVI names no time for a picture decoded ahead (MPEG-4 with B-frames); a copy needs one.
        add(args, {"-fflags", "+genpts"});
        add(args, fileInput(path, clip));
        if (sound)
            add(args, {"-filter_complex",
                       conversionSound(clip, *sound, std::lround((clip.end("video") - origin) * sound->rate), measure),
                       "-map", "0:v:0", "-map", "[aout]"});
        else
            add(args, {"-map", "0:v:0"});
        add(args, {"-c:v", "copy"});
    } else {
        // Of another form: re-encoded to exactly the reference's, shown upright and unsquashed inside the
        // reference's frame as it is shown, with its sound (silence where the clip has none).
        const PictureRate rate = pictureRate(refVideo);
        const double sar = refVideo.sampleAspect > 0 ? refVideo.sampleAspect : 1;
        const bool turned = std::abs(refVideo.rotation) % 180 == 90;
        const int shownWidth = aligned(turned ? refVideo.height : refVideo.width * sar, 2);
        const int shownHeight = aligned(turned ? refVideo.width * sar : refVideo.height, 2);
        const std::string fit = fitFilter(shownWidth, shownHeight) + unturn(refVideo.rotation) +
                                ",scale=" + std::to_string(refVideo.width) + ":" + std::to_string(refVideo.height) +
                                ",setsar=" + sarText(sar);
        plan.frameRate = rate.value;
        plan.expectedFrames = conversionFrames(clip, plan.frameRate);
        const std::string graph =
            conversionGraph(clip, rate.text, plan.expectedFrames, fit, sound, measure) +
            ",format=" + (refVideo.pixelFormat.empty() ? std::string("yuv420p") : refVideo.pixelFormat) + "[vout]";
        add(args, fileInput(path, clip, playStart(clip)));
        add(args, {"-filter_complex", graph, "-map", "[vout]"});
        if (sound)
            add(args, {"-map", "[aout]"});
        add(args, {"-c:v", video->encoder});
        add(args, video->remakeQuality);
        if (refVideo.codec == "h264")
            add(args, h264Form(refVideo));
        // MPEG-4 with pictures decoded ahead is of the Advanced Simple profile.
        if (refVideo.codec == "mpeg4" && refVideo.reorder > 0)
            add(args, {"-bf", "1"});
    }
    add(args, setupIntoStream(refVideo.codec));
    if (refAudio)
        add(args, intermediateSound(*refAudio, muxer));
    add(args, timescaleOf(refVideo, muxer));
    add(args, outputTail(muxer, false, false, options.output));
    return plan;
}

Plan copyJoinPlan(const Options& options, const std::vector<Media>& inputs) {
    Plan plan;
    const Media& lead = inputs.front();
    for (std::size_t i = 0; i < inputs.size() && plan.error.empty(); ++i) {
        // A fitted intermediate holds its pictures turned as the first one's are stored, without the
        // turn written down: the output shows them all with the first one's. Its setup it carries in
        // its stream where it differs (setupIntoStream).
        Media turned = inputs[i];
        for (Stream& stream : turned.streams) {
            stream.rotation = lead.first("video") ? lead.first("video")->rotation : 0;
            stream.setup = lead.first(stream.type) ? lead.first(stream.type)->setup : std::string();
        }
        if (!inputs[i].first("video"))
            plan.error = "input " + options.inputs[i] + " holds no picture";
        else if (const std::string difference = formDifference(lead, turned); !difference.empty())
            plan.error = "cannot join " + options.inputs[i] + " after " + options.inputs.front() +
                         " without re-encoding: " + difference;
        else if (options.inputs[i].find_first_of("\r\n") != std::string::npos)
            plan.error = "cannot join " + options.inputs[i] + ": its name holds a line break";
    }
    if (!plan.error.empty())
        return plan;
    const Stream& video = *lead.first("video");
    // The sound takes the form its tag names (the first clip's), else its own.
    std::optional<Stream> sound;
    if (const Stream* audio = lead.first("audio")) {
        sound = *audio;
        if (const auto blank = lead.soundForm.find(' '); blank != std::string::npos) {
            sound->codec = lead.soundForm.substr(0, blank);
            sound->bitRate = std::atol(lead.soundForm.c_str() + blank + 1);
        }
    }
    const std::string soundCodec = sound ? sound->codec : std::string();
    const std::string extension = extensionOf(options.output);
    if (!copy_forms::holds(extension, video.codec, soundCodec)) {
        const std::string other = std::string(copy_forms::containerFor(video.codec, soundCodec));
        plan.error = "a ." + extension + " file cannot hold " + video.codec + " video" +
                     (sound ? " with " + soundCodec + " sound" : std::string()) + " as it is" +
                     (other.empty() ? std::string() : "; a ." + other + " file can");
        return plan;
    }
    const Codec* soundEncoder = sound ? remakerOf(soundCodec) : nullptr;
    if (sound && !soundEncoder) {
        plan.error = "cannot write " + soundCodec + " sound";
        return plan;
    }
    const containers::Container& output = *containers::find(extension);
    plan.frameRate = pictureRate(video).value;
    plan.sound = sound.has_value();
    // Each intermediate starts where the one before ends, as ffmpeg's concat reader places them.
    std::vector<double> starts;
    double seconds = 0;
    bool oneSetup = true;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        plan.list += listEntry(options.inputs[i]);
        starts.push_back(seconds);
        plan.expectedFrames += copiedFrames(inputs[i]);
        seconds += std::isnan(inputs[i].duration) ? inputs[i].seconds("video") : inputs[i].duration;
        oneSetup = oneSetup && inputs[i].first("video")->setup == video.setup;
    }
    plan.chapters = chapterMarks(options.chapters, output.chapters, starts, seconds);
    auto& args = plan.arguments;
    args = joinStart(!plan.chapters.empty());
    add(args, {"-map", "0:v:0", "-c:v", "copy"});
    if (video.codec == "hevc") {
        // Where every clip has the first one's parameter sets, they stand in the file's header alone, as
        // players of the MP4 family want them (hvc1); else each clip brings its own in its stream (hev1).
        if (oneSetup)
            add(args, {"-bsf:v", "filter_units=remove_types=32|33|34"});
        if (output.quickTime)
            add(args, {"-tag:v", oneSetup ? "hvc1" : "hev1"});
    }
    if (sound) {
        // Each intermediate's sound is exactly as long as its pictures: counted sample by sample, it
        // stays in step across every junction, and it is encoded once.
        const std::string level = options.loudness
                                      ? "," + levelling(starts, options.measured, *options.loudness, sound->sampleRate)
                                      : std::string();
        add(args, {"-map", "0:a:0", "-af", "asetpts=N/SR/TB" + level});
        add(args, soundEncoding(*soundEncoder, *sound, sound->channels));
    }
    add(args, outputTail(std::string(output.muxer), !plan.chapters.empty(), output.quickTime, options.output));
    return plan;
}

} // namespace kelto
