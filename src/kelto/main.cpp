// kelto: Tessaly's encoder. Reads MEncoder's option syntax, probes the inputs with ffprobe, runs one
// ffmpeg child that does the work, and turns its progress into "Pos:" lines. The last line is either
// a summary of what the output holds or "Error: <reason>". kelto ends with the program that started
// it, and with whoever reads its lines, and takes ffmpeg and what ffmpeg wrote with it.
#include "kelto/Ffmpeg.h"
#include "kelto/Options.h"
#include "protocol/CopyForms.h"
#include "protocol/EncoderLines.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

volatile sig_atomic_t g_child = 0;
volatile sig_atomic_t g_signal = 0;
// Nobody reads kelto's lines any more: its output would never be used.
bool g_readerGone = false;

void forwardSignal(int signal) {
    g_signal = signal;
    if (g_child > 0)
        kill(g_child, signal);
}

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
            if (g_child > 0)
                kill(g_child, SIGTERM);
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

struct Child {
    pid_t pid = -1;
    int out = -1;
    int err = -1;
};

// Starts `tool` (found on PATH, else where it was when kelto was built) with its output on two pipes
// and `list` and `chapters`, when they are open, as its descriptors ListDescriptor and
// ChaptersDescriptor. The child dies with kelto, even when kelto is killed outright.
Child spawn(const char* tool, const char* builtPath, const std::vector<std::string>& arguments, int list = -1,
            int chapters = -1) {
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return {};
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return {};
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(tool));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        // dup2 onto itself would leave the descriptor closing at exec; the chapters, moved second,
        // must not land on the list's place first.
        if (chapters == kelto::ListDescriptor)
            chapters = fcntl(chapters, F_DUPFD_CLOEXEC, kelto::ChaptersDescriptor + 1);
        for (const auto& [fd, target] :
             {std::pair{list, kelto::ListDescriptor}, {chapters, kelto::ChaptersDescriptor}}) {
            if (fd == target)
                fcntl(fd, F_SETFD, 0);
            else if (fd >= 0)
                dup2(fd, target);
        }
        execvp(tool, argv.data());
        execv(builtPath, argv.data());
        const std::string message = std::string("cannot start ") + tool + ": " + std::strerror(errno) + "\n";
        (void)!write(STDERR_FILENO, message.data(), message.size());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        close(out[0]);
        close(err[0]);
        return {};
    }
    g_child = pid;
    // A stop that came while the child was being made reaches it too.
    if (g_signal)
        kill(pid, g_signal);
    return {pid, out[0], err[0]};
}

// Reads both pipes of `child` to their end, handing each complete line of its output to `onLine`,
// and returns its wait status.
template <typename OnLine> int finish(Child& child, std::string& errorText, OnLine onLine) {
    std::string pending;
    pollfd fds[2] = {{child.out, POLLIN, 0}, {child.err, POLLIN, 0}};
    int open = 2;
    char buffer[4096];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
                continue;
            }
            if (i == 1) {
                // ffmpeg prints errors only; the reason is among its first lines, so a long flood is cut.
                if (errorText.size() < 65536)
                    errorText.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            pending.append(buffer, static_cast<std::size_t>(n));
            std::string::size_type end;
            while ((end = pending.find('\n')) != std::string::npos) {
                onLine(pending.substr(0, end));
                pending.erase(0, end + 1);
            }
        }
    }
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    g_child = 0;
    return status;
}

bool succeeded(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Why ffprobe could not read `path`, from its error output.
std::string unreadable(const std::string& path, const std::string& errorText) {
    std::string detail = kelto::tellingLine(errorText);
    if (detail.rfind(path + ": ", 0) == 0)
        detail.erase(0, path.size() + 2);
    return detail.empty() ? "it holds no streams" : detail;
}

// Reads where each stream of a probed file really ends from its packets, where containers misstate
// lengths; `why` says what went wrong when it cannot.
bool probePackets(const std::string& path, kelto::Media& media, std::string& why) {
    Child child = spawn("ffprobe", KELTO_FFPROBE, kelto::packetArguments(path));
    if (child.pid < 0) {
        why = "cannot start ffprobe";
        return false;
    }
    std::string errorText;
    const int status = finish(child, errorText, [&](const std::string& line) { kelto::readPacket(line, media); });
    if (!succeeded(status))
        why = unreadable(path, errorText);
    return succeeded(status);
}

// Probes files, a few at a time since most of a probe is ffprobe starting, with where their streams end
// when `packets`; on failure `failed` is the file that could not be read and `why` says why.
bool probe(const std::vector<std::string>& paths, std::vector<kelto::Media>& media, bool packets, std::string& failed,
           std::string& why) {
    constexpr std::size_t AtOnce = 4;
    media.assign(paths.size(), {});
    for (std::size_t first = 0; first < paths.size(); first += AtOnce) {
        std::vector<Child> children;
        for (std::size_t i = first; i < std::min(paths.size(), first + AtOnce); ++i)
            children.push_back(spawn("ffprobe", KELTO_FFPROBE, kelto::probeArguments(paths[i])));
        // Each one's output is a few lines, which its pipe holds until it is read; every child is read
        // to its end, whatever became of the others.
        bool ok = true;
        const auto fault = [&](std::size_t i, const std::string& reason) {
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
            media[i] = kelto::parseProbe(text);
            std::string reason;
            if (!succeeded(status) || media[i].streams.empty())
                fault(i, unreadable(paths[i], errorText));
            else if (ok && packets && !probePackets(paths[i], media[i], reason))
                fault(i, reason);
        }
        if (!ok || g_signal)
            return false;
    }
    return true;
}

bool probe(const std::string& path, kelto::Media& media, std::string& why, bool packets) {
    std::vector<kelto::Media> one;
    std::string failed;
    if (!probe({path}, one, packets, failed, why))
        return false;
    media = one.front();
    return true;
}

// A file holding a joining run's list or chapters, for ffmpeg to read on one of its descriptors; -1
// when it cannot be made. It lives in memory and goes with the last process that holds it.
int listFile(const std::string& list) {
    const int fd = memfd_create("kelto-list", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    std::string::size_type done = 0;
    while (done < list.size()) {
        const ssize_t n = write(fd, list.data() + done, list.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            close(fd);
            return -1;
        }
        done += static_cast<std::string::size_type>(n);
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
}

} // namespace

int main(int argc, char** argv) {
    struct sigaction action = {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
    // kelto ends as a stop would when the program that started it dies, even by SIGKILL; a parent that
    // died before the wish was made shows as another parent.
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        return fail(1, "the program that started kelto is gone");

    const kelto::ParseResult parsed = kelto::parseArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty())
        return fail(2, parsed.error);
    const kelto::Options& options = parsed.options;
    if (options.identify) {
        kelto::Media media;
        std::string why;
        if (!probe(options.inputs.front(), media, why, false))
            return fail(1, "cannot read " + options.inputs.front() + ": " + why);
        if (!media.first("video"))
            return fail(1, options.inputs.front() + " holds no picture");
        const kelto::Stream* audio = media.first("audio");
        say(copy_forms::codecsLine({media.first("video")->codec, audio ? audio->codec : std::string()}));
        return 0;
    }
    if (const std::string problem = kelto::checkRequest(options); !problem.empty())
        return fail(2, problem);

    // A conversion reads any file, whose container may misstate lengths; a join reads intermediates. A
    // copying conversion reads the reference with its clip, and the packets only of a clip it re-encodes:
    // a copied one keeps its times.
    const bool copying = options.videoCopy && !options.reference.empty();
    std::vector<std::string> paths = options.inputs;
    if (copying && options.reference != options.inputs.front())
        paths.push_back(options.reference);
    std::vector<kelto::Media> inputs;
    std::string failed;
    std::string why;
    if (!probe(paths, inputs, !options.videoCopy && options.videoCodec.empty(), failed, why))
        return fail(1, g_signal ? "stopped" : "cannot read " + failed + ": " + why);
    const kelto::Media reference = inputs.back();
    inputs.resize(options.inputs.size());
    if (copying && !kelto::formDifference(reference, inputs.front()).empty() &&
        !probePackets(options.inputs.front(), inputs.front(), why))
        return fail(1, "cannot read " + options.inputs.front() + ": " + why);
    const kelto::Plan plan = kelto::buildPlan(options, inputs, copying ? &reference : nullptr);
    if (!plan.error.empty())
        return fail(1, plan.error);

    // What stands at the output path before ffmpeg starts: a failure removes only what ffmpeg wrote (or
    // the link kelto made).
    struct stat before = {};
    const bool existed = lstat(options.output.c_str(), &before) == 0;
    kelto::Progress progress;
    std::string errorText;
    int status = 0;
    if (!plan.linkTo.empty()) {
        // The clip itself, linked from the job's folder: nothing is written but the link.
        char* absolute = realpath(plan.linkTo.c_str(), nullptr);
        const std::string target = absolute ? absolute : plan.linkTo;
        std::free(absolute);
        unlink(options.output.c_str());
        if (symlink(target.c_str(), options.output.c_str()) != 0)
            return fail(1, "cannot link " + options.output + " to " + target + ": " + std::strerror(errno));
        progress.frame = plan.expectedFrames;
        say(encoder_lines::positionLine(plan.expectedFrames / plan.frameRate));
    } else {
        const int list = plan.list.empty() ? -1 : listFile(plan.list);
        if (!plan.list.empty() && list < 0)
            return fail(1, std::string("cannot hold the list of inputs: ") + std::strerror(errno));
        const int chapters = plan.chapters.empty() ? -1 : listFile(plan.chapters);
        if (!plan.chapters.empty() && chapters < 0)
            return fail(1, std::string("cannot hold the chapters: ") + std::strerror(errno));
        Child child = spawn("ffmpeg", KELTO_FFMPEG, plan.arguments, list, chapters);
        for (int fd : {list, chapters})
            if (fd >= 0)
                close(fd);
        if (child.pid < 0)
            return fail(1, "cannot start ffmpeg");
        status = finish(child, errorText, [&](const std::string& line) {
            if (kelto::readProgressLine(line, progress))
                say(encoder_lines::positionLine(progress.seconds));
        });
    }

    std::string reason;
    kelto::Media output;
    if (g_readerGone) {
        reason = "nobody reads kelto's output";
    } else if (g_signal) {
        reason = "stopped";
    } else if (!succeeded(status) || errorText.find("Error writing trailer") != std::string::npos ||
               errorText.find("Error closing file") != std::string::npos) {
        // ffmpeg exits with 0 when the end of its output cannot be written (a full disk).
        const std::string detail = kelto::tellingLine(errorText);
        reason = "ffmpeg failed" + (detail.empty() ? std::string() : ": " + detail);
    } else if (plan.linkTo.empty() && !probe(options.output, output, reason, false)) {
        reason = "cannot read the output: " + reason;
    } else {
        // A link leads to the clip, probed already.
        if (!plan.linkTo.empty())
            output = inputs.front();
        reason = kelto::verdict(plan, progress, output, plan.sound);
    }
    std::optional<double> audioSeconds;
    if (output.first("audio"))
        audioSeconds = output.seconds("audio");
    // An output whose summary nobody receives is never used.
    if (reason.empty() && !say(encoder_lines::summaryLine({progress.frame, plan.frameRate, audioSeconds})))
        reason = "nobody reads kelto's output";
    if (!reason.empty()) {
        // Nothing half written stays behind; a file ffmpeg never touched stays as it was.
        struct stat after = {};
        if (lstat(options.output.c_str(), &after) == 0 &&
            (!existed || after.st_ino != before.st_ino || after.st_size != before.st_size ||
             after.st_mtim.tv_sec != before.st_mtim.tv_sec || after.st_mtim.tv_nsec != before.st_mtim.tv_nsec))
            unlink(options.output.c_str());
        return fail(1, reason);
    }
    return 0;
}
