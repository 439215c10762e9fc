// A scripted stand-in for the encoder, for exact tests of the encoder run and the job stages.
//
// The script file named by TESSALY_FAKE_SCRIPT holds sections "[run N]" (the N-th start, from 0)
// and "[run *]" (every start without a section of its own). Each line of a section is a command:
//   print TEXT            write TEXT to standard output (escapes \r \n \t \\ \0), flushed at once
//   stderr TEXT           the same on standard error
//   chunks N MS TEXT      print TEXT N times, pausing MS milliseconds after each
//   pause MS              sleep
//   flood BYTES           write BYTES bytes of filler text in one go
//   write [TEXT]          write the file after "-o" (TEXT, or the argument list when none is given)
//   summary SECONDS       print the summary line of an output of SECONDS per input (the arguments
//                         before "-o") at 30 frames per second, with as much sound
//   exit CODE             end with CODE (the default end is exit 0)
//   crash                 end by a fatal signal
//   hang                  sleep until killed
// Every start appends its arguments, separated by \x1f, as one line to the script path + ".log".
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {
std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 'r' ? '\r' : c == 'n' ? '\n' : c == 't' ? '\t' : c == '0' ? '\0' : c;
    }
    return out;
}

void emit(FILE* stream, const std::string& text) {
    fwrite(text.data(), 1, text.size(), stream);
    fflush(stream);
}

void sleepMs(long ms) {
    usleep(static_cast<useconds_t>(ms) * 1000);
}

std::string rest(std::istringstream& in) {
    std::string text;
    std::getline(in >> std::ws, text);
    return text;
}
} // namespace

int main(int argc, char** argv) {
    const char* scriptPath = getenv("TESSALY_FAKE_SCRIPT");
    if (!scriptPath)
        return 99;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string output;
    std::string joined;
    // The inputs are the arguments before "-o".
    long inputs = -1;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size()) {
            output = args[i + 1];
            if (inputs < 0)
                inputs = static_cast<long>(i);
        }
        joined += (i ? "\x1f" : "") + args[i];
    }

    const std::string logPath = std::string(scriptPath) + ".log";
    int run = 0;
    {
        std::ifstream log(logPath);
        for (std::string line; std::getline(log, line);)
            ++run;
    }
    {
        std::ofstream log(logPath, std::ios::app);
        log << joined << '\n';
    }

    std::ifstream script(scriptPath);
    std::vector<std::string> own, fallback;
    std::vector<std::string>* section = nullptr;
    const std::string ownHeader = "[run " + std::to_string(run) + "]";
    for (std::string line; std::getline(script, line);) {
        if (!line.empty() && line[0] == '[') {
            section = line == ownHeader ? &own : line == "[run *]" ? &fallback : nullptr;
            continue;
        }
        if (section && !line.empty())
            section->push_back(line);
    }
    const std::vector<std::string>& commands = own.empty() ? fallback : own;

    for (const std::string& line : commands) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        if (command == "print") {
            emit(stdout, unescape(rest(in)));
        } else if (command == "stderr") {
            emit(stderr, unescape(rest(in)));
        } else if (command == "chunks") {
            long count = 0, ms = 0;
            in >> count >> ms;
            const std::string text = unescape(rest(in));
            for (long i = 0; i < count; ++i) {
                emit(stdout, text);
                sleepMs(ms);
            }
        } else if (command == "pause") {
            long ms = 0;
            in >> ms;
            sleepMs(ms);
        } else if (command == "flood") {
            long bytes = 0;
            in >> bytes;
            std::string filler;
            while (static_cast<long>(filler.size()) < bytes)
                filler += "Flooding the pipe with filler text.\n";
            filler.resize(static_cast<size_t>(bytes));
            emit(stdout, filler);
        } else if (command == "write") {
            const std::string text = rest(in);
            std::ofstream file(output, std::ios::binary | std::ios::trunc);
            if (!file)
                return 98;
            file << (text.empty() ? joined : text);
        } else if (command == "summary") {
            double seconds = 0;
            in >> seconds;
            const double total = seconds * static_cast<double>(std::max(inputs, 0L));
            char line[200];
            std::snprintf(line, sizeof line,
                          "Summary: video_frames=%lld fps=30 video_seconds=%.3f audio_seconds=%.3f\n",
                          std::llround(total * 30), total, total);
            emit(stdout, line);
        } else if (command == "exit") {
            int code = 0;
            in >> code;
            return code;
        } else if (command == "crash") {
            const rlimit none{0, 0};
            setrlimit(RLIMIT_CORE, &none);
            raise(SIGSEGV);
        } else if (command == "hang") {
            for (;;)
                sleepMs(1000);
        }
    }
    return 0;
}
