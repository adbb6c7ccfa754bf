// Linked into every test program of the Windows build: its output is written as it comes.
// The C runtime buffers a redirected stdout in full (it has no line buffering), so a program
// that crashes would otherwise take the report of its tests so far with it, and the runner
// (scripts/windows/wine-run.sh) could show nothing of what it did.

#include <cstdio>

namespace {

const bool unbuffered = [] {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    return true;
}();

} // namespace
