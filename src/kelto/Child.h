#pragma once

// kelto's children, ffprobe and ffmpeg: starting one with its output on two pipes and what it reads on
// its descriptors, reading it to its end, and handing on the stops kelto receives.

#include "kelto/Plan.h"

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace kelto {

struct Child {
    pid_t pid = -1; // -1: it could not be started
    int out = -1;
    int err = -1;
    int measure = -1; // what ffmpeg writes on MeasureDescriptor, kept in memory
};

// A descriptor `fd` of kelto's that a child finds as its descriptor `target`.
struct Descriptor {
    int fd;
    int target;
};

// Hands SIGTERM, SIGINT and SIGHUP, when kelto receives them, on to the child running then.
void forwardStops();

// The stop kelto received; 0 when none came.
int stopReceived();

// Sends `signal` to the child running now, if any.
void signalChild(int signal);

// Starts `tool` (found on PATH, else at `builtPath`, where it was when kelto was built) with its output
// on two pipes and `descriptors` in their places. The child dies with kelto, even when kelto is killed
// outright.
Child spawn(const char* tool, const char* builtPath, const std::vector<std::string>& arguments,
            const std::vector<Descriptor>& descriptors = {});

// Starts ffmpeg (at `builtPath` where PATH has none) for `plan`, its list and chapters in memory on
// their descriptors, and where the plan measures, a file in memory on MeasureDescriptor; when it
// cannot, the pid is -1 and `why` says why.
Child spawnRun(const char* builtPath, const Plan& plan, std::string& why);

// What ffmpeg wrote on MeasureDescriptor, once it has ended; empty where the plan measured nothing.
std::string measured(Child& child);

// Reads both pipes of `child` to their end, handing each complete line of its output to `onLine` and
// keeping the start of its error output in `errorText`, and returns its wait status.
int finish(Child& child, std::string& errorText, const std::function<void(const std::string&)>& onLine);

// Whether a wait status is a clean exit.
bool succeeded(int status);

} // namespace kelto
