// kelto: Tessaly's encoder. Reads MEncoder's option syntax, probes the inputs with ffprobe, runs one
// ffmpeg child that does the work, and turns its progress into "Pos:" lines. The last line is either
// a summary of what the output holds or "Error: <reason>", after the ffmpeg command it ran where ffmpeg
// started. kelto ends with the program that started it, and with whoever reads its lines, and takes
// ffmpeg and what ffmpeg wrote with it.
#include "kelto/Child.h"
#include "kelto/FormDifference.h"
#include "kelto/Options.h"
#include "kelto/Outcome.h"
#include "kelto/Plan.h"
#include "kelto/Probing.h"
#include "kelto/Request.h"
#include "protocol/CopyForms.h"
#include "protocol/EncoderLines.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace kelto;

namespace {

// Nobody reads kelto's lines any more: its output would never be used.
bool g_readerGone = false;

// Writes one line; false when the reader is gone, which also stops ffmpeg.
bool say(const std::string& line) {
    // One write per line, so a reader never sees half of one.
    std::string::size_type done = 0;
    while (done < line.size() && !g_readerGone) {
        const ssize_t n = write(STDOUT_FILENO, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            g_readerGone = true;
            signalChild(SIGTERM);
            break;
        }
        done += static_cast<std::string::size_type>(n);
    }
    return !g_readerGone;
}

int fail(int status, const std::string& reason) {
    say(encoder_lines::errorLine(reason));
    return status;
}

// Names the one input's codecs in a "Codecs:" line.
int identify(const Options& options) {
    Media media;
    std::string why;
    if (!probe(options.inputs.front(), media, why, false))
        return fail(1, "cannot read " + options.inputs.front() + ": " + why);
    if (!media.first("video"))
        return fail(1, options.inputs.front() + " holds no picture");
    const Stream* audio = media.first("audio");
    say(copy_forms::codecsLine({media.first("video")->codec, audio ? audio->codec : std::string()}));
    return 0;
}

// What stands at a path before ffmpeg starts, so that a failure removes only what ffmpeg wrote  and a file ffmpeg never
// touched stays as it was.
class Standing {
public:
    explicit Standing(const std::string& path) : m_path(path), m_existed(lstat(path.c_str(), &m_before) == 0) {}

    void removeWritten() const {
        struct stat after = {};
        if (lstat(m_path.c_str(), &after) == 0 &&
            (!m_existed || after.st_ino != m_before.st_ino || after.st_size != m_before.st_size ||
             after.st_mtim.tv_sec != m_before.st_mtim.tv_sec || after.st_mtim.tv_nsec != m_before.st_mtim.tv_nsec))
            unlink(m_path.c_str());
    }

private:
    std::string m_path;
    struct stat m_before = {};
    bool m_existed;
};

} // namespace

int main(int argc, char** argv) {
    forwardStops();
    signal(SIGPIPE, SIG_IGN);
    // kelto ends as a stop would when the program that started it dies, even by SIGKILL; a parent that
    // died before the wish was made shows as another parent.
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        return fail(1, "the program that started kelto is gone");

    const ParseResult parsed = parseArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty())
        return fail(2, parsed.error);
    const Options& options = parsed.options;
    if (options.identify)
        return identify(options);
    if (const std::string problem = checkRequest(options); !problem.empty())
        return fail(2, problem);

    // Probe. A conversion reads any file, whose container may misstate lengths; a join reads
    // intermediates. A copying conversion reads the reference with its clip, and the packets only of a
    // clip it re-encodes: a copied one keeps its times.
    const bool copying = options.videoCopy && !options.reference.empty();
    std::vector<std::string> paths = options.inputs;
    if (copying && options.reference != options.inputs.front())
        paths.push_back(options.reference);
    std::vector<Media> inputs;
    std::string failed;
    std::string why;
    if (!probe(paths, inputs, !options.videoCopy && converts(options), failed, why))
        return fail(1, stopReceived() ? "stopped" : "cannot read " + failed + ": " + why);
    const Media reference = inputs.back();
    inputs.resize(options.inputs.size());
    if (copying && !formDifferences(reference, inputs.front()).empty() &&
        !probePackets(options.inputs.front(), inputs.front(), why))
        return fail(1, "cannot read " + options.inputs.front() + ": " + why);

    // Plan.
    const Plan plan = buildPlan(options, inputs, copying ? &reference : nullptr);
    if (!plan.error.empty())
        return fail(1, plan.error);

    // Run.
    const Standing standing(options.output);
    Progress progress;
    std::string errorText;
    Child child = spawnRun(KELTO_FFMPEG, plan, why);
    if (child.pid < 0)
        return fail(1, why);
    const int status = finish(child, errorText, [&](const std::string& line) {
        if (readProgressLine(line, progress))
            say(encoder_lines::positionLine(progress.seconds));
    });
    const std::optional<double> loudness = integratedLoudness(measured(child));

    // Judge.
    std::string reason;
    Media output;
    if (g_readerGone) {
        reason = "nobody reads kelto's output";
    } else if (stopReceived()) {
        reason = "stopped";
    } else if (!succeeded(status) || errorText.find("Error writing trailer") != std::string::npos ||
               errorText.find("Error closing file") != std::string::npos) {
        // ffmpeg exits with 0 when the end of its output cannot be written (a full disk).
        const std::string detail = tellingLine(errorText);
        reason = "ffmpeg failed" + (detail.empty() ? std::string() : ": " + detail);
    } else if (plan.measures && !loudness) {
        reason = "the loudness of the sound was not measured";
    } else if (!probe(options.output, output, reason, false)) {
        reason = "cannot read the output: " + reason;
    } else {
        reason = verdict(plan, progress, output, plan.sound);
    }
    std::optional<double> audioSeconds;
    if (output.first("audio"))
        audioSeconds = output.seconds("audio");
    // An output whose summary nobody receives is never used.
    if (reason.empty() && !say(encoder_lines::summaryLine({progress.frame, plan.frameRate, audioSeconds, loudness})))
        reason = "nobody reads kelto's output";
    if (reason.empty())
        return 0;

    // Clean up: nothing half written stays behind.
    standing.removeWritten();
    say(encoder_lines::commandLine("ffmpeg", plan.arguments));
    return fail(1, reason);
}
