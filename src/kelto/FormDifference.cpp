/*
 * Compares a clip's first video and first audio stream with a reference's and collects every
 * mismatch a copied join cannot accept, as Difference records in a fixed order: picture fields
 * first, then sound. Each stream pair goes through presence before its fields are compared, so
 * field comparisons only ever see two non-null streams. A Noting object binds the record list and
 * stream name and appends a record only when its condition holds. describe turns one record into
 * words, and formDifference returns only the first record's words.
 */
#include "kelto/FormDifference.h"

#include "kelto/Codecs.h"
#include "kelto/Numbers.h"

#include <cmath>

namespace kelto {

namespace {

std::string sizeText(const Stream& video) {
    return std::to_string(video.width) + "x" + std::to_string(video.height);
}

// Notes what differs in one stream.
struct Noting {
    std::vector<Difference>& into;
    const char* stream;
    // Takes the condition, not the values, so each field chooses its own test, such as a tolerance
    // or a combined width and height check.
    void operator()(bool different, const char* field, const std::string& theirs, const std::string& ours) const {
        if (different)
            into.push_back({stream, field, theirs, ours});
    }
};

// A stream one of the two lacks; nothing when both have it.
bool presence(const std::string& type, const Stream* theirs, const Stream* ours, std::vector<Difference>& into) {
    if (theirs && ours)
        return false;
    // Returns true whenever either stream is missing, and the callers return at once, so the field
    // checks never dereference a null stream.
    into.push_back({type, "stream", theirs ? "present" : "none", ours ? "present" : "none"});
    return true;
}

void pictureDifferences(const Media& reference, const Media& clip, std::vector<Difference>& into) {
    const Stream* ours = reference.first("video");
    const Stream* theirs = clip.first("video");
    if (presence("video", theirs, ours, into))
        return;
    const Noting differs{into, "video"};
    differs(theirs->codec != ours->codec, "codec", theirs->codec, ours->codec);
    differs(theirs->profile != ours->profile, "profile", theirs->profile, ours->profile);
    differs(theirs->level != ours->level, "level", std::to_string(theirs->level), std::to_string(ours->level));
    differs(theirs->width != ours->width || theirs->height != ours->height, "frame size", sizeText(*theirs),
            sizeText(*ours));
    // Sample aspects within 0.001 count as equal: 1.0 against 1.0005 differs by 0.0005 and is not
    // noted.
    differs(std::abs(theirs->sampleAspect - ours->sampleAspect) > 0.001, "sample aspect",
            decimal(theirs->sampleAspect, 3), decimal(ours->sampleAspect, 3));
    differs(theirs->rotation != ours->rotation, "rotation", std::to_string(theirs->rotation),
            std::to_string(ours->rotation));
    differs(theirs->pixelFormat != ours->pixelFormat, "pixel format", theirs->pixelFormat, ours->pixelFormat);
    // A copied picture is shown at its own time in every container a copy writes, so the rate and the
    // time base may differ: a phone records a moving rate. Setups a decoder takes only from the
    // container are the first clip's for every clip of the join.
    differs(!setupInStream(ours->codec) && theirs->setup != ours->setup, "parameter sets", theirs->setup, ours->setup);
}

void soundDifferences(const Media& reference, const Media& clip, std::vector<Difference>& into) {
    const Stream* ours = reference.first("audio");
    const Stream* theirs = clip.first("audio");
    // A reference without sound returns before presence, so a clip's sound, or its lack, is never
    // noted.
    if (!ours || presence("audio", theirs, ours, into))
        return;
    const Noting differs{into, "audio"};
    differs(theirs->codec != ours->codec, "codec", theirs->codec, ours->codec);
    differs(theirs->profile != ours->profile, "profile", theirs->profile, ours->profile);
    differs(theirs->sampleRate != ours->sampleRate, "sample rate", std::to_string(theirs->sampleRate),
            std::to_string(ours->sampleRate));
    differs(theirs->channels != ours->channels, "channels", std::to_string(theirs->channels),
            std::to_string(ours->channels));
}

} // namespace

std::vector<Difference> formDifferences(const Media& reference, const Media& clip) {
    std::vector<Difference> differences;
    pictureDifferences(reference, clip, differences);
    soundDifferences(reference, clip, differences);
    return differences;
}

std::string describe(const Difference& difference) {
    const bool video = difference.stream == "video";
    // Only the clip can lack sound here, because a reference without sound is never compared, so
    // every audio "stream" record reads "no sound". A video one whose clip side is "present" means
    // the reference lacks the picture.
    if (difference.field == "stream")
        return !video ? "no sound" : difference.theirs == "none" ? "no picture" : "the first clip holds no picture";
    if (difference.field == "parameter sets")
        return "other parameter sets (other encoder settings)";
    // Codec, profile and level get the stream's name in front ("video codec hevc, not h264"); the
    // other fields stand alone, since frame size or sample rate already say which stream they
    // belong to.
    const std::string what = difference.field == "codec" || difference.field == "profile" || difference.field == "level"
                                 ? (video ? "video " : "sound ") + difference.field
                                 : difference.field;
    const auto known = [](const std::string& value) {
        return value.empty() ? std::string("unknown") : value;
    };
    return what + " " + known(difference.theirs) + ", not " + known(difference.ours);
}

std::string formDifference(const Media& reference, const Media& clip) {
    const std::vector<Difference> differences = formDifferences(reference, clip);
    return differences.empty() ? std::string() : describe(differences.front());
}

} // namespace kelto
