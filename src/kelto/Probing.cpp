/*
 * Runs ffprobe as a child process and fills Media from it. The batch probe starts up to four
 * children at once, then reads each to its end in turn and parses its output. When packets are
 * asked for and no earlier file in the batch failed, it runs a second ffprobe over that file's
 * packets. Only the first failure is reported, and a failed batch or a stop ends the run before
 * the next batch starts.
 */
#include "kelto/Probing.h"

#include "kelto/Child.h"
#include "kelto/Outcome.h"

#include <algorithm>

namespace kelto {

namespace {

// Why ffprobe could not read `path`, from its error output.
std::string unreadable(const std::string& path, const std::string& errorText) {
    std::string detail = tellingLine(errorText);
    // Drops the "path: " prefix ffprobe puts before its message; an empty message is taken as a
    // file without streams.
    if (detail.rfind(path + ": ", 0) == 0)
        detail.erase(0, path.size() + 2);
    return detail.empty() ? "it holds no streams" : detail;
}

} // namespace

bool probePackets(const std::string& path, Media& media, std::string& why) {
    Child child = spawn("ffprobe", KELTO_FFPROBE, packetArguments(path));
    if (child.pid < 0) {
        why = "cannot start ffprobe";
        return false;
    }
    std::string errorText;
    // Each packet line goes to readPacket as it arrives, so media must already hold the parsed
    // streams.
    const int status = finish(child, errorText, [&](const std::string& line) { readPacket(line, media); });
    if (!succeeded(status))
        why = unreadable(path, errorText);
    return succeeded(status);
}

bool probe(const std::vector<std::string>& paths, std::vector<Media>& media, bool packets, std::string& failed,
           std::string& why) {
    constexpr std::size_t AtOnce = 4;
    // One default Media per path, so media[i] matches paths[i] even for files that are never
    // reached.
    media.assign(paths.size(), {});
    for (std::size_t first = 0; first < paths.size(); first += AtOnce) {
        std::vector<Child> children;
        for (std::size_t i = first; i < std::min(paths.size(), first + AtOnce); ++i)
            children.push_back(spawn("ffprobe", KELTO_FFPROBE, probeArguments(paths[i])));
        // Each one's output is a few lines, which its pipe holds until it is read; every child is read
        // to its end, whatever became of the others.
        bool ok = true;
        const auto fault = [&](std::size_t i, const std::string& reason) {
            // Keeps only the first failure's path and reason; later faults just keep ok false.
            if (ok)
                failed = paths[i], why = reason;
            ok = false;
        };
        for (std::size_t k = 0; k < children.size(); ++k) {
            const std::size_t i = first + k;
            if (children[k].pid < 0) {
                fault(i, "cannot start ffprobe");
                continue;
            }
            std::string text;
            std::string errorText;
            const int status = finish(children[k], errorText, [&](const std::string& line) { text += line + "\n"; });
            media[i] = parseProbe(text);
            std::string reason;
            if (!succeeded(status) || media[i].streams.empty())
                fault(i, unreadable(paths[i], errorText));
            else if (ok && packets && !probePackets(paths[i], media[i], reason))
                fault(i, reason);
        }
        if (!ok || stopReceived())
            return false;
    }
    return true;
}

bool probe(const std::string& path, Media& media, std::string& why, bool packets) {
    std::vector<Media> one;
    std::string failed;
    if (!probe({path}, one, packets, failed, why))
        return false;
    media = one.front();
    return true;
}

} // namespace kelto
