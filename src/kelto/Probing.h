#pragma once

// ffprobe run over kelto's files.

#include "kelto/Probe.h"

#include <string>
#include <vector>

namespace kelto {

// Probes files, a few at a time since most of a probe is ffprobe starting, with where their streams end
// when `packets`; on failure `failed` is the file that could not be read and `why` says why. False also
// when kelto was stopped.
bool probe(const std::vector<std::string>& paths, std::vector<Media>& media, bool packets, std::string& failed,
           std::string& why);

// Probes one file, with where its streams end when `packets`.
bool probe(const std::string& path, Media& media, std::string& why, bool packets);

// Reads where each stream of a probed file really ends from its packets, where containers misstate
// lengths; `why` says what went wrong when it cannot.
bool probePackets(const std::string& path, Media& media, std::string& why);

} // namespace kelto
