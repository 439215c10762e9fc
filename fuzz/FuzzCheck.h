#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzz {

// A broken property ends the run the way a crash does, so libFuzzer keeps the input that broke it.
inline void require(bool holds, const char* what) {
    if (holds)
        return;
    std::fprintf(stderr, "Property broken: %s\n", what);
    std::abort();
}

} // namespace fuzz
