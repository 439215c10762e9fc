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

// The time scale of the reference's pictures, which every QuickTime intermediate takes so that linked,
// copied and re-encoded ones share one (QuickTime would otherwise raise a small one to 10000 or more).
Arguments timescaleOf(const Stream& video, const std::string& muxer) {
    const auto slash = video.timeBase.find('/');
    const long den = slash == std::string::npos ? 0 : std::atol(video.timeBase.c_str() + slash + 1);
    return muxer == "mov" && den > 0 ? Arguments{"-video_track_timescale", std::to_string(den)} : Arguments{};
}

bool differsIn(const std::vector<Difference>& differences, const std::string& stream) {
    return std::any_of(differences.begin(), differences.end(),
                       [&](const Difference& difference) { return difference.stream == stream; });
}

// A QuickTime file of just the clip's picture and sound, in the order of an intermediate's, which the
// join reads as it is.
bool readAsItIs(const Media& clip, const std::string& muxer, bool sound) {
    const std::size_t streams = sound ? 2 : 1;
    return muxer == "mov" && clip.formatName.rfind("mov,mp4", 0) == 0 && clip.streams.size() == streams &&
           clip.streams[0].type == "video" && clip.streams[0].index == 0 && !clip.streams[0].attachedPicture &&
           (!sound || (clip.streams[1].type == "audio" && clip.streams[1].index == 1));
}

} // namespace

std::string copyIntermediateMuxer(const Media& reference) {
    const Stream* video = reference.first("video");
    const Stream* audio = reference.first("audio");
    return video && copy_forms::holds("mov", video->codec, audio ? audio->codec : std::string()) ? "mov" : "matroska";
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
    const std::string muxer = copyIntermediateMuxer(*reference);
    // Every QuickTime intermediate counts its pictures' times as the reference does.
    const Arguments timescale = timescaleOf(refVideo, muxer);
    const Arguments tail = outputTail(muxer, false, false, options.output);
    plan.frameRate = pictureRate(refVideo).value;
    plan.sound = refAudio != nullptr;
    auto& args = plan.arguments;
    args = runStart();
    const std::vector<Difference> differences = formDifferences(*reference, clip);
    const bool samePicture = !differsIn(differences, "video");
    if (differences.empty()) {
        // Of the reference's form: its own streams, copied, or the clip itself where the join can read
        // it as it is.
        const Stream& video = *clip.first("video");
        plan.expectedFrames = video.packets > 0 ? video.packets : std::lround(clip.seconds("video") * plan.frameRate);
        if (readAsItIs(clip, muxer, refAudio != nullptr)) {
            plan.linkTo = path;
            return plan;
        }
        add(args, fileInput(path));
        add(args, {"-map", "0:v:0"});
        if (refAudio)
            add(args, {"-map", "0:a:0"});
        add(args, {"-c", "copy"});
        add(args, timescale);
        add(args, tail);
        return plan;
    }
    const Codec* video = remakerOf(refVideo.codec);
    const Codec* audio = refAudio ? remakerOf(refAudio->codec) : nullptr;
    if ((!samePicture && !video) || (refAudio && !audio)) {
        plan.error = "cannot make " + path + " into " + (!samePicture && !video ? refVideo.codec : refAudio->codec) +
                     ", the form of the first clip " + options.reference;
        return plan;
    }
    const int channels = refAudio && refAudio->channels > 0 ? refAudio->channels : 2;
    const std::string layout =
        refAudio && !refAudio->channelLayout.empty() ? refAudio->channelLayout : channelLayout(channels);
    const Arguments soundForm = refAudio ? soundEncoding(*audio, *refAudio, channels) : Arguments{};
    if (samePicture) {
        // Only the sound differs: the pictures copied, the sound made the reference's, as long as they.
        const double origin = std::max(0.0, clip.begin("video"));
        const long samples = std::lround((clip.end("video") - origin) * refAudio->sampleRate);
        plan.expectedFrames = clip.first("video")->packets;
        add(args, fileInput(path));
        add(args, {"-filter_complex", conversionSound(clip, {refAudio->sampleRate, layout}, samples), "-map", "0:v:0",
                   "-map", "[aout]", "-c:v", "copy"});
        add(args, soundForm);
        add(args, timescale);
        add(args, tail);
        return plan;
    }
    // Of another form: re-encoded to exactly the reference's, shown upright and unsquashed inside the
    // reference's frame as it is shown, with sound of its form (silence where the clip has none).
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
        conversionGraph(clip, rate.text, plan.expectedFrames, fit,
                        refAudio ? std::optional(SoundForm{refAudio->sampleRate, layout}) : std::nullopt) +
        ",format=" + (refVideo.pixelFormat.empty() ? std::string("yuv420p") : refVideo.pixelFormat) + "[vout]";
    add(args, fileInput(path, playStart(clip)));
    add(args, {"-filter_complex", graph, "-map", "[vout]"});
    if (refAudio)
        add(args, {"-map", "[aout]"});
    add(args, {"-c:v", video->encoder});
    add(args, video->remakeQuality);
    if (refVideo.codec == "h264")
        add(args, h264Form(refVideo));
    add(args, soundForm);
    add(args, timescale);
    add(args, tail);
    return plan;
}

Plan copyJoinPlan(const Options& options, const std::vector<Media>& inputs) {
    Plan plan;
    const Media& lead = inputs.front();
    for (std::size_t i = 0; i < inputs.size() && plan.error.empty(); ++i) {
        // A fitted intermediate holds its pictures turned as the first one's are stored, without the
        // turn written down: the output shows them all with the first one's.
        Media turned = inputs[i];
        for (Stream& stream : turned.streams)
            stream.rotation = lead.first("video") ? lead.first("video")->rotation : 0;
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
    const Stream* audio = lead.first("audio");
    const std::string extension = extensionOf(options.output);
    if (!copy_forms::holds(extension, video.codec, audio ? audio->codec : std::string())) {
        const std::string other = std::string(copy_forms::containerFor(video.codec, audio ? audio->codec : ""));
        plan.error = "a ." + extension + " file cannot hold " + video.codec + " video" +
                     (audio ? " with " + audio->codec + " sound" : std::string()) + " as it is" +
                     (other.empty() ? std::string() : "; a ." + other + " file can");
        return plan;
    }
    const Codec* soundEncoder = audio ? remakerOf(audio->codec) : nullptr;
    if (audio && !soundEncoder) {
        plan.error = "cannot write " + audio->codec + " sound";
        return plan;
    }
    const containers::Container& output = *containers::find(extension);
    plan.frameRate = pictureRate(video).value;
    plan.sound = audio != nullptr;
    // Each intermediate starts where the one before ends, as ffmpeg's concat reader places them.
    std::vector<double> starts;
    double seconds = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        plan.list += listEntry(options.inputs[i]);
        starts.push_back(seconds);
        const Stream& picture = *inputs[i].first("video");
        plan.expectedFrames += picture.declaredFrames > 0 ? picture.declaredFrames
                                                          : std::lround(inputs[i].seconds("video") * plan.frameRate);
        seconds += std::isnan(inputs[i].duration) ? inputs[i].seconds("video") : inputs[i].duration;
    }
    auto& args = plan.arguments;
    args = runStart();
    // Times as the intermediates hold them: the sound's encoder delay stays before the first picture.
    add(args, {"-copyts"});
    add(args, concatInput());
    plan.chapters = chapterMarks(options.chapters, output.chapters, starts, seconds);
    if (!plan.chapters.empty())
        add(args, chaptersInput());
    add(args, {"-map", "0:v:0", "-c:v", "copy"});
    if (audio) {
        // The sound is decoded across the junctions and encoded once: each copied start would play
        // its encoder's delay as a gap. Placed by its times, it stays in step with the pictures.
        add(args, {"-map", "0:a:0", "-af", "aresample=async=1:first_pts=0"});
        add(args, soundEncoding(*soundEncoder, *audio, audio->channels));
    }
    add(args, outputTail(std::string(output.muxer), !plan.chapters.empty(), output.quickTime, options.output));
    return plan;
}

} // namespace kelto
