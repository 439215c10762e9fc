#pragma once

// Form comparison: how a clip differs from a copying job's reference in what a copied join needs equal.

#include "kelto/Probe.h"

#include <string>
#include <vector>

namespace kelto {

// One thing a clip has other than the reference.
struct Difference {
    std::string stream; // "video" or "audio"
    // What differs: "codec", "profile", "level", "frame size", "sample aspect", "rotation", "pixel
    // format", "parameter sets", "sample rate", "channels", or "stream" where one of the two has no such
    // stream at all.
    std::string field;
    std::string theirs; // the clip's; for "stream" "present" or "none"; empty when unknown
    std::string ours;   // the reference's
};

// Every difference of `clip` from the form of `reference`, pictures first; none when it is of that
// form. A reference without sound takes any sound.
std::vector<Difference> formDifferences(const Media& reference, const Media& clip);

// One difference in words ("frame size 640x480, not 1280x720").
std::string describe(const Difference& difference);

// The first difference in words; empty when the clip is of the reference's form.
std::string formDifference(const Media& reference, const Media& clip);

} // namespace kelto
