/*
 * Runs ffprobe or ffmpeg as a child, with its output and error output on two pipes and any joining
 * texts on fixed descriptors. It reads both pipes to their end and hands on the stops kelto
 * receives. spawn records the running child's pid in g_child, which forwardSignal and signalChild
 * use and finish clears after the wait, while g_signal keeps the last stop received. g_child holds
 * one pid, so only the child spawned last gets stops. measured is called after finish, once ffmpeg
 * has written its measure and ended.
 */
#include "kelto/Child.h"

#include "kelto/Plan.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <tuple>

namespace kelto {

namespace {

// These are written from the signal handler, hence volatile sig_atomic_t. g_child is 0 when no
// child is running.
volatile sig_atomic_t g_child = 0;
volatile sig_atomic_t g_signal = 0;

// Runs as a signal handler. It only stores the signal and calls kill, which is async-signal-safe.
void forwardSignal(int signal) {
    g_signal = signal;
    if (g_child > 0)
        kill(g_child, signal);
}

// A file holding `text` (a joining run's list or chapters) for a child to read on one of its
// descriptors; -1 when it cannot be made. It lives in memory and goes with the last process that holds
// it.
int memoryFile(const std::string& text) {
    // MFD_CLOEXEC keeps this file out of every exec. spawn's dup2 onto the target makes the one
    // copy that does survive.
    const int fd = memfd_create("kelto-list", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    std::string::size_type done = 0;
    while (done < text.size()) {
        // write may take only part of the text, so the loop writes the rest and retries on EINTR.
        // A failed or zero-byte write gives up with -1.
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            close(fd);
            return -1;
        }
        done += static_cast<std::string::size_type>(n);
    }
    // Rewinds to the start, because the child shares this offset and must read the text from its
    // beginning.
    lseek(fd, 0, SEEK_SET);
    return fd;
}

} // namespace

void forwardStops() {
    struct sigaction action = {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

int stopReceived() {
    return g_signal;
}

void signalChild(int signal) {
    if (g_child > 0)
        kill(g_child, signal);
}

Child spawn(const char* tool, const char* builtPath, const std::vector<std::string>& arguments,
            const std::vector<Descriptor>& descriptors) {
    int out[2];
    int err[2];
    // The pipes are close-on-exec, so only the child's dup2 copies on 1 and 2 outlive its exec,
    // and no other child inherits them.
    if (pipe2(out, O_CLOEXEC) != 0)
        return {};
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return {};
    }
    // argv points into the strings of `arguments`, which live on until exec. argv[0] is `tool` as
    // given.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(tool));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // Taken before fork. If the parent died before PR_SET_PDEATHSIG took hold, getppid no longer
    // matches it and the child exits at once.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        // Each moved above the places first, so that none lands on one still to be moved; dup2 then
        // leaves the copy open across exec.
        std::vector<Descriptor> moved = descriptors;
        // Each copy first goes to 16 or above. Otherwise, with fd 4 meant for target 3 and fd 3
        // meant for target 4, dup2(4, 3) would close fd 3 before it is moved.
        for (Descriptor& descriptor : moved)
            descriptor.fd = fcntl(descriptor.fd, F_DUPFD_CLOEXEC, 16);
        for (const Descriptor& descriptor : moved)
            dup2(descriptor.fd, descriptor.target);
        // execvp searches PATH, and execv tries builtPath only if that fails. Only if both fail
        // does the message reach the parent's error pipe, with exit code 127.
        execvp(tool, argv.data());
        execv(builtPath, argv.data());
        const std::string message = std::string("cannot start ") + tool + ": " + std::strerror(errno) + "\n";
        (void)!write(STDERR_FILENO, message.data(), message.size());
        _exit(127);
    }
    // The parent drops its write ends, so each pipe reports end of file once the child has closed
    // its own.
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        close(out[0]);
        close(err[0]);
        return {};
    }
    // Set only after fork, so a stop that arrived before this point is caught by the g_signal
    // check below.
    g_child = pid;
    // A stop that came while the child was being made reaches it too.
    if (g_signal)
        kill(pid, g_signal);
    return {pid, out[0], err[0]};
}

int finish(Child& child, std::string& errorText, const std::function<void(const std::string&)>& onLine) {
    std::string pending;
    // Both pipes are polled together, so neither fills and stalls the child while the other waits.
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
            // End of file or a read error closes that pipe. The loop ends when both are closed.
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
            // A line may be split across reads. pending keeps the unfinished tail until its
            // newline arrives.
            pending.append(buffer, static_cast<std::size_t>(n));
            std::string::size_type end;
            while ((end = pending.find('\n')) != std::string::npos) {
                onLine(pending.substr(0, end));
                pending.erase(0, end + 1);
            }
        }
    }
    int status = 0;
    // Waits only once both pipes are closed, so the child never blocks on a full pipe. EINTR from
    // a forwarded stop retries the wait.
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Cleared, so a later stop is not sent to a pid that may have been reused.
    g_child = 0;
    return status;
}

Child spawnRun(const char* builtPath, const Plan& plan, std::string& why) {
    std::vector<Descriptor> descriptors;
    const auto closeAll = [&] {
        for (const Descriptor& descriptor : descriptors)
            close(descriptor.fd);
    };
    // Each plan text that is not empty gets its own memory file on its descriptor. An empty list
    // or empty chapters take no descriptor.
    for (const auto& [text, target, what] : {std::tuple{&plan.list, ListDescriptor, "the list of inputs"},
                                             std::tuple{&plan.chapters, ChaptersDescriptor, "the chapters"}}) {
        if (text->empty())
            continue;
        const int fd = memoryFile(*text);
        if (fd < 0) {
            why = std::string("cannot hold ") + what + ": " + std::strerror(errno);
            closeAll();
            return {};
        }
        descriptors.push_back({fd, target});
    }
    // An empty memory file that ffmpeg fills with its loudness measure and that measured reads
    // back once it ends.
    const int measure = plan.measures ? memoryFile(std::string()) : -1;
    if (plan.measures && measure < 0) {
        why = std::string("cannot hold the loudness measured: ") + std::strerror(errno);
        closeAll();
        return {};
    }
    if (measure >= 0)
        descriptors.push_back({measure, MeasureDescriptor});
    Child child = spawn("ffmpeg", builtPath, plan.arguments, descriptors);
    // kelto closes its list and chapter files once the child holds its copies. The measure file
    // stays open for measured.
    for (const Descriptor& descriptor : descriptors)
        if (descriptor.fd != measure)
            close(descriptor.fd);
    if (child.pid < 0) {
        why = "cannot start ffmpeg";
        if (measure >= 0)
            close(measure);
        return child;
    }
    child.measure = measure;
    return child;
}

std::string measured(Child& child) {
    std::string text;
    if (child.measure < 0)
        return text;
    // Rewinds, because ffmpeg's writes left the shared offset at the file's end.
    lseek(child.measure, 0, SEEK_SET);
    char buffer[4096];
    ssize_t n;
    // Reads to end of file, retrying on EINTR, then closes the file. A second call returns empty.
    while ((n = read(child.measure, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            text.append(buffer, static_cast<std::size_t>(n));
    close(child.measure);
    child.measure = -1;
    return text;
}

// A child ended by a signal is not a clean exit. Neither is any non-zero code, such as 127 when it
// could not start.
bool succeeded(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace kelto
