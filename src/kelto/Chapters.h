#pragma once

// The chapters of a join: one per input, named by -chapter, as ffmpeg's metadata file.

#include <string>
#include <vector>

namespace kelto {

// One chapter per title, from where its input starts (`starts`, seconds) to where the next one does,
// the last to `end`; empty when there are no titles or the container does not carry chapters.
std::string chapterMarks(const std::vector<std::string>& titles, bool carried, const std::vector<double>& starts,
                         double end);

} // namespace kelto
